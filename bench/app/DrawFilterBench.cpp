// The map-object draw test over 20,000 objects spread over the view and
// around it, against the bare view-quad test of the same points.
#include "engine/scene/QVCamera.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/WorldFrame.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/map/BattleMap.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kObjects = 20000;

// Fills the global map state the draw test reads. TheMap keeps a pointer to this object's camera,
// so the object must stay alive and in place while a benchmark uses the map.
struct ViewedMap {
    Quorvane::QVCamera camera;
    std::vector<D3DXVECTOR3> positions;

    ViewedMap() {
        // Clears what an earlier benchmark left; it has to come first, or it would wipe the camera
        // and distance set below.
        TheMap = BattleMap{};
        TheMap.camera = &camera;
        TheMap.viewDistance = 20000;
        camera.position = D3DXVECTOR3(50000, 100, 20000);
        camera.direction = D3DXVECTOR3(0.6f, -0.2f, 0.77f);
        UnitsPerYard = FixedPos::FromInt(16);
        MapSize = 100000;
        OptionLimits.objectClipSq = FixedPos::FromInt(1500 * 1500);
        // Needs the camera and view distance already in TheMap; the baseline tests against the
        // resulting quad.
        ComputeViewQuad(TheMap);
        for (int i = 0; i < kObjects; ++i) {
            const float x = static_cast<float>((i * 7919) % 100000);
            // The points are the same in every run: i = 1 gives x 7919 and z 44729. The product
            // nearly fills an int, and more than 20506 objects would overflow it.
            const float z = static_cast<float>((i * 104729) % 60000);
            positions.emplace_back(x, 0.0f, z);
        }
    }
};

void BM_DrawObjectFilter(benchmark::State& state) {
    ViewedMap view;
    for (auto _ : state) {
        int drawn = 0;
        for (const D3DXVECTOR3& at : view.positions) {
            drawn += DrawObjectAllowed(TheMap, true, at) ? 1 : 0;
        }
        benchmark::DoNotOptimize(drawn);
    }
    // Counts objects, not passes, so the rate compares directly with the baseline's.
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// The baseline: only the view-quad test of each point.
void BM_BareViewQuadTest(benchmark::State& state) {
    ViewedMap view;
    for (auto _ : state) {
        int inside = 0;
        for (const D3DXVECTOR3& at : view.positions) {
            // The conversion to fixed point is timed along with the test.
            inside += PointInQuad(FixedVec2::FromVector3(at), TheMap.viewQuad) ? 1 : 0;
        }
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

} // namespace

BENCHMARK(BM_DrawObjectFilter);
BENCHMARK(BM_BareViewQuadTest);
