// Makes units from arbitrary order-of-battle rows (one a line) with the demo
// rule tables through the chain-of-command build, checks that every superior
// precedes its units and lists them once and that head counts add up, then
// lets every unit think once and write its recording and debug lines. The
// first byte sets the campaign map and the player's side.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitCreation.h"
#include "game/units/UnitList.h"
#include "tests/support/DemoRuleTables.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

// Every unit under a commander stands after it and in exactly one of its
// lists, and the lists hold only its own units.
void CheckLinks() {
    for (CUnit* unit : TheUnitList.roster) {
        auto* hq = dynamic_cast<CUnitBrig*>(unit->m_superior);
        if (!unit->m_superior)
            continue;
        if (!hq || hq->m_id >= unit->m_id)
            std::abort();
        size_t listed = 0;
        for (const auto* list : {&hq->m_subordinates, &hq->m_artillery, &hq->m_supportUnits})
            listed += static_cast<size_t>(std::count(list->begin(), list->end(), unit));
        if (listed != 1)
            std::abort();
    }
}

// A headquarters' head count is what its units brought: a commander its head
// count, any other unit its men at start, wagons and couriers nothing;
// checked when every share is positive and the total fits 32 bits.
void CheckHeadCounts() {
    for (CUnit* unit : TheUnitList.roster) {
        auto* hq = dynamic_cast<CUnitBrig*>(unit);
        if (!hq)
            continue;
        int64_t sum = 0;
        bool checkable = true;
        for (const auto* list : {&hq->m_subordinates, &hq->m_artillery, &hq->m_supportUnits}) {
            for (const CUnit* sub : *list) {
                if (sub->m_superior != hq)
                    std::abort();
                if (list == &hq->m_supportUnits)
                    continue;
                const auto* subHq = dynamic_cast<const CUnitBrig*>(sub);
                const int32_t share = subHq ? subHq->m_headCount : sub->m_menStart;
                sum += share;
                checkable = checkable && share >= 0 && sum <= INT32_MAX;
            }
        }
        if (checkable && hq->m_headCount != sum)
            std::abort();
    }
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
    App.quietLoading = true;
    TheUnitList.BuildChainOfCommand();
    CheckLinks();
    if (!IsCampaignMap)
        CheckHeadCounts();
    std::string text;
    for (CUnit* unit : TheUnitList.roster) {
        unit->Think(10, true);
        unit->FormatLogRow(text);
        unit->DebugLine(text);
    }
    TheUnitList.Clear();
    return 0;
}
