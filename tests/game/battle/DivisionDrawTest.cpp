// What a division shows: its status keys, its information panel (the
// brigade's during a replay), its debug line, and its marks: the player's
// destination flag and decal, and frame 15 over a division holding an
// objective, nothing while the flags are off or a replay plays.
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/PanelVariables.h"
#include "game/battle/MapLocation.h"
#include "game/map/GfxSprite.h"
#include "game/units/OrderTable.h"
#include "game/units/UnitDraw.h"
#include "tests/game/battle/BrigOrdersFixture.h"

#include <gtest/gtest.h>

namespace brigtest {
namespace {

// Always reports an objective, at a place the test picks, so the destination mark can be checked
// without giving the division orders.
struct ObjectiveDivision : CUnitDiv {
    bool GetObjective(FixedVec2& out) override {
        out = objective;
        return true;
    }
    FixedVec2 objective;
};

// One drawing of a sprite: which, its frame and the height it stands at.
struct Drawing {
    GfxSprite* sprite;
    int32_t frame;
    float height;
    // Compares the height exactly, without tolerance, so an expected height has to be a value that
    // floats hold exactly.
    bool operator==(const Drawing&) const = default;
};

// Replaces the drawing hooks with ones that record, so a test can render a division and read back
// what was drawn and where. The hooks capture the fixture and the global location set points into
// it, so both must be undone before it goes.
class DivisionDraw : public BrigOrdersTest {
protected:
    void SetUp() override {
        BrigOrdersTest::SetUp();
        UnitDraw.drawAt = [this](GfxSprite* sprite, int32_t frame, const SpritePlacement& at) {
            drawn.push_back({sprite, frame, at.height});
            return 0.0f;
        };
        // Drawings through this hook are swallowed, not recorded; the list of drawings holds only
        // those made through the other one.
        UnitDraw.drawAtFrame = [](GfxSprite*, GfxSprite* const*, int32_t, const SpritePlacement&) {
            return 0.0f;
        };
        UnitDraw.placeDecal = [this](FixedVec2 at) { decals.push_back(at); };
        TheMapLocations = &locations;
    }
    void TearDown() override {
        TheMapLocations = nullptr;
        UnitDisplay = UnitDisplayState{};
        ResetUnitDrawHooks();
        BrigOrdersTest::TearDown();
    }
    // The division holds an open objective named "Mill".
    void Hold(const CUnit& unit) {
        auto location = std::make_unique<MapLocation>();
        location->active = true;
        location->name = "Mill";
        // Army 1 matches the first number in the keys of the divisions passed here; the holder
        // itself is named by its unit id.
        location->holderArmy = 1;
        location->holderCommander = unit.m_id;
        locations.locations.push_back(std::move(location));
    }
    // Puts the key through the game's own translation, so the expected text follows whatever
    // language table is loaded.
    static std::string Translated(const char* key) {
        std::string text = key;
        LocalizeText(text, false, true);
        return text;
    }

