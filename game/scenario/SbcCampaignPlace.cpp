// The armies' start places on the campaign map: the player's named start
// place, the opponent a far one drawn among the farthest third.
#include "engine/core/QVEngine.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/system/FileUtils.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/text/FormatString.h"

#include <map>

namespace {

constexpr const char* kCampaignMapTable = "KTCampaign.csv";
constexpr int kOobKeyFields = 6;
constexpr int kPlaceKeptFields = 8;
constexpr int kPlacementFields = 4;

// Fields 3..8 pass over, 9 is the start flag, 10 the start place's name.
bool ReadStartPlace(std::string line, FixedVec2& position, std::string& name) {
    // The readers eat the line from the front, hence the copy. After the two position fields, the
    // 7th of the rest is field 9, and the next one is field 10.
    CsvReadFixedVec2(line, position);
    std::string flag;
    CsvGetField(line, ',', flag, 7);
    if (flag != "1")
        return false;
    CsvGetField(line, ',', name, 1);
    return true;
}

// Rebuilds the row from left to right: six key numbers, eight fields copied, four dropped in
// favour of "1,0,x,y,", then the rest unchanged. An x of 1200.5 is written as 1200.50. A side
// other than 1 or 2 gets the zero point.
std::string PlacedRow(std::string row, const std::array<FixedVec2, 2>& places) {
    OobKey key;
    OobKey::Parse(row, key);
    std::string out;
    for (int i = 0; i < kOobKeyFields; ++i)
        out += std::to_string(key.levels[i]) + ",";
    CsvCopyFields(out, row, kPlaceKeptFields);
    for (int i = 0; i < kPlacementFields; ++i)
        CsvSkipField(row, ',');
    const int side = key.levels[0] - 1;
    const FixedVec2 at = side == 0 || side == 1 ? places[static_cast<size_t>(side)] : FixedVec2{};
    std::string placed;
    FormatString(placed, "1,0,%3.2f,%3.2f,", FixedPos::ToDouble(at.x), FixedPos::ToDouble(at.y));
    return out + placed + row;
}

} // namespace

void SbcCampaign::PlaceArmies() {
    std::vector<std::string> lines;
    FileSearch search;
    MakeFileSearch(nullptr, kCampaignMapTable, search, "Maps\\", 0);
    CWMemFile file;
    // The sections of all files found are gathered into one list, and each file is closed before
    // the next is opened.
    while (search.NextFile(file, false, nullptr)) {
        ReadTerrainTableSection(lines, "SOUNDS", file);
        file.Close();
    }
    PlaceArmiesFrom(lines);
}

void SbcCampaign::PlaceArmiesFrom(const std::vector<std::string>& lines) {
    const int player = playerArmyKey.levels[0] == 2 ? 1 : 0;
    std::array<FixedVec2, 2> places{};
    std::vector<FixedVec2> candidates;
    // The first line is passed over, as are lines that are empty or begin with a comma.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty() || lines[i][0] == ',')
            continue;
        FixedVec2 position;
        std::string name;
        if (!ReadStartPlace(lines[i], position, name))
            continue;
        // The name must match exactly. If none does, the player's place stays at zero and the
        // distances below are measured from there.
        if (name == startPlace)
            places[static_cast<size_t>(player)] = position;
        else
            candidates.push_back(position);
    }
    // Needs the first loop finished, as the player's place may stand after other places in the
    // table. The map sorts by whole distance; of two places with the same whole distance the later
    // one stays.
    std::map<int64_t, FixedVec2> byDistance;
    for (const FixedVec2& c : candidates)
        byDistance[FixedPos::ToInt(FixedVec2::Distance(places[static_cast<size_t>(player)], c))] =
            c;
    const size_t n = byDistance.size();
    if (n > 0) {
        // Counts back from the farthest place. With 9 distances, g is 0 to 3, one of the four
        // farthest; with fewer than 3 it is 0, the farthest itself. Without candidates the
        // opponent's place stays at zero.
        const size_t g = n < 3 ? 0 : static_cast<size_t>(QV.math.GetRand()) % (n / 3 + 1);
        places[static_cast<size_t>(1 - player)] =
            std::next(byDistance.rbegin(), static_cast<long>(g))->second;
    }
    if (Oob())
        for (std::string& row : Oob()->rows)
            row = PlacedRow(row, places);
}
