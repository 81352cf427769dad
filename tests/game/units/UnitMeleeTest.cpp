// Hand-to-hand fighting and the figure steps of the moving states: pairing,
// contact, blows, the map edge of a rout, the end of a retreat, the advance
// that waits for its line, and re-forming the figures.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/map/BattleMap.h"
#include "tests/game/units/CombatFixture.h"

#include <algorithm>

namespace unittest {
namespace {

// Puts small regiments into a melee or moving state by hand, calls one step method directly, and
// checks the states, positions and recorded steps that result. Index 0 of m_men is the lead, so
// fighting figures start at index 1 and a meleePartner of 0 means no partner. Positions are in map
// units, two to a yard. The step list and the globals MapSize and App carry over between calls, so
// a loop that checks steps clears the list first and TearDown resets the globals.
class UnitMeleeTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        MapSize = 8000;
    }
    // MapSize and infantryMenPerFigure are globals that outlive the fixture. The re-forming test
    // leaves the latter at 0, which would change the figure counts later tests rely on.
    void TearDown() override {
        MapSize = 0;
        App.infantryMenPerFigure = 6;
        CombatFixture::TearDown();
    }
    bool Stepped(const CUnit& unit, int figure) const {
        return std::any_of(steps.begin(), steps.end(), [&](const FigureStep& s) {
            return s.unit == unit.m_id && s.figure == figure;
        });
    }
};

// At 6 men to a figure, 30 men make five figures behind the lead and the target's 6 men make one.
// Five attackers want that one figure: three get it and two keep partner 0.
TEST_F(UnitMeleeTest, AnEnemyFigureTakesAtMostThreeAttackers) {
    CUnit* attacker = Regiment(1, 1, 30, 2000, 2000);
    CUnit* target = Regiment(2, 1, 6, 2000, 2020);
    ASSERT_EQ(attacker->m_figureCount, 6);
    attacker->m_meleeTarget = target;
    attacker->PairMeleeFigures();
    std::vector<int> partners;
    for (int i = 1; i < attacker->m_figureCount; ++i)
        partners.push_back(attacker->m_men[static_cast<size_t>(i)].meleePartner);
    EXPECT_EQ(std::count(partners.begin(), partners.end(), 1), 3);
    EXPECT_EQ(std::count(partners.begin(), partners.end(), 0), 2) << "the rest stay unpaired";
    EXPECT_EQ(attacker->m_men[0].meleePartner, 0);
}

// A gap of 6 units is 3 yards and moves both the unit and the figure from state 6 to 7 without a
// step. A gap of 7 is 3.5 yards, so the figure steps on and both stay in 6.
TEST_F(UnitMeleeTest, ContactAtExactlyThreeYardsStartsTheMelee) {
    for (const auto& [gap, contact] : {std::pair{6, true}, std::pair{7, false}}) {
        CUnit* attacker = Regiment(1, 1, 12, 2000, 2000);
        CUnit* target = Regiment(2, 1, 12, 2000, 2000 + gap);
        target->m_men[1].pose.position =
            attacker->m_men[1].pose.position + FixedVec2::FromInts(0, gap);
        attacker->m_state = 6;
        attacker->m_meleeTarget = target;
        SetFigure(*attacker, 1, 6);
        attacker->m_men[1].meleePartner = 1;
        // Drop what was recorded before this call, or Stepped could match an entry from the set-up
        // or the earlier round.
        steps.clear();
        attacker->MeleeStep(10, 1);
        EXPECT_EQ(attacker->m_state, contact ? 7 : 6) << gap;
        EXPECT_EQ(attacker->m_men[1].state, contact ? 7 : 6) << gap;
        EXPECT_EQ(Stepped(*attacker, 1), !contact) << gap;
    }
}

TEST_F(UnitMeleeTest, BlowsKillInReachAndAFarPartnerSendsTheFigureBackToCharging) {
    CUnit* attacker = Regiment(1, 1, 12, 2000, 2000);
    CUnit* target = Regiment(2, 1, 12, 2000, 2006);
    attacker->m_meleeTarget = target;
    attacker->m_state = 7;
    SetFigure(*attacker, 1, 7);
    attacker->m_men[1].meleePartner = 1;
    // 8 units are 4 yards, beyond the 3 yard contact distance, so the blow puts the figure back
    // from state 7 to 6.
    target->m_men[1].pose.position = attacker->m_men[1].pose.position + FixedVec2::FromInts(0, 8);
    attacker->MeleeBlow(1);
    EXPECT_EQ(attacker->m_men[1].state, 6);
    EXPECT_TRUE(target->m_flags & kWorkDecideNow) << "a target not fighting decides now";
    // 12 men make two figures, so emptying both leaves nobody to pair with, and the figure goes to
    // state 1 instead of 6.
    target->m_men[1].men = 0;
    target->m_men[2].men = 0;
    SetFigure(*attacker, 1, 7);
    attacker->MeleeBlow(1);
    EXPECT_EQ(attacker->m_men[1].state, 1) << "no partner left: re-form";
}

