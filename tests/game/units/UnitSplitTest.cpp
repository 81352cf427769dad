// Splitting a regiment and joining the halves again, and the rout that sends
// a regiment to its brigade's routed list.
#include "game/units/CUnitBrig.h"
#include "tests/game/units/OrdersFixture.h"

#include <algorithm>
#include <functional>

namespace unittest {
namespace {

// Works on a regiment of 100 men, which -50 turns into two fifties that are too small to split
// again. Some of its counters are odd, to show which half gets the remainder.
class UnitSplitTest : public OrdersFixture {
protected:
    void SetUp() override {
        OrdersFixture::SetUp();
        // Id 0 belongs to the side's commander in every battle.
        Regiment(2, 1, 60, 1000, 1000);
        unit = Regiment(1, 1, 100, 4000, 4000);
        unit->m_kills = 10;
        unit->m_losses = 7;
        unit->m_ammo = 401;
        unit->m_ammoStart = 1000;
        unit->m_points = 12.0f;
    }
    // Takes the last unit of the roster, where a split puts its copy, so the answer is the half
    // only right after a successful split.
    CUnit* Half() const {
        return TheUnitList.GetUnit(static_cast<int32_t>(TheUnitList.roster.size()) - 1);
    }

    CUnit* unit = nullptr;
};

TEST_F(UnitSplitTest, SplitsThatWouldLeaveTooFewOrBreakTheRulesAreRefused) {
    ASSERT_EQ(unit->m_menNow, 100);
    // Each case breaks one rule and the loop undoes it afterwards. Splitting 60 from 100 leaves a
    // part of 40, below fifty, and gets the LESS50 text; the other refusals share the general one.
    const struct {
        const char* what;
        int men;
        std::function<void(CUnit&)> before;
        const char* text;
    } cases[] = {
        {"sixty of a hundred", 60, [](CUnit&) {}, "#{IDS_WARN_CANTSPLIT_LESS50}"},
        {"none", 0, [](CUnit&) {}, "#{IDS_WARN_CANTSPLIT}"},
        {"below -95", -96, [](CUnit&) {}, "#{IDS_WARN_CANTSPLIT}"},
        {"all but one", 99, [](CUnit&) {}, "#{IDS_WARN_CANTSPLIT}"},
        {"not a line unit", -50, [](CUnit& u) { u.m_key.levels[5] = 0; }, "#{IDS_WARN_CANTSPLIT}"},
        {"a half itself", -50, [](CUnit& u) { u.m_primaryId = 3; }, "#{IDS_WARN_CANTSPLIT}"},
        {"routed", -50, [](CUnit& u) { u.m_state = 12; }, "#{IDS_WARN_CANTSPLIT}"},
        {"screening", -50, [](CUnit& u) { u.m_guardMode = 3; }, "#{IDS_WARN_CANTSPLIT}"},
    };
    const size_t units = TheUnitList.roster.size();
    for (const auto& c : cases) {
        // The key is saved here and put back with the three fields after each case, or one broken
        // rule would also refuse the cases after it.
        const OobKey key = unit->m_key;
        c.before(*unit);
        EXPECT_EQ(unit->Split(c.men), c.text) << c.what;
        EXPECT_EQ(unit->m_menNow, 100) << c.what;
        unit->m_key = key;
        unit->m_primaryId = -1;
        unit->m_state = 1;
        unit->m_guardMode = 0;
    }
    EXPECT_EQ(TheUnitList.roster.size(), units);
    // The copy comes from a replaceable service. When that returns null, Split must refuse before
    // any men leave the unit.
    CombatServices.cloneUnit = [](CUnit&) -> CUnit* { return nullptr; };
    EXPECT_EQ(unit->Split(-50), "#{IDS_WARN_CANTSPLIT}") << "no copy made";
    EXPECT_EQ(unit->m_menNow, 100);
}

TEST_F(UnitSplitTest, HalvingSharesTheCountersAndGivesTheRearFiguresToTheCopy) {
    // Where the kept men run out, the copy's lead takes over.
    int32_t kept = 50;
    // Starts past the lead, whose men are not counted. The loop stops at the figure that would use
    // up the kept men: with figures of 10, four bring 50 down to 10 and the fifth would make it 0,
    // so rear would be 5.
    size_t rear = 1;
    while (rear < unit->m_men.size() && kept - unit->m_men[rear].men > 0)
        kept -= unit->m_men[rear++].men;
    // Read before the split, while the figure is still in the unit's own list.
    const FixedVec2 rearPlace = unit->m_men[rear].pose.position;

    EXPECT_EQ(unit->Split(-50), "");
    CUnit* half = Half();
    ASSERT_NE(half, unit);
    EXPECT_EQ(half->m_primaryId, unit->m_id);
    EXPECT_EQ(unit->m_menNow, 50);
    EXPECT_EQ(half->m_menNow, 50);
    EXPECT_EQ(half->Location(), rearPlace);
    EXPECT_EQ(std::pair(unit->m_kills, half->m_kills), std::pair(5, 5));
    // An odd counter is halved downwards and the copy gets the rest: 7 becomes 3 and 4, 401
    // becomes 200 and 201. Nothing is lost, so joining the halves restores the old sums.
    EXPECT_EQ(std::pair(unit->m_losses, half->m_losses), std::pair(3, 4));
    EXPECT_EQ(std::pair(unit->m_ammo, half->m_ammo), std::pair(200, 201));
    EXPECT_EQ(std::pair(unit->m_ammoStart, half->m_ammoStart), std::pair(500, 500));
    EXPECT_EQ(std::pair(unit->m_menStart, half->m_menStart), std::pair(50, 50));
    EXPECT_TRUE(half->m_flags & 0x2000);
    // Points are not shared; the copy starts at 0 although the unit held 12.
    EXPECT_EQ(half->m_points, 0.0f);
    EXPECT_EQ(half->m_key.spare, 1) << "the first free split index";
    EXPECT_EQ(unit->Split(-50), "#{IDS_WARN_CANTSPLIT_LESS50}") << "fifty cannot split again";
    EXPECT_EQ(half->Split(-50), "#{IDS_WARN_CANTSPLIT}") << "a half never splits";
}

TEST_F(UnitSplitTest, UnsplitJoinsANearHalfButNotOneFiveHundredYardsAway) {
    ASSERT_EQ(unit->Split(-50), "");
    CUnit* half = Half();
    EXPECT_EQ(unit->Unsplit(false), "#{IDS_WARN_CANTUNSPLIT_NOTSPLIT}") << "the primary itself";
    // Two units make a yard, so 1002 units are 501 yards, just too far, while the 100 units used
    // below are 50 yards.
    for (ManRecord& man : half->m_men)
        man.pose.position = unit->Location() + FixedVec2::FromInts(1002, 0);
    EXPECT_EQ(half->Unsplit(false), "#{IDS_WARN_CANTUNSPLIT_TOOFAR}");
    EXPECT_EQ(unit->m_menNow, 50);
    for (ManRecord& man : half->m_men)
        man.pose.position = unit->Location() + FixedVec2::FromInts(100, 0);
    // Set to something other than 0, so that the halt after the join shows as a change.
    unit->m_state = 4;
    EXPECT_EQ(half->Unsplit(true), "");
    EXPECT_EQ(unit->m_menNow, 100);
    EXPECT_EQ(unit->m_menStart, 100);
    EXPECT_EQ(unit->m_kills, 10);
    EXPECT_EQ(unit->m_ammo, 401);
    // The emptied half still exists after the join, hidden, out of play and without a primary, so
    // it can be read here.
    EXPECT_EQ(half->m_menNow, 0);
    EXPECT_TRUE(half->m_hidden && half->m_outOfPlay);
    EXPECT_EQ(half->m_primaryId, -1);
    EXPECT_EQ(selected, std::vector<int16_t>{unit->m_id});
    EXPECT_EQ(unit->m_state, 0) << "the joined unit halts";
    int men = 0;
    for (int i = 1; i < unit->m_figureCount; ++i)
        men += unit->m_men[static_cast<size_t>(i)].men;
    EXPECT_EQ(men, 100) << "every man on a figure behind the lead";
}

TEST_F(UnitSplitTest, ARoutSendsTheRegimentToTheRoutedListAtMoraleLevelZero) {
    // Clear drops the regiments made in SetUp, so `unit` must not be used from here on.
    TheUnitList.Clear();
    BuildSmallBattle();
    auto* brigade = dynamic_cast<CUnitBrig*>(TheUnitList.FindUnitByName("B1"));
    CUnit* regiment = TheUnitList.FindUnitByName("R1");
    CUnit* foe = TheUnitList.FindUnitByName("E1");
    ASSERT_TRUE(brigade && regiment && foe);
    Sight(*regiment, *foe, 400);
    EXPECT_TRUE(Run(*regiment, order::kRoute));
    EXPECT_EQ(regiment->m_state, 12);
    EXPECT_EQ(regiment->AttributeLevel(kAttrMorale), 0);
    EXPECT_EQ(regiment->m_fleeCountdown, 1080);
    const auto holds = [&](const std::vector<CUnit*>& list) {
        return std::find(list.begin(), list.end(), regiment) != list.end();
    };
    // A rout moves the regiment from one list to the other; it must not stay in both.
    EXPECT_TRUE(holds(brigade->m_routedUnits));
    EXPECT_FALSE(holds(brigade->m_subordinates));
    EXPECT_LT(regiment->m_destination.position.y, regiment->Location().y) << "away from the foe";
}

} // namespace
} // namespace unittest
