// A division taking its objective, and sharing the objectives of its quadrant
// out among its brigades.
#include "tests/game/battle/DivisionFixtureObj.h"

#include <gtest/gtest.h>

#include <deque>

namespace divobjtest {
namespace {

// Checks how a division takes one objective and how it splits several among its brigades. The
// first fixture runs EvalObj on a single hill: approach it, form up, and report to the corps once
// it is completed. The second runs ReEvalTactics, which picks an objective for the division itself
// and lets random draws decide how many brigades are detached to the others. The kinds below are
// values of m_taskKind and also travel as the argument of CmdTactics. When the objective is
// completed, kind 1 ends at 0 and kind 3 falls back to 2.
constexpr int32_t kTaskReserve = 0;
constexpr int32_t kTaskTake = 1;
constexpr int32_t kDivisionObjectiveTaskQuadrant = 2;
constexpr int32_t kTaskProtectAndTake = 3;
constexpr int kShuffleTag = 150;
// The tags tell the two sorts of draw apart, so a script can answer the share draws and leave the
// shuffle alone.
constexpr int kShareTag = 118;

class DivisionTakesObjective : public DivisionObjectivesTest {
protected:
    void SetUp() override {
        DivisionObjectivesTest::SetUp();
        hill = Objective(U(4000, 2500), 10, "HILL");
        div->m_taskKind = kTaskTake;
        div->m_taskIndex = hill;
    }
    // Places the division 50 units short of the hill's centre at (4000, 2500), which is within its
    // radius. The destination is moved as well, so that it agrees with where the division stands.
    void StandOnHill() {
        div->m_men[0].pose.position = U(4000, 2450);
        div->m_destination.position = U(4000, 2450);
    }
    // Lists the codes of orders the division queued for itself; what its brigades or the corps
    // receive is not included.
    std::vector<int32_t> OwnCodes() const { return Codes(QueuedFor(*div)); }
    int32_t hill = -1;
};

TEST_F(DivisionTakesObjective, OpenObjectiveIsApproachedThenFormedOn) {
    div->EvalObj();
    // The approach changes the destination directly, without a queued command.
    EXPECT_EQ(div->Destination().position, U(4000, 2500));
    EXPECT_TRUE(OwnCodes().empty());

    StandOnHill();
    div->EvalObj();
    EXPECT_TRUE(OwnCodes().empty()) << "formed within the radius: nothing";
    // A wrong formation alone is not enough: the order to form waits until the division has
    // stopped.
    div->m_formation = &marchForm;
    div->moving = true;
    div->EvalObj();
    EXPECT_TRUE(OwnCodes().empty()) << "nothing while moving";
    div->moving = false;
    div->EvalObj();
    const std::vector<SentOrder> own = QueuedFor(*div);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].code, CmdForm);
    EXPECT_EQ(own[0].arg, kStandard);
    // The flag passes the order down to the brigades, so the whole division forms up with one
    // command.
    EXPECT_EQ(own[0].flags, CommandFlagPassDown);
    EXPECT_EQ(div->m_taskIndex, hill);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DivisionTakesObjective, CompletedObjectiveIsReportedByTactics) {
    // One row for each kind, with kind 1 tried with and without a superior. Kind 1 reports if it
    // has somebody to report to and ends at 0 either way. Kinds 2 and 3 send nothing, end at 2 and
    // raise m_taskAreaSet. Kind 0 merely loses its objective.
    struct Case {
        int32_t tactics;
        bool superior;
        int32_t after;
        bool reported;
        uint8_t reEvaluate;
    };
    for (const Case c :
         {Case{kTaskTake, true, kTaskReserve, true, 0},
          Case{kTaskTake, false, kTaskReserve, false, 0},
          Case{kDivisionObjectiveTaskQuadrant, true, kDivisionObjectiveTaskQuadrant, false, 1},
          Case{kTaskProtectAndTake, true, kDivisionObjectiveTaskQuadrant, false, 1},
          Case{kTaskReserve, true, kTaskReserve, false, 0}}) {
        SCOPED_TRACE(c.tactics);
        ClearQueue();
        StartTrail();
        div->m_superior = c.superior ? corps : nullptr;
        div->m_taskKind = c.tactics;
        // The previous row ended with -1 here, so the index, the kind and the area flag are all
        // set afresh.
        div->m_taskIndex = hill;
        div->m_taskAreaSet = 0;
        Complete(hill);
        div->EvalObj();
        EXPECT_EQ(div->m_taskIndex, -1);
        EXPECT_EQ(div->m_taskKind, c.after);
        EXPECT_EQ(div->m_taskAreaSet, c.reEvaluate);
        if (!c.reported) {
            EXPECT_TRUE(Sent().empty());
            continue;
        }
        EXPECT_EQ(Sent(), (std::vector<Sending>{{24, corps->m_id}}));
        const std::vector<SentOrder> report = QueuedFor(*corps);
        ASSERT_EQ(report.size(), 1u);
        EXPECT_EQ(report[0].code, CmdDoneVp);
        EXPECT_EQ(report[0].arg, div->m_id);
        // Besides the sender in arg, the report names the objective by its index, taken before
        // m_taskIndex is reset to -1.
        EXPECT_EQ(report[0].aux1, hill);
        EXPECT_EQ(report[0].flags, 0u);
        EXPECT_TRUE(Logged("DIV: DIVX OBJ(HILL) clear"));
    }
}

