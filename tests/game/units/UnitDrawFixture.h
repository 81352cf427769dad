// The small battle under a fixed camera, with test sprites for the figures,
// flags and marks, and every sprite call recorded in place of the device.
#pragma once

#include "game/app/shared/Options.h"
#include "game/map/MapDecals.h"
#include "game/units/UnitDraw.h"
#include "game/units/UnitTypes.h"
#include "tests/game/units/BattleFixture.h"

#include <vector>

namespace unittest {

// One recorded sprite call. The list keeps calls in the order they were made, which lets tests
// tell a unit's flag from the destination flag drawn after it.
struct DrawCall {
    GfxSprite* sprite = nullptr;
    // Counts through the directions of each frame in turn: frame 2 of a sprite with two directions
    // starts at image 4.
    int32_t image = 0;
    SpritePlacement at;
    // True for calls through drawAtFrame and false for those through drawAt, so figures can be
    // counted apart from flags and marks.
    bool figure = false;
};

// SetUp builds the battle, fixes the camera and view, dresses the units in test sprites and then
// swaps the drawing hooks for recorders. A test sets display options, calls Render or HitTest on a
// unit and reads the results from calls, hitHeights, decals or MarkRequests. Several tests render
// twice, so they clear calls in between.
class UnitDrawFixture : public BattleFixture {
protected:
    static constexpr float kPlacedHeight = 120.0f;

    void SetUp() override {
        BattleFixture::SetUp();
        BuildSmallBattle(ExtraRows());
        // Makes unit 2 the player's own unit, which several flag and mark rules depend on.
        App.playerKey = Unit(2)->m_key;
        TheMap.cameraGround = FixedVec2::FromInts(2000, 1500);
        const FixedVec2 quad[4] = {FixedVec2::FromInts(0, 0), FixedVec2::FromInts(0, 8000),
                                   FixedVec2::FromInts(8000, 8000), FixedVec2::FromInts(8000, 0)};
        std::copy(std::begin(quad), std::end(quad), TheMap.viewQuad);
        // The limit is a squared distance, so 1500 units is given as 1500 x 1500.
        OptionLimits.unitClipSq = FixedPos::FromInt(1500 * 1500);
        MakeSprite(figure, 4, 1, 16, 24);
        MakeSprite(flag, 4, 2, 20, 30);
        // With a single direction the image number equals the frame number, so tests can compare
        // mark images directly.
        MakeSprite(marks, 16, 1, 10, 10);
        for (GfxSprite*& s : model.sprites)
            s = &figure;
        for (int id = 0; id < 5; ++id)
            Dress(*Unit(id), id);
        UnitDraw.drawAt = [this](GfxSprite* s, int32_t n, const SpritePlacement& at) {
            // A height of -1 asks for the sprite to be placed on its own, answered here with 120;
            // any other height is handed back unchanged. Mark heights can therefore be computed
            // from the flag height.
            calls.push_back({s, n, at, false});
            return at.height == -1.0f ? kPlacedHeight : at.height;
        };
        UnitDraw.drawAtFrame = [this](GfxSprite* s, GfxSprite* const*, int32_t n,
                                      const SpritePlacement& at) {
            calls.push_back({s, n, at, true});
            return kPlacedHeight;
        };
        // Reports a hit every time, so a false result from HitTest must come from the unit's own
        // checks.
        UnitDraw.hitTest = [this](GfxSprite*, float height, POINT, FixedVec2, FixedPos&) {
            hitHeights.push_back(height);
            return true;
        };
        UnitDraw.placeDecal = [this](FixedVec2 at) { decals.push_back(at); };
        MarkRequests = DecalRequests{};
    }
    void TearDown() override {
        // The hooks hold a pointer to this fixture and must be gone before it is destroyed.
        ResetUnitDrawHooks();
        MarkRequests = DecalRequests{};
        OptionLimits = OptionConstants{};
        BattleFixture::TearDown();
    }
    // Rows a test adds after those of the small battle.
    virtual std::vector<OobRow> ExtraRows() const { return {}; }
    static void MakeSprite(GfxSprite& s, int16_t frames, int16_t directions, int16_t w, int16_t h) {
        s.variants = frames;
        s.directions = directions;
        s.frameWidth = w;
        s.frameHeight = h;
        s.value = 100;
    }
    // Each unit draws with its own copy of its class, whose models are the
    // test model.
    void Dress(CUnit& unit, int id) {
        types[static_cast<size_t>(id)] = *unit.m_classType;
        UnitClassType& type = types[static_cast<size_t>(id)];
        type.flagBearerModel = &model;
        type.spriteSets.fill(&model);
        unit.m_classType = &type;
        unit.m_flagSprite = &flag;
        unit.m_flag2Sprite = nullptr;
        unit.m_flagEffectSprite = &marks;
        const FixedVec2 lead = unit.m_men.empty() ? FixedVec2{} : unit.m_men[0].pose.position;
        // Spreads the figures one unit apart along x, so figure 3 stands at the lead's x plus 3.
        for (size_t i = 1; i < unit.m_men.size(); ++i)
            unit.m_men[i].pose.position = lead + FixedVec2::FromInts(static_cast<int32_t>(i), 0);
    }
    int FigureCalls() const {
        int n = 0;
        for (const DrawCall& c : calls)
            n += c.figure ? 1 : 0;
        return n;
    }
    std::vector<DrawCall> CallsOf(const GfxSprite* s) const {
        std::vector<DrawCall> out;
        for (const DrawCall& c : calls)
            if (c.sprite == s && !c.figure)
                out.push_back(c);
        return out;
    }
    std::vector<int32_t> MarkFrames() const {
        std::vector<int32_t> out;
        for (const DrawCall& c : CallsOf(&marks))
            out.push_back(c.image);
        return out;
    }
    int LiveFigures(const CUnit& unit) const {
        int n = 0;
        // Both bounds are needed because the figure count and the number of slots are separate
        // fields; figures without men are not counted.
        for (int i = 0; i < unit.m_figureCount && i < unit.m_figureSlots; ++i)
            n += unit.m_men[static_cast<size_t>(i)].men > 0 ? 1 : 0;
        return n;
    }

    GfxSprite figure;
    GfxSprite flag;
    GfxSprite marks;
    UnitModel model;
    std::array<UnitClassType, 5> types;
    std::vector<DrawCall> calls;
    std::vector<float> hitHeights;
    std::vector<FixedVec2> decals;
};

} // namespace unittest
