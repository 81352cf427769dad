// A division reaching its location and clearing its quadrant: the march of
// its brigades, the recall of its detached units, and the reports to the
// corps once its task is done.
#include "tests/game/battle/DivisionFixtureObj.h"

#include <gtest/gtest.h>

namespace divobjtest {
namespace {

// Checks what a division does when its task is a location or a quadrant. Each test sets m_taskKind
// and a point or box, calls EvalLoc or EvalQuad, and reads two records: Sent(), a trail of reason
// and recipient pairs, and the orders waiting in the command queue. An unfinished task leads to a
// march, a recall of detached units or a move towards an enemy. A finished one is reported to the
// corps and sets m_taskKind to 0, except that kind 4 turns into kind 2 at its location.
constexpr int32_t kTaskQuadrant = 2;
constexpr int32_t kTaskQuadrantThenLocation = 4;
constexpr int32_t kTaskLocation = 5;
constexpr int32_t kTaskHold = 6;

class DivisionLocQuad : public DivisionObjectivesTest {
protected:
    void SetUp() override {
        DivisionObjectivesTest::SetUp();
        AddBrigades(2);
        div->m_taskKind = kTaskLocation;
        // The point is the division's own location, so EvalLoc finds it already arrived unless a
        // test moves the point.
        div->m_taskPoint = div->Location();
    }
    // Each brigade was ordered, in list order, to the point.
    void ExpectMarchTo(FixedVec2 point) {
        const std::vector<Sending> sent = Sent();
        // An ASSERT because the loop indexes sent[i]. It leaves this helper, not the calling test,
        // which runs on after a failure.
        ASSERT_EQ(sent.size(), brigades.size());
        for (size_t i = 0; i < brigades.size(); ++i) {
            EXPECT_EQ(sent[i], (Sending{23, brigades[i]->m_id})) << i;
            const std::vector<SentOrder> orders = QueuedFor(*brigades[i]);
            ASSERT_EQ(orders.size(), 1u);
            EXPECT_EQ(orders[0].code, CmdOrders);
            EXPECT_EQ(orders[0].point, point);
            EXPECT_EQ(orders[0].flags, 0u);
            EXPECT_EQ(orders[0].text, "ATTACK");
        }
        EXPECT_EQ(div->Destination().position, point) << "the division goes along";
    }
    // Looks at both the queue and the trail for the corps, but allows sendings to others, so it
    // also fits passes that recall detached units.
    void ExpectNoReport() {
        EXPECT_TRUE(QueuedFor(*corps).empty());
        for (const Sending& s : Sent())
            EXPECT_NE(s.recipient, corps->m_id);
    }
};

TEST_F(DivisionLocQuad, LocationWithinOneUnitCountsAsReached) {
    const FixedVec2 at = div->Location();
    struct Case {
        double dx;
        bool arrived;
    };
    // The limit is inclusive: 1.0 still counts as arrived, while 1.01 starts a march and keeps the
    // task.
    for (const Case c : {Case{0.0, true}, Case{1.0, true}, Case{1.01, false}}) {
        SCOPED_TRACE(c.dx);
        ClearQueue();
        StartTrail();
        // The kind is set again for each case because an arrival leaves it at 0.
        div->m_taskKind = kTaskLocation;
        div->m_taskPoint = {at.x + FixedPos::FromDouble(c.dx), at.y};
        div->EvalLoc();
        if (!c.arrived) {
            ExpectMarchTo(div->m_taskPoint);
            EXPECT_EQ(div->m_taskKind, kTaskLocation);
            continue;
        }
        EXPECT_EQ(Sent(), (std::vector<Sending>{{21, corps->m_id}}));
        const std::vector<SentOrder> report = QueuedFor(*corps);
        ASSERT_EQ(report.size(), 1u);
        EXPECT_EQ(report[0].code, CmdDoneLoc);
        // The argument carries the division's id, which tells the corps who reports.
        EXPECT_EQ(report[0].arg, div->m_id);
        EXPECT_EQ(report[0].flags, 0u);
        EXPECT_EQ(div->m_taskKind, 0);
        EXPECT_TRUE(Logged("DIV: DIVX REACHED LOC"));
    }
}

TEST_F(DivisionLocQuad, AtTheLocationOnlyAFinishedTaskIsReported) {
    div->m_taskKind = kTaskQuadrantThenLocation;
    div->EvalLoc();
    EXPECT_EQ(div->m_taskKind, kTaskQuadrant) << "the quadrant comes next";
    EXPECT_EQ(div->m_taskAreaSet, 1);
    ExpectNoReport();

    div->m_taskKind = kTaskHold;
    // The first part left this at 1, so it is put back before the hold task is tried.
    div->m_taskAreaSet = 0;
    div->EvalLoc();
    EXPECT_EQ(div->m_taskKind, kTaskHold);
    EXPECT_TRUE(App.commandQueue.Records().empty());
    EXPECT_TRUE(Sent().empty());

    div->m_taskKind = kTaskLocation;
    div->moving = true;
    div->EvalLoc();
    div->moving = false;
    EXPECT_TRUE(Sent().empty()) << "nothing while moving";

    // The division still stands at its task point, yet the enemy wins: the destination changes and
    // the task stays open.
    SeeEnemy();
    div->EvalLoc();
    EXPECT_EQ(div->Destination().position, enemy->Location()) << "an enemy in sight first";
    ExpectNoReport();
    EXPECT_EQ(div->m_taskKind, kTaskLocation);
}

TEST_F(DivisionLocQuad, WithoutSuperiorTheTaskIsKept) {
    CUnitBrig::RemoveSub(*corps, div, true);
    // The division's own pointer is set to null here besides the removal from the corps, so that
    // neither EvalLoc nor EvalQuad finds anyone to report to.
    div->m_superior = nullptr;
    div->EvalLoc();
    div->m_taskKind = kTaskQuadrant;
    div->m_taskArea = corpstest::Box(3000, 1000, 5000, 3000);
    div->EvalQuad();
    EXPECT_EQ(div->m_taskKind, kTaskQuadrant);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(App.commandQueue.Records().empty());
}

TEST_F(DivisionLocQuad, DetachedUnitsAreRecalledUpToTheFirstBusyOne) {
    // The pass goes through the detached units in the order they were added. A holder that stands
    // still is recalled and passed over; the engaged unit is recalled too but ends the pass, so
    // the third gets nothing although it is engaged as well. The division then heads for the unit
    // that ended the pass.
    Outrider* holdingStill = AddDetached();
    holdingStill->holding = true;
    Outrider* engaged = AddDetached();
    engaged->engaged = true;
    Outrider* after = AddDetached();
    after->engaged = true;
    div->EvalLoc();
    for (Outrider* recalled : {holdingStill, engaged})
        EXPECT_EQ(Codes(QueuedFor(*recalled)), (std::vector<int32_t>{CmdAttach}));
    EXPECT_TRUE(QueuedFor(*after).empty());
    EXPECT_EQ(div->Destination().position, engaged->Location());
    ExpectNoReport();

    // Without this the first pass's recalls would be counted again below.
    ClearQueue();
    engaged->engaged = false;
    after->engaged = false;
    after->holding = true;
    after->moving = true;
    div->EvalLoc();
    EXPECT_EQ(QueuedFor(*after).size(), 1u) << "a holder on the move stops the pass too";
    EXPECT_EQ(div->Destination().position, after->Location());
    ExpectNoReport();
}

TEST_F(DivisionLocQuad, QuadrantIsMarchedToThenReportedClear) {
    div->m_taskKind = kTaskQuadrant;
    div->m_taskArea = corpstest::Box(6000, 6000, 8000, 4000);
    div->EvalQuad();
    // The middle of the box: (6000 + 8000) / 2 = 7000 and (6000 + 4000) / 2 = 5000. The corners
    // are stored with the larger y first, which does not matter to it.
    ExpectMarchTo(U(7000, 5000));

    ClearQueue();
    StartTrail();
    div->m_taskArea = corpstest::Box(2000, 1000, 4000, 2000);
    const int32_t hill = Objective(U(3000, 1500), 10, "HILL");
    div->EvalQuad();
    EXPECT_TRUE(Sent().empty()) << "an open objective in the quadrant";
    // With the objective done, movement is the one thing left that holds the report back.
    Complete(hill);
    div->moving = true;
    div->EvalQuad();
    EXPECT_TRUE(Sent().empty());
    div->moving = false;

    div->EvalQuad();
    EXPECT_EQ(Sent(), (std::vector<Sending>{{22, corps->m_id}})) << "on the box's edge is inside";
    const std::vector<SentOrder> report = QueuedFor(*corps);
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].code, CmdDoneQuad);
    EXPECT_EQ(report[0].arg, div->m_id);
    // The report hands the quadrant's two corners back, so the corps can tell which box was
    // cleared.
    EXPECT_EQ(report[0].point, U(2000, 1000));
    EXPECT_EQ(report[0].point2, U(4000, 2000));
    EXPECT_EQ(div->m_taskKind, 0);
    EXPECT_TRUE(Logged("DIV: DIVX QUAD clear"));
}

TEST_F(DivisionLocQuad, QuadrantWaitsForDetachedUnitsAndEnemies) {
    div->m_taskKind = kTaskQuadrant;
    div->m_taskArea = corpstest::Box(3000, 1000, 5000, 3000);
    Outrider* away = AddDetached();
    div->EvalQuad();
    EXPECT_EQ(QueuedFor(*away).size(), 1u);
    ExpectNoReport();
    // Once the unit is detached from the division there is nobody left to recall, and the next
    // pass gets as far as the enemy in sight.
    CUnitBrig::DetachUnit(*div, away, true);
    SeeEnemy();
    div->EvalQuad();
    EXPECT_EQ(div->Destination().position, enemy->Location());
    ExpectNoReport();
    EXPECT_EQ(div->m_taskKind, kTaskQuadrant);
}

} // namespace
} // namespace divobjtest
