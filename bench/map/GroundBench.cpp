// The ground height of the battlefield on a cell with three map objects (a
// bridge deck, a rock and a building) against the bare terrain height at the
// same points.
#include "engine/world/terrain/QVTerrain.h"
#include "game/app/shared/MapSettings.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundHeight.h"
#include "tests/engine/world/terrain/TerrainFixture.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Quorvane;

constexpr int32_t kGroundSide = 256;
constexpr int32_t kGroundSpacing = 16;
constexpr int32_t kGroundCells = 64;

std::unique_ptr<QVTerrain> Hills() {
    std::vector<uint16_t> heights;
    for (int32_t r = 0; r < kGroundSide; ++r) {
        for (int32_t c = 0; c < kGroundSide; ++c) {
            heights.push_back(
                static_cast<uint16_t>(30000 + 20000 * std::sin(r * 0.05) * std::cos(c * 0.07)));
        }
    }
    const TempDir folder;
    folder.Write("hills.hmp", terraintest::HeightmapBytes(kGroundSide, kGroundSide, heights));
    auto terrain = std::make_unique<QVTerrain>();
    terrain->Initialize(8, 0, kGroundSpacing, 4);
    terrain->LoadHeightmap(folder.path() + "/hills.hmp");
    return terrain;
}

void AddObject(int32_t flags, int32_t height, std::vector<FixedVec2> poly) {
    auto object = std::make_unique<CollisionObj>();
    object->index = static_cast<int32_t>(TheMap.collisionObjs.size());
    object->flags = flags;
    object->height = FixedPos::FromInt(height);
    object->poly = std::move(poly);
    TheMap.cellObjects[CellKey({10, 10})].push_back(static_cast<uint16_t>(object->index));
    TheMap.collisionObjs.push_back(std::move(object));
}

// A map over the terrain with objects registered at cell (10, 10), which
// spans 640 .. 704 on both axes.
QVTerrain& SharedGround() {
    static const std::unique_ptr<QVTerrain> terrain = [] {
        auto t = Hills();
        MapSize = kGroundSide * kGroundSpacing;
        TerrainWidth = kGroundSide;
        InitTerrainGrid(kGroundCells);
        TheMap.terrain = t.get();
        TheMap.collisionObjs.push_back(std::make_unique<CollisionObj>());
        AddObject(kObjWalkablePolygon, 9000,
                  {FixedVec2::FromInts(640, 650), FixedVec2::FromInts(704, 650),
                   FixedVec2::FromInts(704, 690), FixedVec2::FromInts(640, 690)});
        AddObject(kObjWalkableCircle, 9500,
                  {FixedVec2::FromInts(660, 660), FixedVec2::FromInts(100, 0)});
        AddObject(kObjBlocking, 12000,
                  {FixedVec2::FromInts(690, 640), FixedVec2::FromInts(704, 640),
                   FixedVec2::FromInts(704, 704), FixedVec2::FromInts(690, 704)});
        return t;
    }();
    return *terrain;
}

// Points walked over the objects' cell in a fixed irregular order.
struct GroundWalk {
    int32_t i = 0;
    FixedVec2 Next() {
        ++i;
        return FixedVec2::FromInts(641 + (i * 37) % 62, 641 + (i * 91) % 62);
    }
};

void BM_GroundHeightAtObjects(benchmark::State& state) {
    SharedGround();
    GroundWalk walk;
    FixedPos height;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GroundHeightAt(TheMap, height, walk.Next()));
    }
}
BENCHMARK(BM_GroundHeightAtObjects);

// The baseline: the terrain's own height at the same points.
void BM_TerrainHeightBaseline(benchmark::State& state) {
    const QVTerrain& terrain = SharedGround();
    GroundWalk walk;
    for (auto _ : state) {
        const FixedVec2 p = walk.Next();
        benchmark::DoNotOptimize(terrain.GetHeight(FixedPos::ToFloat(p.x), FixedPos::ToFloat(p.y)));
    }
}
BENCHMARK(BM_TerrainHeightBaseline);

} // namespace
