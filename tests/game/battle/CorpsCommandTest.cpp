// How a corps shares its divisions out: hold and reserve under play option
// 3, objectives and reserves under options 1 and 2, quadrants in rank order,
// and how it answers a division whose task is done or that asks for help.
#include "tests/game/battle/CorpsFixture.h"

#include <gtest/gtest.h>

#include <utility>

namespace corpstest {
namespace {

// Drives a corps through its tactical decisions and reads the outcome from the command queue. The
// calls queue CmdTactics orders whose arg gives the task: among them 0 for reserve, 1 for an
// objective, 2 for a quadrant, 5 for going to a point and 6 for holding. Play option, task area
// and style level must be set before the call. The queue keeps what earlier calls sent, so tests
// that ask repeatedly clear it or check the total. m_quadrantFlags carries eligible and taken
// marks from one decision to the next.
TEST_F(CorpsTest, OptionThreeWithTwoDivisionsHoldsBothAheadOfTheirAnchors) {
    AiGame.playOption = 3;
    TestDivision* a = AddDivision(U(1000, 1000));
    TestDivision* b = AddDivision(U(3000, 3000));
    corps->ReEvalTactics();
    ASSERT_EQ(Tactics().size(), 2u);
    for (TestDivision* d : {a, b}) {
        const auto sent = TacticsFor(*d);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].arg, 6);
        const FixedPose anchor = d->FormationAnchor();
        // The hold point is the anchor plus 1000 units along the facing, 1000 being 8000 / 8. An
        // anchor at (1000, 1000) facing up the y axis would give (1000, 2000).
        EXPECT_EQ(sent[0].point,
                  anchor.position + FixedVec2::Scaled(anchor.facing, FixedPos::FromInt(1000)))
            << "an eighth of the map ahead";
        EXPECT_EQ(sent[0].flags & CommandFlagPassDown, 0u);
    }
}

TEST_F(CorpsTest, OptionThreeWithThreeDivisionsHoldsOnlyThoseOnAnEdgeLine) {
    AiGame.playOption = 3;
    UnderArmy();
    // Of the three divisions, (1000, 3000) lies on the side x = 1000 of this area, (2000, 2000)
    // within it and (7000, 7000) beyond it.
    corps->m_taskArea = Box(1000, 1000, 5000, 5000);
    TestDivision* onEdge = AddDivision(U(1000, 3000));
    TestDivision* inside = AddDivision(U(2000, 2000));
    TestDivision* outside = AddDivision(U(7000, 7000));
    corps->ReEvalTactics();
    EXPECT_EQ(TacticsFor(*onEdge).at(0).arg, 6);
    EXPECT_EQ(TacticsFor(*inside).at(0).arg, 0);
    EXPECT_EQ(TacticsFor(*outside).at(0).arg, 0) << "outside the area is no edge line";
}

TEST_F(CorpsTest, OnlyHeadquartersCountAsDivisions) {
    AiGame.playOption = 3;
    AddDivision(U(1500, 1500));
    AddDivision(U(2500, 2500));
    // Linked like a division. Were it counted there would be three, and the edge-line rule would
    // apply instead of both divisions holding.
    Regiment* stray = Add<Regiment>("1,1,1,9,0,0", U(2000, 2000));
    Link(*corps, {stray});
    corps->ReEvalTactics();
    const auto sent = Tactics();
    EXPECT_EQ(sent.size(), 2u) << "the regiment gets no task";
    EXPECT_EQ(CountArg(sent, 6), 2) << "two divisions: both hold";
}

TEST_F(CorpsTest, ReservesFollowTheStyleLevel) {
    AiGame.playOption = 0;
    for (int i = 0; i < 3; ++i)
        AddDivision(U(1000 + 2000 * i, 3000));
    int reservesAtFour = 0;
    int reservesAtZero = 0;
    // The draws stay random here, so a single run would prove little. Level 0 needs one reserve in
    // twenty runs, level 4 must give none.
    for (int run = 0; run < 20; ++run) {
        for (const auto& [level, count] : {std::pair{4, &reservesAtFour}, {0, &reservesAtZero}}) {
            // CountArg looks at the whole queue, so orders from the previous evaluation would be
            // counted again.
            ClearQueue();
            SetStyle(level);
            corps->ReEvalTactics();
            *count += CountArg(Tactics(), 0);
        }
    }
    EXPECT_EQ(reservesAtFour, 0) << "a reserve range of 1-10 never reaches 100";
    EXPECT_GT(reservesAtZero, 0);
}

