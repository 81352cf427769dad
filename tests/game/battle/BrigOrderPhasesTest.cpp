// The standing order's phases and what a headquarters sends: at once, by
// courier, or later through the battle script.
#include "game/battle/BrigCommandHelpers.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/Arsenal.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/Personalities.h"
#include "tests/game/battle/BrigOrdersFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace brigtest {
namespace {

// Drives a brigade through its standing order and checks how its commands travel. The phase tests
// give the order, place the brigade or enemy by hand, call SetOrder or CheckTrouble and read the
// phase, personality and return value. The sending tests call the sending methods directly and
// look in two places: the application queue for commands given at once, and the fixture's log for
// couriers and timed commands. Neither is emptied within a test, so counts add up from step to
// step and the steps depend on their order.
class BrigPhases : public BrigOrdersTest {
protected:
    void SetUp() override {
        BrigOrdersTest::SetUp();
        // The order's ranges come from the first regiment's musket, whose
        // widest band is 100 yards, at ten tenths in every phase.
        Weapon musket;
        musket.ranges[kWidestRangeBand] = Yards(100);
        App.arsenal->weapons.push_back(musket);
        for (VuxPersonality& record : personalityRecords) {
            record.values[kPersonalityArtyFactorSet] = 10;
            record.values[kPersonalityArtyFactorClear] = 10;
        }
        for (Regiment* regiment : regiments) {
            // Five for each of three regiments makes a morale sum of 15, exactly the limit that
            // the trouble test works against.
            regiment->m_attrLevel.assign(10, 5);
            // Index 0 is the musket pushed above, provided the arsenal held no weapon before.
            regiment->m_weapon = 0;
        }
    }
    // Goes through ExecuteCommand as a real order would, so the order, its personality, the phase
    // and the objective are set together.
    void GiveOrder(FixedVec2 objective) {
        GameCommand order = Command(CmdOrders);
        SetCommandText(order.text, "ATTACK");
        order.point = objective;
        brigade->ExecuteCommand(order);
    }
    // Fills the sighting list and the target list alike and sets the closest target by hand, so
    // UpdateClosest is not needed. For a new distance call EnemyGone first.
    void EnemyInSight(FixedPos distance) {
        brigade->m_enemiesSeen.Add(enemy->m_id, distance);
        brigade->m_targets.Add(enemy->m_id, distance);
        brigade->m_targets.closestId = enemy->m_id;
        brigade->m_targets.closestDistance = distance;
    }
    void EnemyGone() {
        brigade->m_enemiesSeen.Clear();
        brigade->m_targets.Clear();
    }
    // Reads 10, 20 or 30 for phases 0, 1 and 2, as InstallOrder numbers them. An order must be
    // standing, since its personality is dereferenced.
    int Personality() const { return brigade->m_orderPersonality->Value(0); }
};

TEST_F(BrigPhases, MoveArriveEngageAndWalkBack) {
    GiveOrder(At(100, 300));
    EXPECT_EQ(brigade->m_orderPhase, 0);
    EXPECT_TRUE(brigade->SetOrder(nullptr, false)) << "200 yards away: march";
    EXPECT_EQ(brigade->m_orderPhase, 0);
    EXPECT_EQ(Personality(), 10);
    // The objective lies at y = 300, so 300 - 226 leaves 74 yards, near enough to count as
    // arrived.
    Place(*brigade, At(100, 226));
    EXPECT_TRUE(brigade->SetOrder(nullptr, false)) << "74 yards away: arrived";
    EXPECT_EQ(brigade->m_orderPhase, 1);
    EXPECT_EQ(Personality(), 20);
    EXPECT_FALSE(brigade->SetOrder(nullptr, false)) << "nothing changes";
    // The widest band is 100 yards at ten tenths, so the reach is 100: an enemy at 110 leaves the
    // phase alone, one at 90 brings the engagement.
    EnemyInSight(Yards(110));
    EXPECT_FALSE(brigade->SetOrder(nullptr, false)) << "out of the musket's range";
    EnemyGone();
    EnemyInSight(Yards(90));
    EXPECT_TRUE(brigade->SetOrder(nullptr, false));
    EXPECT_EQ(brigade->m_orderPhase, 2);
    EXPECT_EQ(Personality(), 30);
    EXPECT_EQ(regiments[0]->received, std::vector<int32_t>{CmdStop}) << "the command halts";
    EXPECT_FALSE(brigade->SetOrder(nullptr, false)) << "already engaged";
    EnemyGone();
    // Back at its starting place the brigade is 200 yards from the objective again, and with the
    // enemy gone the order returns to the march.
    Place(*brigade, At(100, 100));
    EXPECT_TRUE(brigade->SetOrder(nullptr, false));
    EXPECT_EQ(brigade->m_orderPhase, 0) << "free to move: back to the objective";
}

TEST_F(BrigPhases, TroubleDropsAnOrderWithoutHold) {
    GiveOrder(At(100, 300));
    // An event id on the unit is what lets the script hook below be called; 7 is expected to
    // arrive there unchanged.
    brigade->m_scriptEvent[kEvtInTrouble] = 7;
    std::vector<int32_t> fired;
    UnitServices.triggerScriptEvent = [&fired](int32_t id, CUnit&) {
        fired.push_back(id);
        return 0;
    };
    EXPECT_FALSE(brigade->CheckTrouble()) << "morale levels 5 + 5 + 5 are not below 15";
    // The order points at this record, so a change here takes effect without giving the order
    // again.
    orderRecord.hold = 1;
    // One level less gives 4 + 5 + 5 = 14, below the limit of 15.
    regiments[0]->m_attrLevel[kAttrMorale] = 4;
    EXPECT_TRUE(brigade->CheckTrouble());
    EXPECT_NE(brigade->m_order, nullptr) << "the order holds";
    EXPECT_EQ(fired, std::vector<int32_t>{7});
    orderRecord.hold = 0;
    EXPECT_TRUE(brigade->CheckTrouble());
    EXPECT_EQ(brigade->m_order, nullptr);
    EXPECT_EQ(brigade->m_orderPersonality, nullptr);
    EXPECT_FALSE(brigade->SetOrder(nullptr, true)) << "no order left to re-evaluate";
}

TEST_F(BrigPhases, NoStandingOrderWithoutAnEnemy) {
    GiveOrder(At(100, 300));
    // Without an enemy both calls must return false before using it, with or without a regiment
    // named.
    EXPECT_FALSE(brigade->OrderSubordinate(Yards(10), nullptr, regiments[0]));
    EXPECT_FALSE(brigade->OrderSubordinate(Yards(10), nullptr, nullptr));
    EXPECT_FALSE(CUnitBrig::OddsFavourable(nullptr, *brigade, true, regiments[0], true));
    EXPECT_FALSE(CUnitBrig::OddsFavourable(enemy, *brigade, true, nullptr, true));
}

TEST_F(BrigPhases, OddsCountTheFiguresOnEachSide) {
    enemy->m_attrLevel.assign(10, 5);
    // The regiment has the fixture's 100 men, so 100 against 100 is still accepted and 101 is the
    // first number refused.
    enemy->m_menNow = 100;
    EXPECT_TRUE(CUnitBrig::OddsFavourable(enemy, *brigade, true, regiments[0], true));
    enemy->m_menNow = 101;
    EXPECT_FALSE(CUnitBrig::OddsFavourable(enemy, *brigade, true, regiments[0], true));
    enemy->m_state = 4;
    // With regiments[1] as its opponent, our side counts 200 against 101.
    enemy->m_meleeTarget = regiments[1];
    EXPECT_TRUE(CUnitBrig::OddsFavourable(enemy, *brigade, true, regiments[0], true))
        << "a unit of ours already fighting it hand to hand counts on our side";
    enemy->m_meleeTarget = nullptr;
    GiveOrder(At(100, 300));
    // The value is in tenths: 20 allows 200 enemies against the regiment's 100, so 101 passes. The
    // order had to be given first, because this record is reached through its phase 0 personality.
    personalityRecords[0].values[3] = 20;
    EXPECT_TRUE(CUnitBrig::OddsFavourable(enemy, *brigade, true, regiments[0], true))
        << "this personality accepts twice its own";
    enemy->m_superior = nullptr;
    enemy->m_menNow = 0;
    EXPECT_TRUE(CUnitBrig::OddsFavourable(enemy, *brigade, false, nullptr, true))
        << "an enemy without a superior counts its own figures";
}

class BrigSending : public BrigOrdersTest {
protected:
    // Ids in queue order, so that entry n belongs to entry n of QueuedCodes.
    std::vector<int32_t> QueuedIds() const {
        std::vector<int32_t> ids;
        for (const auto& record : App.commandQueue.Records())
            ids.push_back(record->unitId);
        return ids;
    }
};

TEST_F(BrigSending, NineYardsAtOnceTenYardsByCourierOncePerRecipient) {
    const GameCommand commands[2] = {Command(CmdStop), Command(CmdForm)};
    // Nine yards from the brigade at x = 100, the last distance tested that still goes straight to
    // the queue; at ten yards below a courier takes over.
    Place(*regiments[0], At(109, 100));
    brigade->SendOrders(2, regiments[0], 2, commands, true, "");
    EXPECT_EQ(QueuedCodes(), (std::vector<int32_t>{CmdStop, CmdForm}));
    EXPECT_EQ(QueuedIds(), (std::vector<int32_t>{regiments[0]->m_id, regiments[0]->m_id}));
    // The queued copies carry the regiment's id, while the caller's array must stay addressed to
    // the brigade so that it can be sent again.
    EXPECT_EQ(commands[0].unitId, brigade->m_id) << "the array keeps its ids";
    EXPECT_TRUE(log.courierData.empty());
    Place(*regiments[0], At(110, 100));
    brigade->SendOrders(2, regiments[0], 2, commands, true, "");
    // One entry with the count 2: a single courier carries both commands.
    EXPECT_EQ(log.courierData, std::vector<int>{2});
    log.courierOnWay = true;
    brigade->SendOrders(2, regiments[0], 2, commands, true, "");
    EXPECT_EQ(log.courierData.size(), 1u) << "a courier is already on its way";
    brigade->SendOrders(2, regiments[0], 2, commands, false, "");
    EXPECT_EQ(log.courierData.size(), 2u) << "without the duplicate check";
    // Still the two from the send at nine yards; the courier sends add nothing to the queue.
    EXPECT_EQ(App.commandQueue.Records().size(), 2u);
}

TEST_F(BrigSending, OrderListsWithoutCouriersAreScheduledOneSecondApart) {
    const std::vector<GameCommand> list = {Command(CmdStop), Command(CmdForm)};
    // With its courier removed the brigade has to fall back on timed commands.
    CUnitBrig::RemoveSub(*brigade, courier, false);
    brigade->SendOrderList(list, regiments[0], "Orders", 1000);
    // Counted from 1000, the first is due 360 ticks later and the second 720, one second being 360
    // ticks.
    EXPECT_EQ(log.timed, (std::vector<int32_t>{1360, 1720}));
    CUnitBrig::AddSub(*brigade, courier, false);
    log.courierOnWay = true;
    brigade->SendOrderList(list, regiments[0], "Orders", 1000);
    EXPECT_EQ(log.courierOrders, 0) << "one courier per recipient";
    std::vector<GameCommand> flagged = list;
    // Marking one command of the list is enough to send the whole list past the check for a
    // courier on its way.
    flagged[1].flags |= CommandFlagInCommand;
    brigade->SendOrderList(flagged, regiments[0], "Orders", 1000);
    EXPECT_EQ(log.courierOrders, 1) << "a flagged command skips the duplicate check";
}

TEST_F(BrigSending, ReportsNeedASelectedUnitAndACourier) {
    // This key belongs to none of the fixture's units, so the player is somebody other than the
    // reporting brigade.
    std::string key = "3,1,1,1,1,1";
    OobKey::Parse(key, App.playerKey);
    brigade->ReportToPlayer("Enemy seen");
    EXPECT_TRUE(log.courierData.empty()) << "no selected unit";
    TheUnitList.playerUnit = second;
    brigade->ReportToPlayer("Enemy seen");
    EXPECT_EQ(log.courierData, std::vector<int>{1});
    CUnitBrig::RemoveSub(*brigade, courier, false);
    brigade->ReportToPlayer("Enemy seen");
    EXPECT_EQ(log.courierData.size(), 1u) << "no courier in the chain";
    // The global must not keep pointing at a unit that the fixture's teardown is about to destroy.
    TheUnitList.playerUnit = nullptr;
}

TEST_F(BrigSending, MarchAndFormOnlyMarchesWithoutASecondFormation) {
    brigade->MarchAndForm(At(50, 50));
    EXPECT_EQ(QueuedCodes(), std::vector<int32_t>{CmdRoadMarch});
    UnitClassType type;
    // The second entry, 5, is the formation expected in the last command. The queue still holds
    // the march from the first call, hence three codes below.
    type.formations = {4, 5};
    brigade->m_classType = &type;
    brigade->MarchAndForm(At(50, 50));
    EXPECT_EQ(QueuedCodes(), (std::vector<int32_t>{CmdRoadMarch, CmdRoadMarch, CmdForm}));
    EXPECT_EQ(App.commandQueue.Records().back()->arg, 5);
    // The class type is a local, while the brigade lives on until teardown, so the pointer is
    // taken back before it dangles.
    brigade->m_classType = nullptr;
}

TEST_F(BrigSending, FinishedTasksSendADetachedCommandBack) {
    // Kind 3 steps down to 2 and gains an area, while kind 1 further below ends at 0 with the
    // index at -1. Only the detached brigade is set to rejoin.
    brigade->m_taskKind = 3;
    brigade->TaskDone();
    EXPECT_EQ(brigade->m_taskKind, 2);
    EXPECT_EQ(brigade->m_taskAreaSet, 1);
    EXPECT_EQ(brigade->m_rejoining, 0);
    brigade->m_unitFlags |= kUnitDetached;
    brigade->m_taskKind = 1;
    // The label names the order to be taken up again, so it has to match an entry of the order
    // table.
    std::strcpy(brigade->m_taskLabel, "ATTACK");
    brigade->TaskDone();
    EXPECT_EQ(brigade->m_taskKind, 0);
    EXPECT_EQ(brigade->m_taskIndex, -1);
    EXPECT_EQ(brigade->m_rejoining, 1);
    EXPECT_NE(brigade->m_order, nullptr) << "the task's order again";
    // The way back leads to where the division is heading, not to the finished task's place.
    EXPECT_EQ(brigade->m_orderPose.position, division->Destination().position);
}

} // namespace
} // namespace brigtest
