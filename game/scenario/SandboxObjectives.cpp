/*
 * Picks a sandbox battle's objectives and formats each as a CSV row. Candidates come from three
 * fixed points for type 3 or from the map's own table for the other types, then pass the border
 * test, the thinning and the random draws before they become rows. The random calls share one
 * generator, so their number and order decide the outcome for a given seed. BuildSandboxObjectives
 * reads the objective count as a limit and later overwrites it with the number of rows, so a
 * second call on the same setup starts from the reduced count.
 */
#include "game/scenario/SandboxObjectives.h"

#include "engine/core/QVEngine.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LocalizeText.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/FileUtils.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/foundation/text/FormatString.h"
#include "game/scenario/SandboxOob.h"
#include "game/scenario/SandboxPlacement.h"
#include "platform/win32/Path.h"

namespace {

// Game ticks from the start of a campaign battle to the end of its
// objectives' window.
constexpr int32_t kCampaignObjectiveTicks = 6480000;

struct Candidate {
    std::string name;
    FixedVec2 at;
};

// Gives the centre and one point two cells to each side of it, along y for variants from 3 up and
// along x below that. With a cell size of 100, a centre at x 1000 also gives x 1200 and x 800. The
// variant indexes kLineCentres directly, so it must lie within that table.
std::vector<Candidate> LineCandidates(const SandboxSetup& setup, int32_t variant) {
    const FixedVec2 centre = MapPoint(setup, kLineCentres[variant]);
    const FixedPos offset = FixedPos::FromInt(2 * setup.cellSize);
    const bool alongZ = variant >= 3;
    FixedVec2 ahead = centre;
    FixedVec2 behind = centre;
    (alongZ ? ahead.y : ahead.x) += offset;
    (alongZ ? behind.y : behind.x) -= offset;
    return {{"IDS_Line_of_Sight_1", centre},
            {"IDS_Line_of_Sight_2", ahead},
            {"IDS_Line_of_Sight_3", behind}};
}

std::vector<Candidate> MapCandidates(const SandboxSetup& setup) {
    std::vector<Candidate> candidates;
    if (!plat::IsBareFileName(setup.mapObjectsFile)) {
        Log("Sandbox: map objects file \"%s\" is not a plain file name",
            setup.mapObjectsFile.c_str());
        return candidates;
    }
    FileSearch search;
    MakeFileSearch(nullptr, setup.mapObjectsFile.c_str(), search, "Maps\\", 0);
    CWMemFile file;
    if (!search.NextFile(file, true, nullptr))
        return candidates;
    std::vector<std::string> lines;
    ReadTerrainTableSection(lines, "OBJECTIVES", file);
    // Starts at the second line of the section and passes over lines that are empty or have an
    // empty first field.
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (line.empty() || line[0] == ',')
            continue;
        Candidate candidate;
        CsvGetField(line, ',', candidate.name, 1);
        LocalizeText(candidate.name, false, true);
        CsvReadFixedVec2(line, candidate.at);
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

// The comparisons are strict, so a point exactly on the border is outside. With a map size of
// 10000 and a border of 300, x may be 301 or 9699 but not 300 or 9700.
bool InsideBorder(const SandboxSetup& setup, const FixedVec2& at) {
    const int32_t low = setup.yards150;
    const int32_t high = setup.mapSize - setup.yards150;
    return FixedPos::GreaterThanInt(at.x, low) && FixedPos::LessThanInt(at.x, high) &&
           FixedPos::GreaterThanInt(at.y, low) && FixedPos::LessThanInt(at.y, high);
}

// Radius, men, fatigue, morale and ammunition of one objective, drawn in
// that order; larger battles get larger objectives.
struct ObjectiveDraws {
    int32_t radius, men, fatigue, morale, ammo;
};

// With a non-negative GetRand, fewer than 20 rows give a radius of 50 to 150 and 100 to 400 men,
// 20 to 49 rows give 100 to 300 and 400 to 800, and more give 200 to 500 and 500 to 1000. Each
// draw is a statement of its own, which fixes their order; as arguments of one call they could run
// in any order.
ObjectiveDraws Draw(size_t rows) {
    const int32_t base = rows < 20 ? 50 : (rows < 50 ? 100 : 200);
    const int32_t spread = rows < 20 ? 101 : (rows < 50 ? 201 : 301);
    const int32_t menBase = rows < 20 ? 100 : (rows < 50 ? 400 : 500);
    const int32_t menSpread = rows < 20 ? 301 : (rows < 50 ? 401 : 501);
    ObjectiveDraws d{};
    d.radius = base + QV.math.GetRand() % spread;
    d.men = menBase + QV.math.GetRand() % menSpread;
    d.fatigue = QV.math.GetRand() % 61;
    d.morale = QV.math.GetRand() % 61;
    d.ammo = QV.math.GetRand() % 901;
    return d;
}

std::string Define(const char* key) {
    return GetDefine(key, "Defines");
}

std::string ObjectiveRow(const Candidate& c, int32_t number, bool major, int32_t ai,
                         const SandboxSetup& setup, const ObjectiveDraws& d,
                         const std::string& window) {
    const int32_t hold = setup.objectiveTime;
    std::string row;
    // Both formats take the same arguments in the same order, so a change to one must be made in
    // the other. The hold time is split into hours and minutes: 90 becomes 01:30.
    FormatString(
        row,
        major ? "%s,SANDBOX%d,major,hold,%d,%3.2f,%3.2f,%d,%d,%d,%d,%d,%d,1,%s,%02d:%02d,"
              : "%s,SANDBOX%d,minor,waypoint,%d,%3.2f,%3.2f,%d,%d,%d,%d,%d,%d,1,%s,%02d:%02d,",
        c.name.c_str(), number, ai, FixedPos::ToDouble(c.at.x), FixedPos::ToDouble(c.at.y),
        d.radius, d.men, setup.objectivePoints, d.fatigue, d.morale, d.ammo, window.c_str(),
        hold / 60, hold % 60);
    if (major)
        return row + Define("AnyMaj") + "," + Define("BlueMaj") + "," + Define("RedMaj");
    return row + Define("AnyMin") + "," + Define("BlueMin") + "," + Define("RedMin");
}

// Keeps the objectives the battle asks for: one for an attack, otherwise
// up to the objective count; the others are dropped at random.
void Thin(SandboxSetup& setup, int32_t type, std::vector<Candidate>& candidates) {
    if (type == 1 || type == 2) {
        // The copy is needed because assign must not be given a reference to an element of the
        // vector it replaces. The list must not be empty here, which the caller checks.
        const Candidate kept = candidates[static_cast<size_t>(DrawIndex(candidates.size()))];
        candidates.assign(1, kept);
        setup.objectiveCount = 1;
    }
    // At least one objective stays. Five candidates and a count of 2 lose three, while a count of
    // 0 keeps one. A negative count is raised to 0 before the cast, which would otherwise make it
    // huge.
    const size_t wanted = std::max<size_t>(
        1, std::min<size_t>(candidates.size(),
                            static_cast<size_t>(std::max(setup.objectiveCount, 0))));
    while (candidates.size() > wanted)
        candidates.erase(candidates.begin() + DrawIndex(candidates.size()));
}

} // namespace

bool BuildSandboxObjectives(SandboxSetup& setup, FixedVec2& objective, GameApp& app,
                            std::vector<std::string>& lines, int32_t variant, bool campaignBattle) {
    lines.clear();
    app.mainFormation = Define("MainFormation");
    const int32_t type = app.sandBox;
    std::vector<Candidate> candidates =
        type == 3 ? LineCandidates(setup, variant) : MapCandidates(setup);
    // Points too near the edge go before the thinning, so they neither use up the objective count
    // nor get picked as the only objective of an attack.
    std::erase_if(candidates, [&](const Candidate& c) { return !InsideBorder(setup, c.at); });
    if (candidates.empty())
        return false;
    Thin(setup, type, candidates);
    const int32_t count = static_cast<int32_t>(candidates.size());
    // A single objective takes no random number. Type 3 makes the draw for two or more although
    // all its objectives are major, so leaving it out would shift the draws below.
    const int32_t majorIndex = count == 1 ? 0 : QV.math.GetRand() % count;
    std::vector<ObjectiveDraws> draws;
    for (size_t i = 0; i < candidates.size(); ++i)
        draws.push_back(Draw(setup.store.rows.size()));
    objective = candidates.front().at;
    std::string window;
    // A campaign window is a pair of game ticks; otherwise it is a pair of clock times, such as
    // 8:00,23:55 for a start of 8.
    if (campaignBattle)
        FormatString(window, "%d,%d", setup.start, setup.start + kCampaignObjectiveTicks);
    else
        FormatString(window, "%d:00,23:55", setup.start);
    const int32_t ai = type == 1 ? 1 : (type == 2 ? 2 : 100);
    // From here the count serves as the running number, so the rows are named SANDBOX0, SANDBOX1
    // and so on, and it ends as the number of rows.
    setup.objectiveCount = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const bool major = type == 3 || static_cast<int32_t>(i) == majorIndex;
        lines.push_back(
            ObjectiveRow(candidates[i], setup.objectiveCount, major, ai, setup, draws[i], window));
        ++setup.objectiveCount;
    }
    return true;
}
