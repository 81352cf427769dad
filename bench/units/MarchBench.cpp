// The movement step and the AI-grid stamp of marching regiments for one
// tick: 4N regiments timed against N in the same run, so the ratio shows how
// the march grows with the number of units (4 is linear).
#include "bench/PairedTiming.h"
#include "bench/units/BenchRoster.h"
#include "game/app/shared/MapSettings.h"
#include "game/map/BattleMap.h"
#include "game/map/CHex.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "tests/support/FormedFigures.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace benchunits;

constexpr int kPerRow = 80;
constexpr int kSpacing = 750;
constexpr int kMarchCells = 128;
constexpr int kCellSize = 1000;

// `count` regiments in rows across the south of the map, in brigades of a
// hundred.
std::vector<std::string> MarchingRegiments(int count) {
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i) {
        const int brigade = i / 100 + 1;
        const int x = 1000 + kSpacing * (i % kPerRow);
        const int y = 2000 + kSpacing * (i / kPerRow);
        rows.push_back("1,1,1,1," + std::to_string(brigade) + "," + std::to_string(i % 100 + 1) +
                       ",,R" + std::to_string(i) + ",,,LINEINF,(0-0),Smoothbore,40,0,1," +
                       std::to_string(x) + "," + std::to_string(y) +
                       ",FLAG_SIDE1,,Line,300,3,3,3,3,2,5,9,8,3,3");
    }
    return rows;
}

void MakeGrassMap() {
    MapSize = kMarchCells * kCellSize;
    GridWidth = kMarchCells;
    GridCellSize = FixedPos::FromInt(kCellSize);
    TheMap.cells.assign(static_cast<size_t>(kMarchCells * kMarchCells), MapCell{});
    TheMap.brushes.clear();
    TheMap.brushes.resize(kBrushCount);
    TheMap.brushes[0] = std::make_unique<MapBrush>();
    TheMap.aiGrid = std::make_unique<CHex>();
}

// Every regiment bound far north, so that all march for the whole run.
void SetOff(size_t count) {
    for (size_t id = 0; id < count; ++id) {
        CUnit& unit = *TheUnitList.roster[id];
        FormUpFigures(unit);
        unit.m_destination.position.y += FixedPos::FromInt(100000);
        unit.ChangeState(0, 0);
    }
}

void MarchAll(size_t from, size_t to) {
    for (size_t id = from; id < to; ++id) {
        CUnit& unit = *TheUnitList.roster[id];
        unit.UpdateMove(10);
        TheHex->ClearUnit(unit.m_id, unit.m_tiles);
        unit.UpdateMapCells();
    }
}

void BM_MarchFourTimesTheUnits(benchmark::State& state) {
    if (!LoadRules(state))
        return;
    MakeGrassMap();
    const auto n = static_cast<size_t>(state.range(0));
    BuildRoster(MarchingRegiments(static_cast<int>(5 * n)));
    SetOff(5 * n);
    TimeAgainstBaseline(
        state, "march_4n", "march_n", [n] { MarchAll(n, 5 * n); }, [n] { MarchAll(0, n); });
    TheUnitList.Clear();
    TheMap = BattleMap{};
}
BENCHMARK(BM_MarchFourTimesTheUnits)->Arg(100);

} // namespace
