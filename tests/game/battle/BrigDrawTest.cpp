// What a headquarters shows: its status keys, its information panel, its
// targeting line, its debug line and its objective marker.
#include "game/app/shared/PanelVariables.h"
#include "game/map/GfxSprite.h"
#include "game/units/OrderTable.h"
#include "game/units/UnitDraw.h"
#include "tests/game/battle/BrigOrdersFixture.h"

#include <gtest/gtest.h>

namespace brigtest {
namespace {

// A headquarters with an objective of its own.
struct ObjectiveHq : CUnitBrig {
    // Replaces the base lookup with a fixed answer, so the marker test needs no map location or
    // order.
    bool GetObjective(FixedVec2& out) override {
        out = objective;
        return true;
    }
    FixedVec2 objective;
};

class BrigDraw : public BrigOrdersTest {
protected:
    void SetUp() override {
        BrigOrdersTest::SetUp();
        // Both sprite hooks draw nothing and return 0.0f, which lets Render run without loaded
        // graphics.
        UnitDraw.drawAt = [](GfxSprite*, int32_t, const SpritePlacement&) { return 0.0f; };
        UnitDraw.drawAtFrame = [](GfxSprite*, GfxSprite* const*, int32_t, const SpritePlacement&) {
            return 0.0f;
        };
        UnitDraw.placeDecal = [this](FixedVec2 at) { decals.push_back(at); };
    }
    void TearDown() override {
        // The decal hook holds this fixture's pointer, and the flag test's hook holds references
        // to its locals, so neither may stay installed for a later test.
        ResetUnitDrawHooks();
        BrigOrdersTest::TearDown();
    }
    std::vector<FixedVec2> decals;
};

// The steps build on one another: each starts from the state the one before left, and a key that
// ranks higher hides those below it. Reordering them changes which key is expected.
TEST_F(BrigDraw, StatusKeysFirstMatch) {
    brigade->m_outOfPlay = true;
    // Out of play, the offshoot id decides the key: 7 gives deceased, -1 gives lost.
    brigade->m_offshootId = 7;
    EXPECT_STREQ(brigade->StatusTextId(), "IDS_Deceased");
    brigade->m_offshootId = -1;
    EXPECT_STREQ(brigade->StatusTextId(), "IDS_Lost");
    brigade->m_outOfPlay = false;
    EXPECT_STREQ(brigade->StatusTextId(), "IDS_Trouble") << "its regiments are broken";
    // Raising the regiments' levels ends the trouble, which until here outranked resting.
    for (CUnit* unit : brigade->m_subordinates)
        unit->m_attrLevel.assign(9, 8);
    EXPECT_STREQ(brigade->StatusTextId(), "IDS_Resting");
    brigade->m_unitFlags |= kUnitDetached;
    EXPECT_STREQ(brigade->StatusTextId(), "IDS_Detached");
    brigade->m_unitFlags = 0;
    brigade->m_destination.position = At(500, 500);
    EXPECT_STREQ(brigade->StatusTextId(), "IDS_Moving");
    // The distance goes in squared, one yard times one yard, unlike the plain yards that the
    // m_targets test below passes. The destination is still 500, 500, so rallying is shown to
    // outrank moving.
    brigade->m_friendsNear.Add(regiments[0]->m_id, FixedMul(Yards(1), Yards(1)));
    brigade->m_friendsNear.UpdateClosest();
    EXPECT_STREQ(brigade->StatusTextId(), "IDS_Rallying") << "a friend within the radius";
}

TEST_F(BrigDraw, PanelShowsReservesWithoutAnOrder) {
    brigade->m_order = nullptr;
    brigade->m_headCount = 1234;
    brigade->InfoPanel();
    EXPECT_EQ(store.GetTextByIndex(kVarOrders), "Reserves");
    EXPECT_EQ(store.GetNumberByIndex(kVarOrdernum, 0), -1);
    EXPECT_EQ(store.GetNumberByIndex(kVarMencur, 0), 1234);
    EXPECT_EQ(store.GetTextByIndex(kVarObjtimer), "");
    // The number 1 shown afterwards is the one InstallOrder gave this order; without an order the
    // panel has -1.
    brigade->m_order = UnitRules.orders.Find("ATTACK");
    brigade->InfoPanel();
    EXPECT_EQ(store.GetNumberByIndex(kVarOrdernum, 0), 1);
}

TEST_F(BrigDraw, TargetLineNamesTheTargetAndItsYards) {
    // The name holds a conversion mark on purpose: it has to come out unchanged, which fails if it
    // is ever used as a format string.
    enemy->m_name = "Foe %s";
    brigade->m_targets.Add(enemy->m_id, FixedPos{});
    brigade->m_targets.UpdateClosest();
    EXPECT_EQ(brigade->TargetingText(), "Foe %s") << "distance 0: the name only";
    // Same id as before, now at 200 yards; the text is expected to show the new distance instead
    // of 0.
    brigade->m_targets.Add(enemy->m_id, Yards(200));
    brigade->m_targets.UpdateClosest();
    // Finding the text at position 0 is a test for the beginning, so what follows the number is
    // left open.
    EXPECT_EQ(brigade->TargetingText().rfind("Foe %s 200 ", 0), 0u);
    brigade->m_targets.Clear();
    EXPECT_EQ(brigade->TargetingText(), "");
}

TEST_F(BrigDraw, DebugLineShowsPlaceRadiusAndStance) {
    std::string line;
    brigade->DebugLine(line);
    // The brigade stands at x = 100 yards and the line reads 1600.00, which makes 16 units to the
    // yard.
    EXPECT_EQ(line.rfind("SEL(1600.00,", 0), 0u) << line;
    EXPECT_NE(line.find(" Stance:0"), std::string::npos) << line;
}

TEST_F(BrigDraw, CommandableHeadquartersMarksItsObjective) {
    auto* hq = Add<ObjectiveHq>("1,1,1,1,4,0", At(50, 50));
    hq->objective = At(60, 90);
    // With its own key as the player's, the headquarters is the player's to command. The marker
    // needs this, the flags display and a selected unit together, and the steps below take them
    // away in turn.
    App.playerKey = hq->m_key;
    hq->Render(1);
    EXPECT_TRUE(decals.empty()) << "flags display off";
    UnitDisplay.flagsOn = true;
    hq->Render(1);
    EXPECT_EQ(decals, std::vector<FixedVec2>{At(60, 90)});
    decals.clear();
    hq->Render(0);
    EXPECT_TRUE(decals.empty()) << "not selected";
    App.playerKey = enemy->m_key;
    hq->Render(1);
    EXPECT_TRUE(decals.empty()) << "not the player's to command";
}

TEST_F(BrigDraw, TroubleMarkOverTheFlag) {
    GfxSprite marks;
    marks.frameHeight = 10;
    brigade->m_flagEffectSprite = &marks;
    brigade->m_flagHeight = 100.0f;
    std::vector<std::pair<int32_t, float>> frames;
    UnitDraw.drawAt = [&](GfxSprite* s, int32_t n, const SpritePlacement& at) {
        // Other sprites go through the same hook, so the mark is picked out by its address.
        if (s == &marks)
            frames.emplace_back(n, at.height);
        return 0.0f;
    };
    UnitDisplay.flagsOn = true;
    brigade->Render(0);
    ASSERT_FALSE(frames.empty());
    // Frame 1 at height 200: five times the frame height of 10, plus the flag height of 100, plus
    // 50. The regiments' levels are left as the fixture makes them, which counts as trouble.
    EXPECT_EQ(frames.back(), (std::pair<int32_t, float>{1, 5.0f * 10 + 100.0f + 50.0f}));
}

} // namespace
} // namespace brigtest