TEST_F(CorpsTest, OptionOneOwnSideSendsAllButOneToTheObjective) {
    AiGame.playOption = 1;
    const FixedVec2 hill = U(4000, 2000);
    const int32_t index = AddObjective(hill);
    for (int i = 0; i < 5; ++i)
        AddDivision(U(500 + 1000 * i, 6000));
    corps->ReEvalTactics();
    const auto sent = Tactics();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].arg, 1);
    EXPECT_EQ(sent[0].aux1, index);
    const FixedPos step = Yards(100);
    // The offset grows with the place and changes axis: from the hill at (4000, 2000) it is one
    // step along y, two along x, then three along y.
    const FixedVec2 spread[] = {{hill.x, hill.y + step},
                                {hill.x + FixedPos::MulInt(step, 2), hill.y},
                                {hill.x, hill.y + FixedPos::MulInt(step, 3)}};
    for (int place = 1; place <= 3; ++place) {
        EXPECT_EQ(sent[place].arg, 5) << place;
        EXPECT_EQ(sent[place].point, spread[place - 1]) << "odd places along y, even along x";
    }
    EXPECT_EQ(sent[4].arg, 0) << "one reserve";
}

TEST_F(CorpsTest, OtherSideAtTheObjectiveHoldsEveryDivisionThatIsLeft) {
    AiGame.playOption = 1;
    corps->m_key.levels[0] = 2;
    AddObjective(U(4000, 2000));
    const TestDivision* d[] = {AddDivision(U(1000, 6000)), AddDivision(U(3000, 6000)),
                               AddDivision(U(5000, 6000))};
    corps->ReEvalTactics();
    const auto sent = Tactics();
    ASSERT_EQ(sent.size(), 3u) << "one objective and three reserves asked of three divisions";
    EXPECT_EQ(sent[0].arg, 1);
    for (size_t i = 1; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].arg, 6);
        const CUnit* to = TheUnitList.GetUnit(sent[i].unitId);
        ASSERT_TRUE(to == d[0] || to == d[1] || to == d[2]);
        EXPECT_EQ(sent[i].point, to->Location()) << "held in place";
    }
}

TEST_F(CorpsTest, QuadrantsAreReusedInRankOrderUntilTheThirdRanking) {
    LoggedRandScript = &LowestDraw;
    AiGame.playOption = 0;
    UnderArmy();
    // Quadrants are 2000 units wide, so this area touches just (0, 0) and (1, 0). Its bounds stop
    // one unit short of 4000 and 2000, which already belong to the next quadrants.
    corps->m_taskArea = Box(1, 1, 3999, 1999);
    for (int i = 0; i < 6; ++i)
        AddDivision(U(1000 * i + 500, 5000));
    corps->ReEvalTactics();
    const auto sent = Tactics();
    const FixedBox edge = CUnitCorp::QuadrantBox(1, 0);
    const FixedBox corner = CUnitCorp::QuadrantBox(0, 0);
    // Two ranked quadrants serve two divisions a pass. The first two passes place four, the third
    // places one more and ends the walk.
    const FixedBox expected[] = {edge, corner, edge, corner, edge};
    ASSERT_EQ(sent.size(), 5u) << "the sixth division is left once the walk ends";
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].arg, 2);
        const FixedBox box = {sent[i].point.x, sent[i].point.y, sent[i].point2.x, sent[i].point2.y};
        EXPECT_EQ(box, expected[i]) << i << ": the edge quadrant scores 85, the corner 81";
    }
    EXPECT_TRUE(corps->m_quadrantFlags[1][0] & CUnitCorp::kQuadTaken);
    EXPECT_FALSE(corps->m_quadrantFlags[1][1] & CUnitCorp::kQuadEligible);
}

