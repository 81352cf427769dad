// The decoration pass over a 20,000-tree forest (culling, distance rules and
// animation, the drawing itself counted only) against the bare view-quad
// test of the same trees.
#include "engine/scene/QVCamera.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/WorldFrame.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/fixed/Polygon.h"
#include "game/map/BattleMap.h"
#include "game/map/GfxSprite.h"
#include "game/map/MapDecor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds a forest in the global map and times MapDecor's draw pass over it, with a plain
// point-in-quad loop over the same trees as the yardstick. A Forest sets up camera, grid,
// visibility and trees before timing starts and clears the globals when it goes. The draw pass
// reports to an output object that only counts, so no rendering cost enters the figures.
constexpr int kTrees = 20000;

class CountingOutput : public DecorOutput {
public:
    void Draw(GfxSprite*, GfxSprite* const[2], int32_t, const SpritePlacement&) override {
        ++drawn;
    }
    void PlaySound(SfxEntry*, MapSprite&) override {}
    int64_t drawn = 0;
};

struct Forest {
    Quorvane::QVCamera camera;
    GfxSprite tree;
    CountingOutput output;
    std::unique_ptr<MapDecor> decor;

    Forest() {
        // TheMap is global, so it starts from a fresh value rather than from what an earlier
        // benchmark left.
        TheMap = BattleMap{};
        TheMap.camera = &camera;
        TheMap.viewDistance = 20000;
        camera.position = D3DXVECTOR3(30000, 100, 10000);
        camera.direction = D3DXVECTOR3(0.6f, -0.2f, 0.77f);
        UnitsPerYard = FixedPos::FromInt(16);
        MapSize = 65536;
        // Derived from MapSize, so it must follow it, and both are set before the grid is built.
        CoarseGridSize = MapSize / kCoarseCellSize;
        BuildCoarseGrid(TheMap);
        // The limits are squares: 200 becomes 40,000 and 1500 becomes 2,250,000.
        OptionLimits.treeTransparencySq = FixedPos::FromInt(200 * 200);
        OptionLimits.treeClipSq = FixedPos::FromInt(1500 * 1500);
        // Needs the camera and view distance set above; the visibility flags below are then worked
        // out from this quad.
        ComputeViewQuad(TheMap);
        for (CoarseCell& cell : TheMap.coarseCells) {
            cell.visible = QuadIntersectsPolygon(TheMap.viewQuad, cell.corners, 4) ? 1 : 0;
        }
        tree.directions = 1;
        tree.variants = 1;
        decor = std::make_unique<MapDecor>();
        for (int i = 0; i < kTrees; ++i) {
            auto* ms = new MapSprite;
            ms->sprite = &tree;
            ms->x = static_cast<float>((i * 7919) % 65536);
            // The largest product, 19,999 * 104,729, is 2,094,475,271 and still fits a 32-bit int;
            // many more trees would overflow it. Tree 1 lands at (7919, 39193).
            ms->z = static_cast<float>((i * 104729) % 65536);
            // Every third tree, starting with number 2, also carries the thinned flag.
            ms->flags = kDecorSeeThrough | (i % 3 == 2 ? kDecorThinned : 0);
            AddToCoarseCell(TheMap, FixedVec2::FromFloats(ms->x, ms->z), ms);
        }
        InstallDecorOutput(&output);
    }
    ~Forest() {
        // The decor goes first, while the output and the map are still in place. The map is then
        // reset because it holds a pointer to this object's camera.
        decor.reset();
        InstallDecorOutput(nullptr);
        TheMap = BattleMap{};
        CoarseGridSize = 0;
        MapSize = 0;
    }
};

void BM_DecorDraw(benchmark::State& state) {
    Forest forest;
    for (auto _ : state) {
        forest.decor->Draw(1);
    }
    benchmark::DoNotOptimize(forest.output.drawn);
    state.SetItemsProcessed(state.iterations() * kTrees);
}

// The baseline: only the view-quad test of each tree.
void BM_DecorBareViewQuad(benchmark::State& state) {
    Forest forest;
    for (auto _ : state) {
        int inside = 0;
        // Cells are walked whatever their visible flag says, so the baseline pays for trees the
        // flag would rule out.
        for (const CoarseCell& cell : TheMap.coarseCells) {
            for (void* item : cell.items) {
                const auto* ms = static_cast<const MapSprite*>(item);
                inside += PointInQuad(FixedVec2::FromFloats(ms->x, ms->z), TheMap.viewQuad);
            }
        }
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * kTrees);
}

} // namespace

BENCHMARK(BM_DecorDraw);
BENCHMARK(BM_DecorBareViewQuad);
