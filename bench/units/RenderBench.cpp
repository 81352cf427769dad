// A frame of 100 regiments of 100 figures drawn by the units' own drawing
// against the same 10,000 figures handed straight to GfxSprite::DrawAtFrame
// with their images and placements ready. No device is made, so the sprite
// call itself returns at once in both: the ratio is the cost of the units'
// per-figure choices (view, fort, sprite set, camera-side image) over a bare
// loop of the sprite calls.
#include "bench/PairedTiming.h"
#include "bench/units/BenchRoster.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/map/BattleMap.h"
#include "game/map/GfxSprite.h"
#include "game/map/MapTypes.h"
#include "game/units/CUnit.h"
#include "game/units/UnitDraw.h"
#include "tests/support/FormedFigures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace benchunits;

constexpr int kRegiments = 100;
constexpr int kRenderCells = 64;

// A block of ten by ten, 600 units apart: regiment 37 stands at x 2000 + 600 * 7 = 6200 and y 2000
// + 600 * 3 = 3800.
std::vector<std::string> Regiments() {
    std::vector<std::string> rows;
    for (int i = 0; i < kRegiments; ++i) {
        const int x = 2000 + 600 * (i % 10);
        const int y = 2000 + 600 * (i / 10);
        rows.push_back("1,1,1,1,1," + std::to_string(i + 1) + ",,R" + std::to_string(i) +
                       ",,,LINEINF,(0-0),Smoothbore,40,0,1," + std::to_string(x) + "," +
                       std::to_string(y) + ",FLAG_SIDE1,,Line,600,3,3,3,3,2,5,9,8,3,3");
    }
    return rows;
}

void MakeMap() {
    GridWidth = kRenderCells;
    GridCellSize = FixedPos::FromInt(1000);
    TheMap.cells.assign(static_cast<size_t>(kRenderCells * kRenderCells), MapCell{});
    TheMap.brushes.clear();
    TheMap.brushes.push_back(std::make_unique<MapBrush>());
    // The view covers the whole grid of 64 by 64 cells, so the block from 2000 to 7400 lies inside
    // it.
    const FixedVec2 quad[4] = {FixedVec2::FromInts(0, 0), FixedVec2::FromInts(0, 64000),
                               FixedVec2::FromInts(64000, 64000), FixedVec2::FromInts(64000, 0)};
    std::copy(std::begin(quad), std::end(quad), TheMap.viewQuad);
    TheMap.cameraGround = FixedVec2::FromInts(5000, 1000);
    // The limit is 10,000 squared. The farthest regiment position, (2000, 7400), is 3000 and 6400
    // away from the camera ground, 49,960,000 squared, so it stays within.
    OptionLimits.unitClipSq = FixedPos::FromInt(100000000);
}

struct ReadyFigure {
    int32_t image = 0;
    SpritePlacement at;
};

void BM_RenderAgainstDrawAtFrame(benchmark::State& state) {
    if (!LoadRules(state))
        return;
    MakeMap();
    BuildRoster(Regiments());
    GfxSprite figure;
    figure.variants = 4;
    figure.directions = 8;
    UnitModel model;
    model.sprites.fill(&figure);
    // Sized once and not grown afterwards, since each unit keeps a pointer to its element.
    std::vector<UnitClassType> types(TheUnitList.roster.size());
    std::vector<ReadyFigure> ready;
    for (size_t id = 0; id < TheUnitList.roster.size(); ++id) {
        CUnit& unit = *TheUnitList.roster[id];
        FormUpFigures(unit);
        // A copy per unit takes the bench's sprites, so the class in the shared rule tables, which
        // LoadRules loads once per process, stays as loaded.
        types[id] = *unit.m_classType;
        types[id].flagBearerModel = &model;
        types[id].spriteSets.fill(&model);
        unit.m_classType = &types[id];
        for (int i = 0; i < unit.m_figureCount; ++i) {
            const ManRecord& man = unit.m_men[static_cast<size_t>(i)];
            ReadyFigure r;
            // The image is chosen here from the formed-up pose, outside the timing, so the
            // baseline loop has only the sprite call left to make.
            r.image = CUnit::FigureImage(&figure, man.pose, man.frame, false);
            // The ground's y goes to the placement's z.
            r.at.x = man.pose.position.x;
            r.at.z = man.pose.position.y;
            ready.push_back(r);
        }
    }
    GfxSprite* const extras[2] = {};
    TimeAgainstBaseline(
        state, "render", "draw_at_frame",
        [] {
            for (CUnit* unit : TheUnitList.roster)
                unit->Render(0);
        },
        [&] {
            for (const ReadyFigure& r : ready)
                GfxSprite::DrawAtFrame(&figure, extras, r.image, r.at);
        });
    state.counters["figures"] = static_cast<double>(ready.size());
    // The units point into the local types, so the roster is emptied before these go out of scope;
    // the resets after it keep this map and clip limit out of later benchmarks.
    TheUnitList.Clear();
    TheMap = BattleMap{};
    OptionLimits = OptionConstants{};
}
BENCHMARK(BM_RenderAgainstDrawAtFrame);

} // namespace