TEST_F(CorpsTest, QuadrantOfHoldsIndicesOnTheMap) {
    // The index is the coordinate divided by 2000 and held to 0 through 3: 8000 / 2000 = 4 becomes
    // 3, and -5 becomes 0. A border belongs to the higher quadrant, as 1999 and 2000 show.
    const struct {
        FixedVec2 at;
        std::pair<int, int> quadrant;
    } cases[] = {{U(-5, -5), {0, 0}},
                 {U(8000, 8000), {3, 3}},
                 {U(1999, 2000), {0, 1}},
                 {U(9000, 100), {3, 0}},
                 {U(4000, 7999), {2, 3}}};
    for (const auto& c : cases)
        EXPECT_EQ(CUnitCorp::QuadrantOf(c.at), c.quadrant);
}

TEST_F(CorpsTest, ReportedDivisionGetsTheBestFreeQuadrant) {
    LoggedRandScript = &LowestDraw;
    UnderArmy();
    // The marks are set by hand, without an evaluation. The division stands at (3, 3), but that
    // quadrant is taken, so it gets (2, 1), whose low corner is (2 * 2000, 1 * 2000).
    corps->m_quadrantFlags[2][1] |= CUnitCorp::kQuadEligible;
    corps->m_quadrantFlags[3][3] |= CUnitCorp::kQuadEligible | CUnitCorp::kQuadTaken;
    TestDivision* done = AddDivision(U(8000, 8000));
    GameCommand report = CommandFor(*corps, 22, 0);
    report.arg = done->m_id;
    // False comes back although the report was acted on; the queued order is the proof.
    EXPECT_FALSE(corps->ExecuteCommand(report));
    const auto sent = TacticsFor(*done);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].arg, 2);
    EXPECT_EQ(sent[0].point, U(4000, 2000));
    EXPECT_TRUE(corps->m_quadrantFlags[2][1] & CUnitCorp::kQuadTaken);
}

TEST_F(CorpsTest, FallBackMarchesToTheGivenUpQuadrantOnce) {
    LoggedRandScript = &LowestDraw;
    UnderArmy();
    corps->m_quadrantFlags[1][2] |= CUnitCorp::kQuadEligible;
    corps->m_quadrantFlags[3][0] |= CUnitCorp::kQuadEligible;
    // Quadrant (1, 2) spans 2000 to 4000 by 4000 to 6000, so this division stands at its centre,
    // where the fall-back leads.
    TestDivision* reporting = AddDivision(U(3000, 5000), 2);
    TestDivision* reserve = AddDivision(U(7000, 7000), 0);
    TestDivision* busy = AddDivision(U(7000, 6000), 0);
    busy->engaged = true;
    corps->RedispatchDivision(reporting->m_id, CUnitCorp::QuadrantBox(1, 2));
    const FixedVec2 centre = U(3000, 5000);
    const auto marches = Queued(CmdRoadMarch);
    ASSERT_EQ(marches.size(), 1u);
    EXPECT_EQ(marches[0].unitId, corps->m_id);
    EXPECT_EQ(marches[0].point, centre);
    ASSERT_EQ(TacticsFor(*reserve).size(), 1u);
    EXPECT_EQ(TacticsFor(*reserve)[0].arg, 5);
    EXPECT_EQ(TacticsFor(*reserve)[0].point, centre);
    EXPECT_TRUE(TacticsFor(*busy).empty());
    // The new quadrant (3, 0) starts at (6000, 0). The given-up (1, 2) is not chosen even though
    // it was marked eligible.
    ASSERT_EQ(TacticsFor(*reporting).size(), 1u);
    EXPECT_EQ(TacticsFor(*reporting)[0].point, U(6000, 0)) << "the marked quadrant is passed over";
    // The queue has not been cleared, so one road march in total covers both dispatches.
    corps->DispatchDivision(reporting->m_id, 0);
    EXPECT_EQ(Queued(CmdRoadMarch).size(), 1u) << "no second fall-back before a re-evaluation";
}

