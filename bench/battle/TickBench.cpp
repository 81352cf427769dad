// One frame of the battle tick (think, move, settle, draw, the AI grid and
// the sight hand-out) over 4N units against N in the same run, both battles
// at the same density (the larger on a field twice as wide), so the ratio
// shows how the tick grows with the battle (4 is linear).
#include "bench/PairedTiming.h"
#include "bench/units/BenchRoster.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/threads/ThreadPool.h"
#include "game/map/BattleMap.h"
#include "game/map/CHex.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace benchunits;

constexpr int kSpacing = 300;
constexpr int kTickCells = 128;
constexpr int kCellSize = 1000;

// `count` regiments on a square at kSpacing, the two sides in alternate
// rows, named from `first` on.
std::vector<std::string> Battle(int count, int first) {
    const int side = static_cast<int>(std::ceil(std::sqrt(count)));
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i) {
        const int row = i / side;
        const int army = row % 2 + 1;
        const int x = 2000 + kSpacing * (i % side);
        const int y = 2000 + kSpacing * row;
        rows.push_back(std::to_string(army) + ",1,1,1," + std::to_string(i / 100 + 1) + "," +
                       std::to_string(i % 100 + 1) + ",,R" + std::to_string(first + i) +
                       ",,,LINEINF,(0-0),Smoothbore,40," + (army == 1 ? "0,1," : "0,-1,") +
                       std::to_string(x) + "," + std::to_string(y) + ",FLAG_SIDE" +
                       std::to_string(army) + ",,Line,300,3,3,3,3,2,5,9,8,3,3");
    }
    return rows;
}

void MakeGrassMap() {
    MapSize = kTickCells * kCellSize;
    GridWidth = kTickCells;
    GridCellSize = FixedPos::FromInt(kCellSize);
    TheMap.cells.assign(static_cast<size_t>(kTickCells * kTickCells), MapCell{});
    TheMap.brushes.clear();
    TheMap.brushes.resize(kBrushCount);
    TheMap.brushes[0] = std::make_unique<MapBrush>();
    TheMap.aiGrid = std::make_unique<CHex>();
}

// One of two battles made at once: the roster shows one of them at a time,
// each unit's id its index there, with the battle's own round-robin cursors.
struct Battlefield {
    std::vector<CUnit*> units;
    int32_t aiCursor = -1;
    int32_t sightCursor = -1;

    void Tick() {
        TheUnitList.roster = units;
        for (size_t i = 0; i < units.size(); ++i)
            units[i]->m_id = static_cast<int16_t>(i);
        TheUnitList.aiCursor = aiCursor;
        TheUnitList.sightCursor = sightCursor;
        TheUnitList.Update(10, false);
        aiCursor = TheUnitList.aiCursor;
        sightCursor = TheUnitList.sightCursor;
    }
};

void BM_TickFourTimesTheUnits(benchmark::State& state) {
    if (!LoadRules(state))
        return;
    LeaveDecisionsToTheGame();
    MakeGrassMap();
    const int n = static_cast<int>(state.range(0));
    std::vector<std::string> rows = Battle(n, 0);
    for (std::string& row : Battle(4 * n, n))
        rows.push_back(std::move(row));
    BuildRoster(rows);
    const std::vector<CUnit*> all = TheUnitList.roster;
    Battlefield small{{all.begin(), all.begin() + n}};
    Battlefield large{{all.begin() + n, all.end()}};
    WorkerPool.Start(2);
    BattleMapLoaded = true;
    TimeAgainstBaseline(
        state, "tick_4n", "tick_n", [&] { large.Tick(); }, [&] { small.Tick(); });
    BattleMapLoaded = false;
    WorkerPool.Stop();
    TheUnitList.roster = all;
    TheUnitList.Clear();
    TheMap = BattleMap{};
}
BENCHMARK(BM_TickFourTimesTheUnits)->Arg(250);

} // namespace