TEST_F(DivisionTakesObjective, CompletedWhileMarchingStopsOnlyWhenBoundForIt) {
    Complete(hill);
    div->moving = true;
    // One unit off the objective counts as a march to somewhere else, which a completed objective
    // does not interrupt. The exact point (4000, 2500) below does bring the stop.
    div->m_destination.position = U(4000, 2501);
    div->EvalObj();
    EXPECT_TRUE(OwnCodes().empty());
    div->m_destination.position = U(4000, 2500);
    div->EvalObj();
    EXPECT_EQ(OwnCodes(), (std::vector<int32_t>{CmdForm, CmdStop}));
    EXPECT_EQ(div->m_taskIndex, hill) << "finished only once it stands formed";

    ClearQueue();
    div->moving = false;
    // The division itself stands still here, but it also waits for its brigades before it
    // finishes.
    div->commandMoving = true;
    // Far from the hill, so the stop for a division bound for it cannot apply.
    div->m_destination.position = U(0, 0);
    div->EvalObj();
    EXPECT_TRUE(OwnCodes().empty()) << "its brigades still marching";

    div->commandMoving = false;
    // The last step before finishing: out of formation, the division forms up first and keeps its
    // index until a later pass.
    div->m_formation = &marchForm;
    div->EvalObj();
    EXPECT_EQ(OwnCodes(), (std::vector<int32_t>{CmdForm}));
    EXPECT_EQ(div->m_taskIndex, hill);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DivisionTakesObjective, IndexNamingNoLocationDoesNothing) {
    div->m_formation = &marchForm;
    // A negative index, a small one and a huge one: none names a location, and EvalObj must return
    // without changing the index or using it to read the list.
    for (const int32_t index : {-1, 7, 1 << 30}) {
        div->m_taskIndex = index;
        div->EvalObj();
        EXPECT_EQ(div->m_taskIndex, index);
    }
    EXPECT_EQ(div->m_taskKind, kTaskTake);
    EXPECT_TRUE(App.commandQueue.Records().empty());
    EXPECT_EQ(div->Destination().position, U(4000, 2000));
}

// The scripted answers of the share draws (tag 118) while the shuffle keeps
// the list order; every draw's tag is kept.
std::deque<int> shareDraws;
// Filled by the script below and emptied in SetUp, since it outlives a single test.
std::vector<int> drawTags;
int ScriptedShares(int low, int high, int tag) {
    drawTags.push_back(tag);
    // A draw with a single possible answer does not use up a scripted value, so the scripts list
    // just the draws that had a choice. With the script used up, the low end is returned as well.
    if (tag != kShareTag || high <= low || shareDraws.empty())
        return low;
    // Handed out without a range check, so a scripted value must lie between low and high.
    const int value = shareDraws.front();
    shareDraws.pop_front();
    return value;
}