TEST_F(CorpsTest, HelpGoesToTheNearestFreeDivision) {
    TestDivision* asking = AddDivision(U(1000, 1000), 1);
    TestDivision* reserve = AddDivision(U(3000, 1000), 0);
    TestDivision* quadrant = AddDivision(U(2000, 1000), 2);
    // Only 100 units from the asker, yet task kind 1 ranks behind kinds 0 and 2. Help therefore
    // comes from the quadrant division at 1000 units, then the reserve at 2000, and from this one
    // once both are engaged.
    TestDivision* nearestBusy = AddDivision(U(1100, 1000), 1);
    EXPECT_TRUE(corps->HandleHelpRequest(asking, true));
    EXPECT_TRUE(Tactics().empty()) << "a query sends nothing";
    EXPECT_TRUE(corps->HandleHelpRequest(asking, false));
    ASSERT_EQ(Tactics().size(), 1u);
    EXPECT_EQ(TacticsFor(*quadrant).at(0).arg, 4);
    EXPECT_EQ(TacticsFor(*quadrant).at(0).point, asking->Location());
    quadrant->engaged = true;
    ClearQueue();
    corps->HandleHelpRequest(asking, false);
    EXPECT_EQ(TacticsFor(*reserve).at(0).arg, 5);
    reserve->engaged = true;
    ClearQueue();
    corps->HandleHelpRequest(asking, false);
    EXPECT_EQ(TacticsFor(*nearestBusy).at(0).arg, 0) << "any idle division, nearest first";
}

TEST_F(CorpsTest, HelpNobodyCanGiveIsForwardedToTheArmy) {
    UnderArmy();
    TestDivision* asking = AddDivision(U(1000, 1000), 1);
    AddDivision(U(2000, 1000), 0)->engaged = true;
    // Each possible helper fails differently: the reserve is engaged, this one is moving, and the
    // regiment, though closest at 200 units, is no headquarters.
    TestDivision* moving = AddDivision(U(3000, 1000), 1);
    moving->moving = true;
    Regiment* stray = Add<Regiment>("1,1,1,9,0,0", U(1200, 1000));
    Link(*corps, {stray});
    EXPECT_FALSE(corps->HandleHelpRequest(asking, true));
    EXPECT_FALSE(corps->HandleHelpRequest(asking, false));
    EXPECT_TRUE(Tactics().empty());
    EXPECT_TRUE(stray->received.empty());
    // Both the query and the real request have run by now; a single CmdHelp means the query
    // forwarded nothing.
    const auto help = Queued(CmdHelp);
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].unitId, army->m_id);
    EXPECT_EQ(help[0].arg, asking->m_id);
    EXPECT_EQ(help[0].point, asking->Location());
}

TEST_F(CorpsTest, HumanCommandedCorpsOrOtherSideAnswersWithoutActing) {
    TestDivision* asking = AddDivision(U(1000, 1000), 1);
    // With an idle reserve at hand, the empty queue at the end shows the corps declining to act,
    // not a lack of helpers.
    AddDivision(U(2000, 1000), 0);
    corps->m_takeCommand = true;
    EXPECT_TRUE(corps->HandleHelpRequest(asking, false));
    corps->m_takeCommand = false;
    asking->m_key.levels[0] = 2;
    EXPECT_TRUE(corps->HandleHelpRequest(asking, false));
    EXPECT_TRUE(corps->HandleHelpRequest(nullptr, false));
    EXPECT_TRUE(Tactics().empty());
}

TEST_F(CorpsTest, HelpCommandReachesTheCorpsRequestByItsArgument) {
    TestDivision* asking = AddDivision(U(1000, 1000), 1);
    TestDivision* reserve = AddDivision(U(3000, 1000), 0);
    GameCommand help = CommandFor(*corps, CmdHelp, 0);
    help.arg = asking->m_id;
    EXPECT_TRUE(corps->ExecuteCommand(help));
    EXPECT_EQ(TacticsFor(*reserve).size(), 1u);
    corps->m_hidden = true;
    // The reserve's order from the first call is still queued and would spoil the check that a
    // hidden corps sends nothing.
    ClearQueue();
    EXPECT_FALSE(corps->ExecuteCommand(help));
    EXPECT_TRUE(Tactics().empty());
}

} // namespace
} // namespace corpstest