    MapLocationSet locations;
    std::vector<Drawing> drawn;
    std::vector<FixedVec2> decals;
};

TEST_F(DivisionDraw, StatusKeysFirstMatch) {
    // Each step leaves the earlier conditions standing where it can, so the order of the checks
    // shows: detached wins although the destination is still set, and rallying wins over detached.
    // Out of play comes before them all, where an offshoot id of 7 reads as deceased and -1 as
    // lost.
    division->m_outOfPlay = true;
    division->m_offshootId = 7;
    EXPECT_STREQ(division->StatusTextId(), "IDS_Deceased");
    division->m_offshootId = -1;
    EXPECT_STREQ(division->StatusTextId(), "IDS_Lost");
    division->m_outOfPlay = false;
    EXPECT_STREQ(division->StatusTextId(), "IDS_Resting") << "no trouble status for divisions";
    division->m_destination.position = At(500, 500);
    EXPECT_STREQ(division->StatusTextId(), "IDS_Moving");
    division->m_unitFlags |= kUnitDetached;
    EXPECT_STREQ(division->StatusTextId(), "IDS_Detached");
    const FixedPos rally = division->RallyDistance();
    // Near lists hold squared distances, hence the product. A friend at exactly the rally distance
    // does not count; one raw fixed-point step less does. The closest entry has to be refreshed
    // after each addition.
    division->m_friendsNear.Add(regiments[0]->m_id, FixedMul(rally, rally));
    division->m_friendsNear.UpdateClosest();
    EXPECT_STREQ(division->StatusTextId(), "IDS_Detached") << "a friend just at the distance";
    division->m_friendsNear.Add(regiments[0]->m_id, FixedMul(rally, rally) - FixedPos::FromRaw(1));
    division->m_friendsNear.UpdateClosest();
    EXPECT_STREQ(division->StatusTextId(), "IDS_Rallying");
}

TEST_F(DivisionDraw, PanelShowsTheDivisionAndInReplayTheBrigadePanel) {
    CUnitCorp corps;
    CUnitArmy army;
    army.m_name2 = "First Army";
    corps.m_superior = &army;
    // The corps and army live on this test's stack, so the link is cut again at the end, before
    // the fixture tears the division down.
    division->m_superior = &corps;
    division->m_headCount = 4321;
    division->m_unitFlags |= kUnitDetached;
    Hold(*division);
    division->InfoPanel();
    EXPECT_EQ(store.GetNumberByIndex(kVarMencur, 0), 4321);
    EXPECT_EQ(store.GetTextByIndex(kVarName3), "First Army") << "superior's superior";
    EXPECT_EQ(store.GetTextByIndex(kVarOrders), Translated("IDS_NONE"));
    EXPECT_EQ(store.GetNumberByIndex(kVarOrdernum, 0), -1);
    EXPECT_EQ(store.GetNumberByIndex(kVarAttached, 1), 0);
    // A search allowed to match only at position 0 tests that the text starts with the objective's
    // name.
    EXPECT_EQ(store.GetTextByIndex(kVarObjtimer).rfind("Mill - ", 0), 0u);
    EXPECT_EQ(store.GetTextByIndex(kVarObjtimer).find('('), std::string::npos)
        << "the status without the range";
    division->m_order = UnitRules.orders.Find("ATTACK");
    division->InfoPanel();
    // Compared with the order's own number, so the test does not depend on how the order table is
    // numbered.
    EXPECT_EQ(store.GetNumberByIndex(kVarOrdernum, -1), division->m_order->number);
    // The order is taken away before the replay, so the text found afterwards cannot come from it.
    division->m_order = nullptr;
    App.replayMode = true;
    division->InfoPanel();
    EXPECT_EQ(store.GetTextByIndex(kVarOrders), "Reserves") << "the brigade panel";
    division->m_superior = nullptr;
}

TEST_F(DivisionDraw, DebugLineShowsPlaceAndPlay) {
    std::string line;
    division->DebugLine(line);
    EXPECT_EQ(line.rfind("SEL(1600.00,", 0), 0u) << line;
    EXPECT_NE(line.find(" MB:0 PLAY:0"), std::string::npos) << line;
    VuxPlayRecord play{};
    play.value = 550;
    // The play is a local record, so the pointer to it is cleared before the test ends.
    division->m_play = &play;
    division->DebugLine(line);
    EXPECT_NE(line.find(" PLAY:550"), std::string::npos) << line;
    division->m_play = nullptr;
}

TEST_F(DivisionDraw, MarksShowOnlyWithFlagsOnAndOutsideReplay) {
    auto* hq = Add<ObjectiveDivision>("1,1,1,2,0,0", At(50, 50));
    hq->objective = At(60, 90);
    GfxSprite marks;
    marks.frameHeight = 10;
    hq->m_flagEffectSprite = &marks;
    hq->m_flagHeight = 100.0f;
    Hold(*hq);
    // With its own key as the player's, the division is the player's to command, which the
    // destination decal requires.
    App.playerKey = hq->m_key;
    // Five frame heights of 10, the flag height of 100 and another 50 make 200, the height at
    // which frame 15 must stand.
    const Drawing holding{&marks, 15, 5.0f * 10 + 100.0f + 50.0f};
    struct Case {
        bool flags;
        bool replay;
        int renderFlags;
        size_t decals;
        bool mark;
    };
    const Case cases[] = {
        {false, false, 1, 0, false},
        {true, true, 1, 0, false},
        {true, false, 1, 1, true},
        {true, false, 0x100, 0, true}, // the low byte clear: no destination
    };
    for (const Case& c : cases) {
        UnitDisplay.flagsOn = c.flags;
        App.replayMode = c.replay;
        // The hooks only append, so both lists are emptied or a mark from the case before would
        // count again.
        drawn.clear();
        decals.clear();
        hq->Render(c.renderFlags);
        EXPECT_EQ(decals.size(), c.decals) << c.flags << c.replay << c.renderFlags;
        if (!decals.empty()) {
            EXPECT_EQ(decals[0], At(60, 90));
        }
        // Looks for the one mark instead of comparing the whole list, since rendering may draw
        // other things through the same hook.
        const bool marked = std::find(drawn.begin(), drawn.end(), holding) != drawn.end();
        EXPECT_EQ(marked, c.mark) << c.flags << c.replay << c.renderFlags;
    }
    App.replayMode = false;
    // Flags are still on from the last case and the render flags are those that gave both marks,
    // so only the change of player can explain that nothing is drawn.
    App.playerKey = enemy->m_key;
    drawn.clear();
    decals.clear();
    hq->Render(1);
    EXPECT_TRUE(decals.empty()) << "not the player's to command";
    EXPECT_TRUE(drawn.empty()) << "not the player's side";
}

} // namespace
} // namespace brigtest
