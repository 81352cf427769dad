// The think step of every unit for one tick, with a plug-in that leaves each
// decision to the game: 4N regiments timed against N in the same run, so the
// ratio shows how the step grows with the number of units (4 is linear).
#include "bench/PairedTiming.h"
#include "bench/units/BenchRoster.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace benchunits;

constexpr int kPerBrigade = 100;

// `count` regiments in brigades of a hundred.
std::vector<std::string> ThinkingRegiments(int count) {
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i) {
        const int brigade = i / kPerBrigade + 1;
        const int regiment = i % kPerBrigade + 1;
        rows.push_back("1,1,1,1," + std::to_string(brigade) + "," + std::to_string(regiment) +
                       ",,R" + std::to_string(i) + ",,,LINEINF,(0-0),Smoothbore,40,0,1," +
                       std::to_string(1000 + 10 * regiment) + "," +
                       std::to_string(1000 + 40 * brigade) +
                       ",FLAG_SIDE1,,Line,500,3,3,3,3,2,5,9,8,3,3");
    }
    return rows;
}

void ThinkAll(size_t from, size_t to) {
    for (size_t id = from; id < to; ++id)
        TheUnitList.roster[id]->Think(10, true);
}

void BM_ThinkFourTimesTheUnits(benchmark::State& state) {
    if (!LoadRules(state))
        return;
    LeaveDecisionsToTheGame();
    const auto n = static_cast<size_t>(state.range(0));
    BuildRoster(ThinkingRegiments(static_cast<int>(5 * n)));
    TimeAgainstBaseline(
        state, "think_4n", "think_n", [n] { ThinkAll(n, 5 * n); }, [n] { ThinkAll(0, n); });
    TheUnitList.Clear();
}
BENCHMARK(BM_ThinkFourTimesTheUnits)->Arg(250);

} // namespace
