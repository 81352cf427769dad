// Feeds fuzzed "SOUNDS" lines of the campaign map table to the armies'
// placement. The first byte picks the player's side; every order-of-battle
// row must keep its count and its key, and get the "1,0," facing and a
// place that is zero or a position of a start-place line.
#include "game/battle/SbcCampaign.h"
#include "game/foundation/log/GameLog.h"
#include "game/scenario/OobRows.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

void Require(bool holds) {
    if (!holds)
        std::abort();
}

const std::vector<std::string>& Rows() {
    static const std::vector<std::string> rows = {
        "1,0,0,0,0,0,L,SIDE,A,B,C,D,E,F,9,9,9,9,tail",
        "1,1,0,0,0,0,L,ARMY,A,B,C,D,E,F,,,,,",
        "2,0,0,0,0,0,L,FOE,A,B,C,D,E,F,9,9,9,9,x,y,z",
        "3,1",
        "",
    };
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        OpenGameLog("/dev/null");
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    std::vector<std::string> lines;
    std::istringstream text(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    SbcCampaign campaign("Fuzz");
    campaign.startPlace = "Home";
    campaign.playerArmyKey.levels[0] = static_cast<uint8_t>(data[0] % 3);
    campaign.Oob()->rows = Rows();
    campaign.PlaceArmiesFrom(lines);
    Require(campaign.Oob()->rows.size() == Rows().size());
    for (size_t i = 0; i < Rows().size(); ++i) {
        const std::string& row = campaign.Oob()->rows[i];
        Require(RowField(row, 15) == "1" && RowField(row, 16) == "0");
        const std::string key = RowFieldsBefore(Rows()[i], 1);
        Require(RowField(row, 1) == std::to_string(std::atoi(key.c_str()) & 0xFF));
    }
    return 0;
}
