// Makes units from arbitrary order-of-battle rows (one a line) with the demo
// rule tables, then lets every unit think once and write its recording and
// debug lines. The first byte sets the campaign map and the player's side.
#include "game/app/world/MapSettings.h"
#include "game/battle/UnitList.h"
#include "game/units/CUnit.h"
#include "game/units/UnitCreation.h"
#include "tests/support/DemoRuleTables.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const uint8_t* data, size_t size) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += static_cast<char>(data[i]);
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool loaded = LoadDemoRuleTables(VUX_CONTENT_DIR);
    (void)loaded;
    if (size == 0)
        return 0;
    IsCampaignMap = data[0] & 1;
    App.playerKey.levels[0] = (data[0] >> 1) & 3;
    const std::vector<std::string> rows = Lines(data + 1, size - 1);
    ScenarioRowSource = [&rows] { return rows; };
    TheUnitList.Clear();
    BuildScenarioUnits();
    std::string text;
    for (CUnit* unit : TheUnitList.roster) {
        unit->Think(10, true);
        unit->FormatLogRow(text);
        unit->DebugLine(text);
    }
    TheUnitList.Clear();
    return 0;
}
