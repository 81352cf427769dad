// Sight across a 256-cell battlefield: the march of ComputeLineOfSight over a
// line the whole width of the map against a plain walk that reads the same
// cells, and a cached answer for a standing pair against the march it saves.
// Each iteration times both in one run and reports their ratio.
#include "engine/world/terrain/QVTerrain.h"
#include "game/app/shared/MapSettings.h"
#include "game/map/BattleMap.h"
#include "game/map/LineOfSight.h"
#include "game/map/MapCells.h"
#include "game/units/CUnit.h"
#include "game/units/UnitSight.h"
#include "tests/engine/world/terrain/TerrainFixture.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace Quorvane;
using Clock = std::chrono::steady_clock;

constexpr int32_t kSamples = 64;
constexpr int32_t kSightSpacing = 256;
constexpr int32_t kSightCells = 256;

class Standing : public CUnit {
public:
    Standing(int16_t id, FixedVec2 position) : at(position) { m_id = id; }
    FixedVec2 Location() const override { return at; }
    FixedVec2 at;
};

// Level ground of 16384 units with thin cover in every third cell, so that
// the view stays open and every march runs to its end.
QVTerrain& SharedSightMap() {
    static const std::unique_ptr<QVTerrain> terrain = [] {
        const TempDir folder;
        folder.Write("flat.hmp", terraintest::HeightmapBytes(
                                     kSamples, kSamples,
                                     std::vector<uint16_t>(kSamples * kSamples, uint16_t{0})));
        auto t = std::make_unique<QVTerrain>();
        t->Initialize(8, 0, kSightSpacing, 4);
        t->LoadHeightmap(folder.path() + "/flat.hmp");
        MapSize = kSamples * kSightSpacing;
        TerrainWidth = kSamples;
        UnitsPerYard = FixedPos::FromInt(2);
        InitTerrainGrid(kSightCells);
        for (size_t i = 0; i < TheMap.cells.size(); i += 3) {
            TheMap.cells[i].coverHeight = 20;
            TheMap.cells[i].sightCost = 10;
        }
        TheMap.terrain = t.get();
        return t;
    }();
    return *terrain;
}

const FixedVec2 kFrom = FixedVec2::FromInts(40, 8000);
const FixedVec2 kTo = FixedVec2::FromInts(16300, 8190);

// The same samples as the march, every cell read, nothing decided.
int64_t PlainWalk(FixedVec2 from, FixedVec2 to, FixedPos distance) {
    FixedVec2 dir = to - from;
    FixedVec2::Normalize(dir);
    const FixedPos step = FixedPos::MulInt(UnitsPerYard, 10);
    int64_t sum = 0;
    for (FixedPos t = step; t <= distance; t += step) {
        CellXY cell;
        PosToCell(cell, from + FixedVec2::Scaled(dir, t));
        const MapCell& c = TheMap.cells[static_cast<size_t>(cell.x * GridWidth + cell.y)];
        sum += c.height + c.coverHeight + c.sightCost;
    }
    return sum;
}

double Nanos(Clock::duration d, int64_t iterations) {
    return std::chrono::duration<double, std::nano>(d).count() / static_cast<double>(iterations);
}

void BM_MarchAgainstPlainWalk(benchmark::State& state) {
    SharedSightMap();
    const FixedPos distance = FixedVec2::Distance(kFrom, kTo);
    Clock::duration march{};
    Clock::duration walk{};
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(ComputeLineOfSight(kFrom, kTo, distance));
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(PlainWalk(kFrom, kTo, distance));
        walk += Clock::now() - middle;
        march += middle - start;
    }
    state.counters["march_ns"] = Nanos(march, state.iterations());
    state.counters["plain_walk_ns"] = Nanos(walk, state.iterations());
    state.counters["ratio"] = Nanos(march, state.iterations()) / Nanos(walk, state.iterations());
}
BENCHMARK(BM_MarchAgainstPlainWalk);

void BM_CachedAgainstMarch(benchmark::State& state) {
    SharedSightMap();
    const Standing first(1, kFrom);
    const Standing second(2, kTo);
    const FixedPos distance = FixedVec2::Distance(kFrom, kTo);
    HasLineOfSightCached(first, second, distance);
    Clock::duration cached{};
    Clock::duration march{};
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(HasLineOfSightCached(first, second, distance));
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(ComputeLineOfSight(kTo, kFrom, distance));
        march += Clock::now() - middle;
        cached += middle - start;
    }
    state.counters["cached_ns"] = Nanos(cached, state.iterations());
    state.counters["march_ns"] = Nanos(march, state.iterations());
    state.counters["ratio"] = Nanos(cached, state.iterations()) / Nanos(march, state.iterations());
}
BENCHMARK(BM_CachedAgainstMarch);

} // namespace
