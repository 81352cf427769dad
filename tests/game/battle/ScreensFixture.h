// The command of CommandFixture with a cavalry brigade and a courier rider
// on its way, the player commanding the division, for what the screens show
// of a battle: map overlays drawn into a recording sink, unit variables and
// unit lists.
#pragma once

#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/battle/MapIcons.h"
#include "game/battle/OrderOverlays.h"
#include "game/battle/UnitScreenLists.h"
#include "game/map/BattleMap.h"
#include "game/units/Couriers.h"
#include "tests/game/battle/CommandFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace unittest {

// One drawing call of the overlays.
struct OverlayCall {
    // kIcon comes from DrawIcon, kExact from SelectIcon followed by ShowSelected, and kOutline
    // from Outline.
    enum Kind { kIcon, kExact, kOutline } kind;
    int32_t frame;
    SpriteRect rect;
};

class RecordingIconSink : public MapIconSink {
public:
    void DrawIcon(GfxSprite*, const SpriteRect& rect, int32_t frame, float) override {
        calls.push_back({OverlayCall::kIcon, frame, rect});
    }
    // Draws nothing and records no call. The frame is kept for ShowSelected, which is not told one
    // itself.
    bool SelectIcon(GfxSprite*, int32_t frame) override {
        selected = frame;
        return true;
    }
    void ShowSelected(GfxSprite*, const SpriteRect& rect, float) override {
        calls.push_back({OverlayCall::kExact, selected, rect});
    }
    void Outline(const SpriteRect& rect) override {
        // An outline has no frame, so -1 fills the field.
        calls.push_back({OverlayCall::kOutline, -1, rect});
    }
    std::vector<OverlayCall> calls;
    int32_t selected = -1;
};

class ScreensFixture : public CommandFixture {
protected:
    void SetUp() override {
        // Goes straight to the base of CommandFixture, because the chain is built here from the
        // rows with cavalry. Named finds the units only after BuildChain.
        BattleFixture::SetUp();
        MapSize = 8000;
        CurrentGameTime = 7200;
        BuildChain(CommandRowsWithCavalry());
        LoadOptions(UnitsPerYard, false);
        App.playerKey = Named("DIV")->m_key;
        TheUnitList.playerUnit = Named("DIV");
        auto* couriers = dynamic_cast<CSoldCour*>(Named("RIDER"));
        // A failed assertion leaves SetUp here, so the lines below can use the pointer.
        ASSERT_NE(couriers, nullptr);
        couriers->m_couriers.push_back(std::make_unique<CSoldCour1>(couriers->m_id));
        // The courier unit owns the rider; this plain pointer holds only while the rider stays in
        // that unit's list.
        rider = couriers->m_couriers.back().get();
        rider->m_key = couriers->m_key;
        rider->m_name = "RIDER1";
        rider->m_men.resize(2);
        // Only the first of the two figures is placed.
        rider->m_men[0].pose.position = At(5000, 1000);
        rider->m_recipientId = Named("B1")->m_id;
        sheet.frameWidth = 16;
        sheet.frameHeight = 16;
        sheet.directions = kMapIconsPerSide;
        sheet.variants = 2;
        // The request keeps a pointer to the member sheet, so both live as long as the test.
        request.icons = &sheet;
        request.widget = {0, 0, 800, 800};
        // Outside the widget, so the mouse is over nothing until a test moves it.
        request.mouse = {-100, -100};
        TheMap.cameraGround = At(7000, 7000);
    }
    void TearDown() override {
        // These globals outlive the fixture, so they are reset before the units are torn down.
        MpSession = nullptr;
        App.replayMode = false;
        TheUnitList.currentUnitId = -1;
        TheUnitList.playerUnit = nullptr;
        CommandFixture::TearDown();
    }

    static FixedVec2 At(int x, int y) { return {FixedPos::FromInt(x), FixedPos::FromInt(y)}; }
    static void Place(CUnit& unit, int x, int y) { unit.m_men[0].pose.position = At(x, y); }
    static void SetDifficulty(int32_t difficulty) { FindOption("difficulty")->value = difficulty; }
    // The widget point of a map point (10 map units a pixel).
    static POINT Pixel(int x, int y) { return {y / 10, x / 10}; }

    std::vector<OverlayCall> Draw() {
        RecordingIconSink sink;
        // Cleared first, so whatever the tooltip holds afterwards came from this one draw.
        tooltip.clear();
        tooltipRect = {};
        DrawOrderOverlaysTo(TheUnitList, request, tooltip, tooltipRect, sink);
        return sink.calls;
    }

    GfxSprite sheet;
    OrderOverlayRequest request;
    std::string tooltip;
    SpriteRect tooltipRect;
    CSoldCour1* rider = nullptr;
    MultiplayerSession session;
};

} // namespace unittest