class DivisionSharesObjectives : public DivisionObjectivesTest {
protected:
    void SetUp() override {
        DivisionObjectivesTest::SetUp();
        div->m_taskArea = corpstest::Box(2000, 1000, 6000, 5000);
        // The three objectives inside the box carry 20, 30 and 10. The one worth 90 lies outside
        // at (7000, 7000), so choosing by value without looking at the box would pick it and fail
        // the tests.
        middle = Objective(U(3000, 3000), 20, "MILL");
        top = Objective(U(4000, 4000), 30, "CHURCH");
        low = Objective(U(5000, 3000), 10, "FORD");
        Objective(U(7000, 7000), 90, "OUTSIDE");
        // Two brigades stay with the division, which leaves three for the share draws.
        AddBrigades(5);
        drawTags.clear();
    }
    void TearDown() override {
        // The queue is global, so answers left over from a failed test would otherwise reach the
        // next one.
        shareDraws.clear();
        DivisionObjectivesTest::TearDown();
    }
    // -1 when the brigade goes with the division, else the objective it was
    // detached to take, checked against what it was sent.
    int32_t ShareOf(const CUnitBrig& brigade) {
        const std::vector<SentOrder> got = QueuedFor(brigade);
        if (got.size() == 1 && got[0].code == CmdOrders && got[0].text == "ATTACK")
            return -1;
        EXPECT_EQ(Codes(got), (std::vector<int32_t>{CmdDetach, CmdTactics})) << brigade.Name();
        // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a
        // value, so this guards got[1]. The -2 equals no expected share and makes the caller's
        // check fail too.
        if (got.size() != 2)
            return -2;
        EXPECT_EQ(got[1].arg, kTaskTake);
        EXPECT_EQ(got[1].text, "ATTACK");
        return got[1].aux1;
    }
    int32_t middle = -1;
    int32_t top = -1;
    int32_t low = -1;
};

TEST_F(DivisionSharesObjectives, TwoGoWithTheDivisionThenTheDrawsShareTheRest) {
    LoggedRandScript = ScriptedShares;
    struct Case {
        std::vector<int> draws;
        std::vector<int32_t> shares; // per brigade in shuffled order; -1 with the division
    };
    const int32_t w = -1;
    // The first draw is for MILL and the second for FORD, in falling order of value; CHURCH
    // belongs to the division. With {0, 2}, MILL gets nobody and FORD gets the third and fourth
    // brigades, while the fifth has no share and goes along. With {2}, MILL takes two, and the
    // script runs dry, so FORD gets none.
    const std::vector<Case> cases = {
        {{1, 1}, {w, w, middle, low, w}},
        {{0, 2}, {w, w, low, low, w}},
        {{2}, {w, w, middle, middle, w}},
        {{0, 0}, {w, w, w, w, w}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draws[0]);
        ClearQueue();
        StartTrail();
        shareDraws.assign(c.draws.begin(), c.draws.end());
        div->ReEvalTactics();
        std::vector<Sending> expected;
        for (size_t i = 0; i < brigades.size(); ++i) {
            EXPECT_EQ(ShareOf(*brigades[i]), c.shares[i]) << i;
            // Reason 26 marks a brigade that goes with the division and 25 one that is detached.
            expected.push_back({c.shares[i] < 0 ? 26 : 25, brigades[i]->m_id});
        }
        EXPECT_EQ(Sent(), expected);
        EXPECT_TRUE(shareDraws.empty()) << "every scripted draw was used";

        const std::vector<SentOrder> own = QueuedFor(*div);
        // The division orders itself in this sequence: the objective first, then the road march to
        // it, then the march formation for the whole command.
        ASSERT_EQ(Codes(own), (std::vector<int32_t>{CmdTactics, CmdRoadMarch, CmdForm}));
        EXPECT_EQ(own[0].arg, kTaskProtectAndTake);
        EXPECT_EQ(own[0].aux1, top);
        EXPECT_EQ(own[1].point, U(4000, 4000));
        EXPECT_EQ(own[2].arg, kMarch);
        EXPECT_EQ(own[2].flags, CommandFlagPassDown);
        EXPECT_EQ(App.commandQueue.Records().front()->code, CmdTactics) << "the division's first";
    }
    EXPECT_TRUE(Logged("DIV: DIVX OBJ(CHURCH)"));
    EXPECT_TRUE(Logged("BRIG: B1 OBJ(CHURCH) with DIV DIVX"));
    EXPECT_TRUE(Logged("BRIG: B3 DET OBJ(MILL)"));
}