// At 19 units from the edge the whole unit leaves play and the figure takes no step; at 21 it
// steps on and the unit stays in.
TEST_F(UnitMeleeTest, ARoutedFigureNearTheEdgeTakesItsUnitOutOfPlay) {
    for (const auto& [x, out] : {std::pair{19, true}, std::pair{21, false}}) {
        CUnit* unit = Regiment(1, 1, 12, 2000, 2000);
        unit->m_state = 12;
        SetFigure(*unit, 1, 5);
        unit->m_men[1].pose.position = FixedVec2::FromInts(x, 2000);
        steps.clear();
        unit->RoutStep(10, 1);
        EXPECT_EQ(unit->m_outOfPlay, out) << x;
        EXPECT_EQ(Stepped(*unit, 1), !out) << x;
    }
}

TEST_F(UnitMeleeTest, ARetreatEndsFormedOnlyForABrokenUnit) {
    for (const auto& [level, state] : {std::pair{1, 1}, std::pair{2, 0}}) {
        CUnit* unit = Regiment(1, 1, 12, 2000, 2000);
        unit->m_state = 10;
        unit->m_moraleLevel = level;
        // The lead is 5 units short of its goal, near enough to end the retreat in this one call.
        // Morale level 1 then gives state 1, level 2 gives state 0.
        unit->m_destination.position = FixedVec2::FromInts(2000, 2005);
        unit->RetreatStep(10, 0);
        EXPECT_EQ(unit->m_state, state) << level;
    }
}

TEST_F(UnitMeleeTest, TheAdvanceWaitsForTheLine) {
    CUnit* unit = Regiment(1, 1, 12, 2000, 2000);
    unit->m_state = 11;
    unit->m_destination.position = FixedVec2::FromInts(2000, 2100);
    // Figure 1 stands 10 units behind the lead on the way to y 2100, so the lead must hold; at
    // 2010 it is ahead and the lead may go.
    unit->m_men[1].pose.position = FixedVec2::FromInts(2000, 1990);
    unit->AdvanceStep(10, 0);
    EXPECT_FALSE(Stepped(*unit, 0)) << "the line is behind";
    unit->m_men[1].pose.position = FixedVec2::FromInts(2000, 2010);
    unit->AdvanceStep(10, 0);
    EXPECT_TRUE(Stepped(*unit, 0));
    SetFigure(*unit, 2, 3);
    unit->AdvanceStep(10, 2);
    EXPECT_FALSE(Stepped(*unit, 2)) << "a figure in the fire cycle stands";
    // 6 units left count as arrival, so the unit leaves state 11 for 0.
    unit->m_destination.position = unit->Location() + FixedVec2::FromInts(0, 6);
    unit->AdvanceStep(10, 0);
    EXPECT_EQ(unit->m_state, 0) << "arrived";
}

TEST_F(UnitMeleeTest, ReformingDealsTheMenToTheFigures) {
    // 95 men at 4 to a figure fill 23 figures with 92 men and leave 3 for the 24th; with the lead
    // that makes 25 records.
    App.infantryMenPerFigure = 4;
    CUnit* unit = Regiment(1, 1, 95, 2000, 2000);
    EXPECT_EQ(unit->m_men.size(), 25u);
    EXPECT_EQ(unit->m_figureCount, 25);
    EXPECT_EQ(unit->m_men[23].men, 4);
    EXPECT_EQ(unit->m_men[24].men, 3);
    EXPECT_EQ(MenIn(*unit), 95);
    EXPECT_EQ(unit->m_state, 1);
    App.infantryMenPerFigure = 0;
    CUnit* ones = Regiment(1, 2, 6, 2000, 2000);
    EXPECT_EQ(ones->m_men.size(), 7u) << "below one man a figure counts as one";
    EXPECT_EQ(ones->m_men[6].men, 1);
}

TEST_F(UnitMeleeTest, TheLeadLeavesGroundWhereNoUnitMayStandOnlyWhenItCan) {
    CUnit* unit = Regiment(1, 1, 12, 2500, 2500);
    // With the only brush flagged there is nowhere to go, so the lead must keep its place rather
    // than be moved to another forbidden spot.
    TheMap.brushes[0]->flags = 0x04;
    unit->ChangeSpriteState(0);
    EXPECT_EQ(unit->Location(), FixedVec2::FromInts(2500, 2500)) << "no open ground: stays";
    TheMap.brushes[0]->flags = 0;
    TheMap.brushes.push_back(std::make_unique<MapBrush>());
    TheMap.brushes.back()->flags = 0x04;
    SetBrush(2, 2, 2);
    unit->ChangeSpriteState(0);
    EXPECT_EQ(unit->Location(), FixedVec2::FromInts(2500, 3000));
}

} // namespace
} // namespace unittest
