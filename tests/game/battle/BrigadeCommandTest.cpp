// A headquarters' command: the lists the chain of command fills, the head
// counts they carry through moves, detachments, hiding and losses, the
// command radius, the elimination test and hiding the whole command.
#include "game/foundation/log/LoggedRand.h"
#include "game/map/UnitAttributeTable.h"
#include "tests/game/battle/CommandFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace unittest {
namespace {

using BrigadeCommand = CommandFixture;

TEST_F(BrigadeCommand, TheChainFillsEveryListAndCountsOnlyTheMenUnderCommand) {
    ASSERT_NE(Division(), nullptr);
    EXPECT_EQ(Division()->m_subordinates, (std::vector<CUnit*>{Brigade1(), Brigade2()}));
    EXPECT_EQ(Division()->m_artillery, std::vector<CUnit*>{ArtilleryCommander()});
    EXPECT_EQ(Division()->m_supportUnits, std::vector<CUnit*>{Named("RIDER")});
    EXPECT_EQ(Brigade1()->m_subordinates.size(), 3u);
    EXPECT_EQ(Brigade1()->m_supportUnits, std::vector<CUnit*>{Named("WAGON")});
    EXPECT_EQ(ArtilleryCommander()->m_subordinates, std::vector<CUnit*>{Named("GUNS")});
    EXPECT_EQ(Brigade1()->m_headCount, 1350);
    EXPECT_EQ(Hq("SIDE")->m_headCount, 1350 + 650 + 90);
    EXPECT_EQ(ListFault(), "");
}

TEST_F(BrigadeCommand, SetUpDrawsTheTimersAndTheRadiusFollowsTheLevel) {
    CUnitBrig* brigade = Brigade1();
    FixedVec2 place;
    EXPECT_FALSE(CUnitBrig::GetSafePlace(*brigade, place));
    EXPECT_EQ(brigade->m_aiInterval, 5400);
    // The countdown is drawn at random, so only its range can be checked: from 0 to the full
    // interval of 5400 ticks, or 15 seconds.
    EXPECT_TRUE(brigade->m_aiCountdown >= 0 && brigade->m_aiCountdown <= 5400);
    EXPECT_GE(brigade->m_nextReviewTime, CurrentGameTime);
    EXPECT_LE(brigade->m_nextReviewTime, CurrentGameTime + 5400);
    EXPECT_EQ(brigade->m_sightedEnemyTime, -5000);
    EXPECT_EQ(brigade->m_taskIndex, -1);
    EXPECT_EQ(brigade->m_orderPose.position, brigade->FormationAnchor().position);

    // Only attribute 2 widens the radius: level 0 by 50, level 1 by 200.
    UnitAttributeTable& table = *App.unitAttributes;
    // Switching column 5 off for every attribute first keeps the others from adding to the radius,
    // so each expected figure depends on attribute 2 alone.
    for (auto& attribute : table.attributes)
        attribute.usesColumn[5] = false;
    table.attributes[2].usesColumn[5] = true;
    table.attributes[2].levels[0].modifiers[5] = 50;
    table.attributes[2].levels[1].modifiers[5] = 200;
    struct Case {
        CUnitBrig* hq;
        int16_t level;
        int yards;
    };
    // The level of command matters as well as the modifier: 200 gives a brigade 100 yards, a
    // division 200 and a corps 300. The result is in map units, two to the yard.
    for (const Case& c :
         {Case{Brigade1(), 0, 50}, Case{Brigade1(), 1, 100}, Case{Division(), 0, 100},
          Case{Division(), 1, 200}, Case{Hq("CORPS"), 1, 300}, Case{Hq("SIDE"), 0, 250}}) {
        c.hq->m_attrLevel[2] = c.level;
        EXPECT_EQ(CUnitBrig::CommandRadius(*c.hq), FixedPos::FromInt(c.yards * 2))
            << c.hq->Name() << " at level " << c.level;
    }
}

TEST_F(BrigadeCommand, InCommandRadiusReadsTheSquaredFriendDistances) {
    CUnitBrig* brigade = Brigade1();
    // Both this field and the listed distances are already squares, so 99 and 100 are compared
    // directly and equality counts as outside.
    brigade->m_commandRadiusSq = FixedPos::FromInt(100);
    CUnit* near = Named("B1R1");
    CUnit* far = Named("B1R2");
    EXPECT_FALSE(CUnitBrig::InCommandRadius(*brigade, nullptr)) << "no friend near";
    brigade->m_friendsNear.Add(near->m_id, FixedPos::FromInt(99));
    brigade->m_friendsNear.Add(far->m_id, FixedPos::FromInt(100));
    // The null query asks whether any friend is within the radius and relies on the closest entry,
    // which is refreshed here after the additions.
    brigade->m_friendsNear.UpdateClosest();
    EXPECT_TRUE(CUnitBrig::InCommandRadius(*brigade, near));
    EXPECT_FALSE(CUnitBrig::InCommandRadius(*brigade, far)) << "the radius itself is outside";
    EXPECT_FALSE(CUnitBrig::InCommandRadius(*brigade, Named("B1R3"))) << "not listed";
    EXPECT_TRUE(CUnitBrig::InCommandRadius(*brigade, nullptr));
}

TEST_F(BrigadeCommand, ABrigadeWithOnlyItsWagonLeftIsEliminatedOnce) {
    CUnitBrig* brigade = Brigade1();
    // The loop runs over a copy because RemoveSub takes entries out of the brigade's own list.
    for (CUnit* regiment : std::vector<CUnit*>(brigade->m_subordinates)) {
        CUnitBrig::RemoveSub(*brigade, regiment, true);
        CUnitBrig::AddRouted(*brigade, regiment);
    }
    ASSERT_EQ(brigade->m_supportUnits.size(), 1u);
    EXPECT_FALSE(brigade->CheckEliminated()) << "no men lost";
    // An empty command is not enough; it must also have lost men, or a brigade that never had
    // regiments in play would count as destroyed.
    brigade->m_losses = 25;
    ASSERT_TRUE(brigade->CheckEliminated()) << "a wagon keeps no command alive";
    EXPECT_TRUE(brigade->m_outOfPlay);
    // Elimination moves the brigade itself from the division's subordinates to its routed units,
    // and a second call reports nothing new.
    EXPECT_EQ(Division()->m_subordinates, std::vector<CUnit*>{Brigade2()});
    EXPECT_EQ(Division()->m_routedUnits, std::vector<CUnit*>{brigade});
    EXPECT_FALSE(brigade->CheckEliminated()) << "once";
    EXPECT_FALSE(Brigade2()->CheckEliminated()) << "regiments left";
}

// Hides and shows as a unit does: out of its commander's lists into the
// hidden list, and back with its head count.
class HidingUnit : public CUnit {
public:
    void SetHidden(bool hide, int) override {
        // Counted before the early return, so the tests also see requests that change nothing.
        ++calls;
        if (m_hidden == hide || stubborn)
            return;
        // The flag changes before the lists do, and it stays changed even when the unit has no
        // headquarters to move within.
        m_hidden = hide;
        auto* hq = dynamic_cast<CUnitBrig*>(m_superior);
        if (!hq)
            return;
        if (hide) {
            CUnitBrig::RemoveSub(*hq, this, true);
            CUnitBrig::AddHidden(*hq, this);
        } else {
            // Only AddSub is called on the way back, so the tests rely on the unit also leaving
            // the hidden list.
            CUnitBrig::AddSub(*hq, this, true);
        }
    }
    int calls = 0;
    bool stubborn = false;
};

class HidingCourier : public HidingUnit {
public:
    // The branch decides which list AddSub uses, here the support units, and it is also what
    // exempts the courier from hiding with the command.
    int BranchType() const override { return kBranchCourier; }
};

class HidingWagon : public HidingUnit {
public:
    int BranchType() const override { return kBranchAmmunition; }
};

TEST(BrigadeHiding, TheCommandHidesAndShowsWithItsHeadquartersButTheCourierStays) {
    CUnitBrig brigade;
    std::string key = "1,1,1,1,1,0";
    OobKey::Parse(key, brigade.m_key);
    HidingUnit first, second;
    HidingWagon wagon;
    HidingCourier courier;
    first.m_menNow = 300;
    second.m_menNow = 200;
    for (CUnit* unit : std::initializer_list<CUnit*>{&first, &second, &wagon, &courier}) {
        // The superior is set by hand because SetHidden finds the lists to change through it.
        unit->m_superior = &brigade;
        CUnitBrig::AddSub(brigade, unit, true);
    }
    brigade.SetHidden(true, 0);
    EXPECT_EQ(first.calls, 0) << "without the flag only the headquarters";
    // The headquarters is already hidden by the call before, yet the flag must still carry the
    // order down to its units.
    brigade.SetHidden(true, 1);
    EXPECT_TRUE(brigade.m_subordinates.empty());
    EXPECT_EQ(brigade.m_supportUnits, std::vector<CUnit*>{&courier});
    // Subordinates come first and support units after them, each in their old order.
    EXPECT_EQ(brigade.m_hiddenUnits, (std::vector<CUnit*>{&first, &second, &wagon}));
    EXPECT_EQ(brigade.m_headCount, 0);
    brigade.SetHidden(false, 1);
    EXPECT_TRUE(brigade.m_hiddenUnits.empty());
    EXPECT_EQ(brigade.m_subordinates, (std::vector<CUnit*>{&first, &second}));
    EXPECT_EQ(brigade.m_headCount, 500);
}

TEST(BrigadeHiding, AUnitThatStaysListedIsAskedOnce) {
    CUnitBrig brigade;
    HidingUnit stays, goes;
    // A stubborn unit never leaves the list. A loop that kept asking the first entry until the
    // list was empty would not end, so each unit must be asked once and then passed.
    stays.stubborn = true;
    for (HidingUnit* unit : {&stays, &goes}) {
        unit->m_superior = &brigade;
        CUnitBrig::AddSub(brigade, unit, false);
    }
    brigade.SetHidden(true, 1);
    EXPECT_EQ(stays.calls, 1);
    EXPECT_EQ(goes.calls, 1);
    EXPECT_EQ(brigade.m_subordinates, std::vector<CUnit*>{&stays});
    // Puts the stubborn unit in the hidden list too, so that showing the command meets the same
    // case from the other side.
    CUnitBrig::AddHidden(brigade, &stays);
    brigade.SetHidden(false, 1);
    EXPECT_EQ(stays.calls, 2);
    EXPECT_EQ(goes.calls, 2);
}

// Random moves between headquarters, detachments, hiding and showing and
// men lost keep every head count equal to the men below and every unit in
// one list of its own commander.
TEST_F(BrigadeCommand, RandomChangesKeepTheListsAndHeadCountsTrue) {
    // A fixed seed gives the same sequence on each run, so a failure at some step can be repeated.
    std::mt19937 random(44);
    const std::vector<CUnit*> units = {Named("B1R1"),  Named("B1R2"), Named("B1R3"),
                                       Named("B2R1"),  Named("B2R2"), Named("GUNS"),
                                       Named("WAGON"), Named("RIDER")};
    const std::vector<CUnitBrig*> commands = {Brigade1(), Brigade2(), ArtilleryCommander(),
                                              Division()};
    auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    for (int step = 0; step < 400; ++step) {
        CUnit* unit = units[pick(units.size())];
        // Looked up again at each step, since an earlier move may have given the unit another
        // commander.
        auto* hq = dynamic_cast<CUnitBrig*>(unit->m_superior);
        ASSERT_NE(hq, nullptr);
        switch (pick(4)) {
        case 0:
            if (!unit->m_hidden) {
                CUnitBrig* to = commands[pick(commands.size())];
                // The unit must leave the old commander before its superior changes, so that its
                // men come off the old chain and are then added to the new one.
                CUnitBrig::RemoveSub(*hq, unit, true);
                unit->m_superior = to;
                CUnitBrig::AddSub(*to, unit, true);
            }
            break;
        case 1:
            if (!unit->m_hidden && unit->BranchType() < kBranchAmmunition) {
                // Read before the flag is flipped below: a detached unit is reattached, any other
                // is detached.
                const bool reattach = (unit->m_unitFlags & kUnitDetached) != 0;
                CUnitBrig::DetachUnit(*hq, unit, reattach);
                unit->m_unitFlags ^= kUnitDetached;
            }
            break;
        case 2:
            if (unit->m_hidden) {
                unit->m_hidden = false;
                CUnitBrig::AddSub(*hq, unit, true);
            } else {
                unit->m_hidden = true;
                CUnitBrig::RemoveSub(*hq, unit, true);
                CUnitBrig::AddHidden(*hq, unit);
            }
            break;
        default:
            if (!unit->m_hidden && unit->BranchType() < kBranchAmmunition && unit->m_menNow > 0) {
                const int lost = 1 + static_cast<int>(pick(20));
                unit->m_menNow -= lost;
                // The same number leaves the unit and every count above it. Hidden units are
                // skipped because their men have already been taken out of those counts.
                CUnitBrig::AddHeadCountUpChain(unit->m_superior, -lost);
            }
            break;
        }
        // Checked after every step, so a failure names the first change that broke the lists.
        ASSERT_EQ(ListFault(), "") << "step " << step;
    }
}

} // namespace
} // namespace unittest