TEST_F(DivisionSharesObjectives, ShuffleComesBeforeTheShareDraws) {
    LoggedRandScript = ScriptedShares;
    shareDraws = {1, 1};
    div->ReEvalTactics();
    // An ASSERT, because the next line copies six elements.
    ASSERT_GE(drawTags.size(), 6u);
    // Shuffling five brigades takes four draws, and the first two share draws follow.
    EXPECT_EQ(std::vector<int>(drawTags.begin(), drawTags.begin() + 6),
              (std::vector<int>{kShuffleTag, kShuffleTag, kShuffleTag, kShuffleTag, kShareTag,
                                kShareTag}));
    for (size_t i = 6; i < drawTags.size(); ++i)
        EXPECT_EQ(drawTags[i], kShareTag);
}

TEST_F(DivisionSharesObjectives, FixedSeedGivesTheSameShares) {
    StartTrail();
    div->ReEvalTactics();
    const std::vector<Sending> first = Sent();
    ASSERT_EQ(first.size(), 5u);
    // The first two brigades always go with the division, so their reason is fixed. What the other
    // three get depends on the draws and is compared between the two passes.
    EXPECT_EQ(first[0].reason, 26);
    EXPECT_EQ(first[1].reason, 26);
    std::vector<int32_t> shares;
    for (const CUnitBrig* b : brigades)
        shares.push_back(ShareOf(*b));
    ClearQueue();
    StartTrail();
    div->ReEvalTactics();
    EXPECT_EQ(Sent(), first);
    for (size_t i = 0; i < brigades.size(); ++i)
        EXPECT_EQ(ShareOf(*brigades[i]), shares[i]);
}

TEST_F(DivisionSharesObjectives, DetachedBrigadeIsNotDetachedAgain) {
    LoggedRandScript = ScriptedShares;
    // Both MILL places go to the third and fourth brigades. The third is already detached, so it
    // is sent its new tactics without a second CmdDetach.
    shareDraws = {2};
    brigades[2]->m_unitFlags |= kUnitDetached;
    div->ReEvalTactics();
    EXPECT_EQ(Codes(QueuedFor(*brigades[2])), (std::vector<int32_t>{CmdTactics}));
    EXPECT_EQ(Codes(QueuedFor(*brigades[3])), (std::vector<int32_t>{CmdDetach, CmdTactics}));
}

TEST_F(DivisionSharesObjectives, NothingToShareClearsTheObjective) {
    // Old values are planted so that the reset can be seen.
    div->m_taskIndex = top;
    div->m_taskAreaSet = 1;
    // None of the four objectives lies in this small box.
    div->m_taskArea = corpstest::Box(0, 0, 100, 100);
    div->ReEvalTactics();
    EXPECT_EQ(div->m_taskIndex, -1);
    EXPECT_EQ(div->m_taskAreaSet, 0);

    div->m_taskIndex = top;
    // The objectives are back in the box, so the single brigade left below is now the reason
    // nothing is shared.
    div->m_taskArea = corpstest::Box(2000, 1000, 6000, 5000);
    div->m_subordinates.resize(1);
    div->ReEvalTactics();
    EXPECT_EQ(div->m_taskIndex, -1) << "one brigade only";
    EXPECT_TRUE(App.commandQueue.Records().empty());
    EXPECT_TRUE(Sent().empty());
}

} // namespace
} // namespace divobjtest
