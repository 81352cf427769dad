// A decision pass of an AI plug-in over the divisions of a battle, reading
// their play layout and values through the callback table, timed against the
// same reads made directly on the headquarters in the same run: the ratio is
// what the table's kind and index checks cost.
#include "bench/PairedTiming.h"
#include "game/units/AiCallbackTable.h"
#include "game/units/HqClasses.h"
#include "game/units/UnitList.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<CUnitDiv*> BuildDivisions(int count) {
    TheUnitList.Clear();
    std::vector<CUnitDiv*> divisions;
    for (int d = 0; d < count; ++d) {
        auto unit = std::make_unique<CUnitDiv>();
        std::string key =
            "1,1," + std::to_string(d / 100 + 1) + "," + std::to_string(d % 100 + 1) + ",0,0";
        OobKey::Parse(key, unit->m_key);
        unit->m_playLayout.leftTaken[static_cast<size_t>(d % PlayLayout::kWing)] = 1;
        divisions.push_back(unit.get());
        TheUnitList.AddUnit(std::move(unit));
    }
    return divisions;
}

int64_t PassThroughTable(const AiCallbackTable& table, const std::vector<CUnitDiv*>& divisions) {
    int64_t sum = 0;
    for (CUnitDiv* division : divisions) {
        auto* hq = reinterpret_cast<VuxUnit*>(division);
        sum += table.AiDivHasPlay(hq) + table.AiDivValueA(hq, 0, 0) + table.AiDivValueB(hq, 0, 0);
        for (int n = 0; n < PlayLayout::kWing; ++n)
            sum +=
                table.AiDivListA(hq, n) + table.AiDivListB(hq, n) + table.AiDivByteA(hq, n, 0, 0);
    }
    return sum;
}

int64_t PassDirect(const std::vector<CUnitDiv*>& divisions) {
    int64_t sum = 0;
    for (const CUnitDiv* division : divisions) {
        const PlayLayout& layout = division->m_playLayout;
        sum += (division->m_play ? 1 : 0) + division->m_divValue + layout.aiByte;
        for (size_t n = 0; n < PlayLayout::kWing; ++n)
            sum += layout.leftTaken[n] + layout.rightTaken[n] + layout.filled[n];
    }
    return sum;
}

void BM_AiDivisionPassTableAgainstDirect(benchmark::State& state) {
    const std::vector<CUnitDiv*> divisions = BuildDivisions(static_cast<int>(state.range(0)));
    AiCallbackTable table{};
    BuildAiCallbackTable(table);
    TimeAgainstBaseline(
        state, "table", "direct",
        [&] { benchmark::DoNotOptimize(PassThroughTable(table, divisions)); },
        [&] { benchmark::DoNotOptimize(PassDirect(divisions)); });
    TheUnitList.Clear();
}
BENCHMARK(BM_AiDivisionPassTableAgainstDirect)->Arg(400);

} // namespace
