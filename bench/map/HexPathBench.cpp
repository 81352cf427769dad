// The AI tile grid's path search round a wall of friendly troops against one
// plain pass over the tiles of the search's window, asking each whether the
// mover may enter it.
#include "game/app/shared/MapSettings.h"
#include "game/map/CHex.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int32_t kTile = 512;
constexpr int32_t kHexSide = 64;

// A 64 x 64 grid with a wall of one unit's bodies across x = 32 from
// y = 20 to 44; the mover goes from (20, 32) to (44, 32).
CHex& Grid() {
    static const std::unique_ptr<CHex> grid = [] {
        MapSize = kHexSide * kTile;
        auto g = std::make_unique<CHex>();
        HexTileList wall{};
        for (int y = 20; y <= 44; ++y) {
            const FixedPose pose{FixedVec2::FromInts(32 * kTile + 10, y * kTile + 10),
                                 FixedVec2::FromInts(1, 0)};
            g->StampUnit(2, 1, 1, pose, wall, false, false, false);
        }
        return g;
    }();
    return *grid;
}

FixedVec2 Centre(int x, int y) {
    return FixedVec2::FromInts(x * kTile + kTile / 2, y * kTile + kTile / 2);
}

void BM_BuildPathRoundAWall(benchmark::State& state) {
    CHex& grid = Grid();
    const HexTileList mover{};
    std::vector<FixedVec2> waypoints;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            grid.BuildPath(waypoints, Centre(20, 32), Centre(44, 32), 1, 1, false, mover));
    }
}
BENCHMARK(BM_BuildPathRoundAWall);

// The baseline: every tile of the same window (x 0 .. 64, y 12 .. 52) asked
// once.
void BM_WindowPassBaseline(benchmark::State& state) {
    const CHex& grid = Grid();
    const HexTileList mover{};
    for (auto _ : state) {
        int32_t open = 0;
        for (int32_t x = 0; x < kHexSide; ++x) {
            for (int32_t y = 12; y < 52; ++y) {
                open += grid.Walkable(x, y, 1, 1, false, mover) ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(open);
    }
}
BENCHMARK(BM_WindowPassBaseline);

} // namespace
