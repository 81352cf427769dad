// The division's play: the wing layout, the draw of the play, the sorting
// and assignment of brigades, the placement of artillery and cavalry, the
// orders of one placement, reserves sent to engaged brigades, and the box
// ahead of a command.
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/AiCallbackTable.h"
#include "platform/win32/Random.h"
#include "tests/game/battle/DivisionFixturePlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace divplay {
namespace {

::testing::AssertionResult Near(FixedVec2 p, double x, double y) {
    // Stored coordinates are sixteenths of a yard, so dividing by 16 gives the yards the tests are
    // written in.
    const double px = FixedPos::ToFloat(p.x) / 16.0;
    const double py = FixedPos::ToFloat(p.y) / 16.0;
    // A tenth of a yard of slack on each axis takes up the rounding of fixed-point turns.
    if (std::abs(px - x) < 0.1 && std::abs(py - y) < 0.1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << px << ", " << py << ") yards, expected (" << x << ", " << y << ")";
}

// Gives each test its own callback table, so that the play can be driven both by direct calls on
// the division and by the handles and numbers the AI uses. RunStandardPlay offers a single play,
// which makes table[0] the choice whatever is drawn; tests that need to look at the draw or at
// special entries call UsePlays themselves.
class DivisionPlay : public DivisionPlayTest {
protected:
    void SetUp() override {
        DivisionPlayTest::SetUp();
        BuildAiCallbackTable(callbacks);
    }
    void RunStandardPlay() {
        // The record is copied into the fixture's table, whose entries later tests hand to
        // ExecutePlay.
        UsePlays({StandardPlay(100)});
        div->RunPlay(*div, *foe);
    }
    AiCallbackTable callbacks{};
};

TEST_F(DivisionPlay, BuildQuadLaysOutBothWingsFromTheCommanderTowardsTheTarget) {
    struct Case {
        const char* name;
        FixedVec2 target;
        double facing;
        // Left and right positions 1, 2, 4, 6 in yards.
        double left[4][2];
        double right[4][2];
    };
    // The commander stands at (1000, 1000). Positions 2, 4 and 6 lie 130 yards to the side and 0,
    // 200 and 400 yards back; position 1 lies level with the target, 150 yards out on the left but
    // 160 on the right. In the turned case left 2 is 1000 - 130 * 0.7071 = 908.076 across and 1000
    // + 91.924 = 1091.924 up.
    const Case cases[] = {
        {"ahead (+y)",
         At(1000, 1800),
         0,
         {{850, 1800}, {870, 1000}, {870, 800}, {870, 600}},
         {{1160, 1800}, {1130, 1000}, {1130, 800}, {1130, 600}}},
        {"turned 45 degrees",
         At(1800, 1800),
         0.7071068,
         {{1693.934, 1906.066}, {908.076, 1091.924}, {766.655, 950.503}, {625.233, 809.081}},
         {{1913.137, 1686.863}, {1091.924, 908.076}, {950.503, 766.655}, {809.081, 625.233}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        foe->m_men[0].pose.position = c.target;
        // A fresh layout for each case, so that no position can be left over from the one before.
        div->m_playLayout = PlayLayout{};
        div->BuildQuad(*div, *foe);
        const auto& layout = div->m_playLayout;
        EXPECT_NEAR(FixedPos::ToFloat(layout.facing.x), c.facing, 1e-3);
        // Index 0 is not laid out in either wing; usable positions start at 1.
        EXPECT_TRUE(FixedVec2::IsZero(Wing(*div, true, 0)));
        EXPECT_TRUE(FixedVec2::IsZero(Wing(*div, false, 0)));
        const int shown[] = {1, 2, 4, 6};
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(Near(Wing(*div, true, shown[k]), c.left[k][0], c.left[k][1])) << shown[k];
            EXPECT_TRUE(Near(Wing(*div, false, shown[k]), c.right[k][0], c.right[k][1]))
                << shown[k];
        }
        // The remaining indices start on top of 2, 4 or 6. They are separate entries all the same,
        // and ExecutePlay can move one without the others.
        for (const bool left : {true, false}) {
            for (const int i : {3, 8, 9, 10})
                EXPECT_EQ(Wing(*div, left, i), Wing(*div, left, 2)) << i;
            EXPECT_EQ(Wing(*div, left, 5), Wing(*div, left, 4));
            for (const int i : {7, 11, 12})
                EXPECT_EQ(Wing(*div, left, i), Wing(*div, left, 6)) << i;
        }
    }
    // A target on the commander's own spot gives a zero vector, which cannot be turned into a
    // direction.
    foe->m_men[0].pose.position = div->Location();
    div->BuildQuad(*div, *foe);
    EXPECT_EQ(div->m_playLayout.facing, FixedVec2::FromInts(0, 1)) << "no direction faces +y";
}

TEST_F(DivisionPlay, RunPlayAssignsIdleInfantryAndPlacesArtilleryAndCavalryAtOnce) {
    RunStandardPlay();
    ASSERT_EQ(div->m_play, &table[0]);
    const auto& layout = div->m_playLayout;
    EXPECT_EQ(layout.assigned[2], brigades[0]);
    EXPECT_EQ(layout.assigned[4], brigades[1]);
    // Both wings share one array of 26: the left uses 0 to 12 and the right 13 to 25, so 13 + 2 is
    // right 2.
    EXPECT_EQ(layout.assigned[13 + 2], brigades[2]);
    EXPECT_EQ(layout.assigned[13 + 4], brigades[3]);
    for (size_t i = 0; i < layout.filled.size(); ++i)
        EXPECT_EQ(layout.filled[i], layout.assigned[i] ? 1 : 0) << i;
    for (const PlayBrigade* b : brigades)
        EXPECT_TRUE(SentTo(*b).empty()) << "infantry waits for the AI's ExecutePlay";
    // The supply unit runs its command at once instead of finding it in the queue, hence the look
    // at ran.
    ASSERT_EQ(supply->ran.size(), 1u);
    EXPECT_EQ(supply->ran[0].code, CmdRoadMarch);
    EXPECT_EQ(supply->ran[0].point, div->Location());

    const auto guns = SentTo(*arty);
    // A placement consists of three commands in this order: the named order, the move and the
    // formation.
    ASSERT_EQ(guns.size(), 3u);
    EXPECT_EQ(guns[0].code, CmdOrders);
    EXPECT_EQ(guns[0].text, "BOMBARD");
    EXPECT_EQ(guns[1].code, CmdMoveDir);
    // Left 9 starts on left 2 at (870, 1000), and the offset points away from the centre: 870 -
    // 300 = 570.
    EXPECT_TRUE(Near(guns[1].point, 870 - 300, 1000)) << "left 9, 300 yards further left";
    EXPECT_EQ(guns[1].point2, div->m_playLayout.facing);
    EXPECT_EQ(guns[1].flags, CommandFlagDirection);
    EXPECT_EQ(guns[2].code, CmdForm);
    EXPECT_EQ(guns[2].flags, CommandFlagPassDown);

    const auto screen = SentTo(*cavalry[0]);
    ASSERT_EQ(screen.size(), 3u);
    EXPECT_EQ(screen[0].text, "SCREEN");
    EXPECT_EQ(screen[1].code, CmdScreen);
    // Left 1 is level with the enemy at (850, 1800), so the screen stands out ahead at x 550.
    EXPECT_TRUE(Near(screen[1].point, 850 - 300, 1800));
    const auto flank = SentTo(*cavalry[1]);
    ASSERT_EQ(flank.size(), 3u);
    EXPECT_EQ(flank[0].text, "FLANK");
    EXPECT_EQ(flank[1].code, CmdMoveDir);
    // On the right wing the same 300 yards are added: 1130 + 300 = 1430.
    EXPECT_TRUE(Near(flank[1].point, 1130 + 300, 600)) << "right 6, 300 yards further right";
}

TEST_F(DivisionPlay, EngagedOrHoldingBrigadesTakePositionsAndAreNotAssigned) {
    for (PlayBrigade* b : brigades)
        b->engaged = true;
    // One brigade is holding instead of engaged, to show that either state is enough to keep it
    // from being assigned.
    brigades[3]->engaged = false;
    brigades[3]->holding = true;
    RunStandardPlay();
    const auto& layout = div->m_playLayout;
    for (CUnit* assigned : layout.assigned)
        EXPECT_EQ(assigned, nullptr);
    // Brigades 1 and 2 stand within 150 yards of left 2, 4 and 6; left 1
    // lies ahead by the enemy.
    EXPECT_EQ(layout.leftTaken[2], 1);
    EXPECT_EQ(layout.leftTaken[4], 1);
    EXPECT_EQ(layout.leftTaken[6], 1);
    EXPECT_EQ(layout.leftTaken[1], 0);
    EXPECT_EQ(layout.rightTaken[2], 1);
    EXPECT_EQ(SentTo(*arty).size(), 3u) << "artillery is still placed";
    EXPECT_EQ(SentTo(*cavalry[0]).size(), 3u) << "cavalry is still placed";
}

TEST_F(DivisionPlay, ABrigadeAsFarFromBothWingsGoesRight) {
    // The other three are holding and far away at (3000, 3000), so they neither take a position
    // nor compete for one.
    for (PlayBrigade* b : {brigades[1], brigades[2], brigades[3]}) {
        b->holding = true;
        Place(*b, At(3000, 3000));
    }
    // Left 4 at (870, 800) and right 4 at (1130, 800) are both 130 yards away, an exact tie. Once
    // on the right, the brigade gets index 2, the first to be filled.
    Place(*brigades[0], At(1000, 800));
    RunStandardPlay();
    EXPECT_EQ(div->m_playLayout.assigned[13 + 2], brigades[0]);
    EXPECT_EQ(div->m_playLayout.filled[13 + 2], 1);
    EXPECT_EQ(div->m_playLayout.assigned[2], nullptr);
}

TEST_F(DivisionPlay, AFixedDrawPicksThePlayNearTheDivisionsBoldness) {
    App.unitAttributes->attributes.resize(6);
    App.unitAttributes->attributes[5].topValue = 1000;
    div->m_attrValue.assign(8, 0);
    // With a top value of 1000, this puts the division's boldness exactly in the middle.
    div->m_attrValue[5] = 500;
    UsePlays({StandardPlay(1000), StandardPlay(2000), StandardPlay(4000)});
    // Static, because a lambda without captures can still reach such variables.
    static int low = 0;
    static int high = 0;
    static int tag = 0;
    static int answer = 0;
    LoggedRandScript = [](int l, int h, int t) {
        low = l;
        high = h;
        tag = t;
        return answer;
    };
    // The draw picks the first play whose value is not below it: 1000 still takes the first, 1001
    // already the second, and 3000 the play of 4000.
    const struct {
        int draw;
        size_t play;
    } cases[] = {{1000, 0}, {1001, 1}, {2000, 1}, {2001, 2}, {3000, 2}};
    for (const auto& c : cases) {
        answer = c.draw;
        div->RunPlay(*div, *foe);
        EXPECT_EQ(div->m_play, &table[c.play]) << c.draw;
    }
    EXPECT_EQ(tag, 60);
    // Half of 4000 is 2000, and a quarter of 4000 either way gives the range 1000 to 3000.
    EXPECT_EQ(low, 1000) << "aim 500 of 1000 over plays up to 4000, less a quarter";
    EXPECT_EQ(high, 3000);

    // From here the real generator draws, so the seed decides.
    LoggedRandScript = nullptr;
    std::vector<const VuxPlayRecord*> picked;
    for (int run = 0; run < 2; ++run) {
        plat::srand(52);
        // The count is taken after seeding and must rise by exactly one. An extra draw would shift
        // the random sequence for whatever draws next.
        const uint32_t draws = RandDrawCount.load();
        div->RunPlay(*div, *foe);
        EXPECT_EQ(RandDrawCount.load(), draws + 1) << "one draw a play";
        picked.push_back(div->m_play);
    }
    EXPECT_EQ(picked[0], &table[1]) << "seed 52 draws between 1001 and 2000";
    EXPECT_EQ(picked[1], picked[0]);
}

TEST_F(DivisionPlay, WithoutPlaysNothingIsAssignedOrPlaced) {
    UsePlays({});
    // An old play is planted, so the null below shows that RunPlay cleared it and did not merely
    // leave it unset.
    div->m_play = &table[0];
    div->RunPlay(*div, *foe);
    EXPECT_EQ(div->m_play, nullptr);
    for (CUnit* assigned : div->m_playLayout.assigned)
        EXPECT_EQ(assigned, nullptr);
    EXPECT_TRUE(App.commandQueue.Records().empty());
    EXPECT_EQ(callbacks.AiDivHasPlay(HandleOf(div)), 0);
    // The numbers are the wing, 1 for left, and the index in it. Without a play the call must
    // return before it looks for entries.
    callbacks.AiDivExecutePlay(HandleOf(div), 1, 2, 0, -1);
    EXPECT_TRUE(App.commandQueue.Records().empty());
}

TEST_F(DivisionPlay, RunPlayThroughTheCallbackTakesTheTargetById) {
    UsePlays({StandardPlay(100)});
    // An unknown target id ends the call before a play is chosen.
    callbacks.AiDivRunPlay(HandleOf(div), HandleOf(div), 1 << 20);
    EXPECT_EQ(div->m_play, nullptr) << "no unit has that id";
    callbacks.AiDivRunPlay(HandleOf(div), HandleOf(div), foe->m_id);
    EXPECT_EQ(callbacks.AiDivHasPlay(HandleOf(div)), 1);
    EXPECT_EQ(callbacks.AiDivPlayValue(HandleOf(div), 1), 4);
    EXPECT_EQ(callbacks.AiDivByteA(HandleOf(div), 2, 0, 0), 1);
    // The callback counts through both wings, so 13 + 4 is right 4.
    EXPECT_EQ(ReadPoint(callbacks.AiDivBox(HandleOf(div), 13 + 4)), Wing(*div, false, 4));
}

TEST_F(DivisionPlay, InfantrySentToOneIndexStandSideBySide) {
    RunStandardPlay();
    // Empties the queue of what RunPlay placed, so that SentTo shows just the orders of the calls
    // below.
    App.commandQueue.RunCommandQueue(false, true, 0);
    const VuxPlayEntry* entries = table[0].entries;
    // ExecutePlay moves the position on through this pointer, which is why the order of the calls
    // decides where each brigade stands.
    FixedVec2* left = &div->m_playLayout.positions[0];
    // Brigades are 40 yards left and 60 yards right of their centre.
    div->ExecutePlay(entries, *brigades[0], true, 2, left, -1, -1, nullptr);
    div->ExecutePlay(entries, *brigades[1], true, 2, left, -1, -1, nullptr);
    div->ExecutePlay(entries, *brigades[2], true, 3, left, -1, -1, nullptr);
    div->ExecutePlay(entries, *brigades[3], true, 5, left, -1, -1, nullptr);
    const auto first = SentTo(*brigades[0]);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].text, "ATTACK") << "entry 0 names left 2";
    EXPECT_TRUE(Near(first[1].point, 870 - 60, 1000));
    EXPECT_TRUE(Near(SentTo(*brigades[1])[1].point, 870 - 100 - 60, 1000));
    EXPECT_TRUE(Near(SentTo(*brigades[2])[1].point, 870 - 60, 1000)) << "index 3 from its own";
    // Two brigades had moved index 2 to 670. The one sent to index 3 worked from that index's own
    // 870 and wrote 870 - 100 = 770 into index 2, leaving index 3 as it was.
    EXPECT_TRUE(Near(Wing(*div, true, 2), 870 - 100, 1000)) << "index 3 set index 2 on";
    EXPECT_TRUE(Near(Wing(*div, true, 3), 870, 1000));
    EXPECT_TRUE(Near(SentTo(*brigades[3])[1].point, 870, 800));
    EXPECT_EQ(SentTo(*brigades[3])[0].text, "") << "no entry names left 5";
    EXPECT_TRUE(Near(Wing(*div, true, 5), 870, 800)) << "index 5 never moves";

    FixedVec2* right = &div->m_playLayout.positions[13];
    div->ExecutePlay(entries, *brigades[2], false, 2, right, -1, -1, nullptr);
    // This brigade already had three orders from the left wing, so the new ones start at 3. On the
    // right the left edge is put on the position: 1130 + 40 = 1170.
    EXPECT_TRUE(Near(SentTo(*brigades[2])[4].point, 1130 + 40, 1000));
    EXPECT_EQ(SentTo(*brigades[2])[3].text, "HOLD");
    EXPECT_TRUE(Near(Wing(*div, false, 2), 1130 + 100, 1000));
}

TEST_F(DivisionPlay, ExecutePlaySendsNothingWhenItMayNot) {
    RunStandardPlay();
    App.commandQueue.RunCommandQueue(false, true, 0);
    const VuxPlayEntry* entries = table[0].entries;
    FixedVec2* left = &div->m_playLayout.positions[0];
    // Engaged and holding are tried one at a time, so that each is shown to block the orders by
    // itself.
    brigades[0]->engaged = true;
    div->ExecutePlay(entries, *brigades[0], true, 2, left, -1, -1, nullptr);
    brigades[0]->engaged = false;
    brigades[0]->holding = true;
    div->ExecutePlay(entries, *brigades[0], true, 2, left, -1, -1, nullptr);
    brigades[0]->holding = false;
    // Valid indices run from 0 to 12; these lie just below, just above and far beyond that.
    for (const int index : {-1, 13, 200})
        div->ExecutePlay(entries, *brigades[0], true, index, left, -1, -1, nullptr);
    callbacks.AiDivExecutePlay(HandleOf(div), 1, 13, 0, -1);
    // Index 6 is valid, but the standard play assigned brigades to 2 and 4 on this wing, so there
    // is nobody to send.
    callbacks.AiDivExecutePlay(HandleOf(div), 1, 6, 0, -1);
    EXPECT_TRUE(App.commandQueue.Records().empty());
    brigades[0]->engaged = true;
    // The 0 in place of -1 sends the unit as artillery, and that path does not stop at an engaged
    // unit.
    div->ExecutePlay(entries, *brigades[0], true, 2, left, -1, 0, nullptr);
    EXPECT_EQ(SentTo(*brigades[0]).size(), 3u) << "an engaged unit still goes as artillery";
}

TEST_F(DivisionPlay, ThePlayersOwnUnitIsLeftToHimUnlessTheSideOptionEndsIn1) {
    RunStandardPlay();
    App.commandQueue.RunCommandQueue(false, true, 0);
    // Makes the first brigade, assigned to left 2, the player's own unit.
    App.playerKey = brigades[0]->m_key;
    for (const int option : {1, 2, 11, 12, 21, 22}) {
        AiGame.sideOption = option;
        callbacks.AiDivExecutePlay(HandleOf(div), 1, 2, 0, -1);
        EXPECT_EQ(SentTo(*brigades[0]).size(), option % 10 == 1 ? 3u : 0u) << option;
        // Cleared after each option, or the three orders sent for one would be counted for the
        // next.
        App.commandQueue.RunCommandQueue(false, true, 0);
    }
    // An option that holds back the player's unit, so the result below is due to the unit and not
    // to the option.
    AiGame.sideOption = 2;
    callbacks.AiDivExecutePlay(HandleOf(div), 1, 4, 0, -1);
    EXPECT_EQ(SentTo(*brigades[1]).size(), 3u) << "other units are sent";
}

TEST_F(DivisionPlay, GuardsGoToArtilleryCommandersThenToIndex7) {
    PlayUnit* third = AddCavalry("1,1,1,2,9,0", At(650, 1000));
    Link(*div, {third});
    VuxPlayRecord play = StandardPlay(100);
    // 13 lies past the wing's last index, so it names no position. For cavalry it means guarding
    // an artillery commander, and for artillery it means high ground at left 11.
    play.entries[0].pairs[kLeftCav].number = 13;
    play.entries[1].pairs[kLeftCav].number = 13;
    play.entries[0].pairs[kLeftArt].number = 13;
    UsePlays({play});
    div->RunPlay(*div, *foe);
    const auto guard = SentTo(*cavalry[0]);
    ASSERT_EQ(guard.size(), 3u);
    EXPECT_EQ(guard[1].code, 139);
    // The guard order names its charge by id. There is one artillery commander and two cavalry
    // units asking to guard, so the second is left over.
    EXPECT_EQ(guard[1].arg, arty->m_id);
    // Left 7 starts on left 6 at (870, 600), and the usual 300 yards outwards give x 570.
    EXPECT_TRUE(Near(guard[1].point, 870 - 300, 600));
    const auto spare = SentTo(*third);
    ASSERT_EQ(spare.size(), 3u);
    EXPECT_EQ(spare[1].code, CmdMoveDir) << "nothing left to guard";
    EXPECT_EQ(spare[0].text, "SCREEN") << "entry 0's name";
    EXPECT_TRUE(Near(spare[1].point, 870 - 300, 600));
    const auto guns = SentTo(*arty);
    ASSERT_EQ(guns.size(), 3u);
    EXPECT_EQ(guns[1].code, 27) << "high ground";
    EXPECT_EQ(guns[1].arg, 1);
    // Left 11 starts on left 6 too, so the guns get the same point as their guard.
    EXPECT_TRUE(Near(guns[1].point, 870 - 300, 600)) << "left 11";
}

TEST_F(DivisionPlay, ArtilleryCommandersBeyondThePlaysEntriesAreNotPlaced) {
    std::vector<PlayArtyOff*> more;
    // With the fixture's own commander these make fourteen, one more than a play has entries.
    // more[11] is therefore the thirteenth and more[12] the fourteenth.
    for (int i = 0; i < 13; ++i) {
        more.push_back(Add<PlayArtyOff>("1,1,1,2," + std::to_string(20 + i) + ",0", At(850, 950)));
        Link(*div, {more.back()});
    }
    RunStandardPlay();
    EXPECT_EQ(SentTo(*more[11]).size(), 3u) << "the 13th";
    EXPECT_TRUE(SentTo(*more[12]).empty()) << "the 14th has no entry";
}

TEST_F(DivisionPlay, CheckReservesSendsTheNearestIdleBrigadesToTheFirstNeedyOnes) {
    // These two are the brigades in need: engaged, holding and flagged off the march.
    for (PlayBrigade* b : {brigades[2], brigades[3]}) {
        b->engaged = true;
        b->holding = true;
        b->m_flags |= kWorkOffMarch;
    }
    // With the other brigade and both cavalry units moving, brigades[0] is the sole reserve, and
    // it goes to the first brigade in need.
    brigades[1]->moving = true;
    cavalry[0]->moving = true;
    cavalry[1]->moving = true;
    callbacks.AiDivCheckReserves(HandleOf(div));
    ASSERT_EQ(brigades[0]->ran.size(), 1u);
    EXPECT_EQ(brigades[0]->ran[0].code, CmdMoveTo);
    EXPECT_EQ(brigades[0]->ran[0].flags, CommandFlagDirection);
    EXPECT_EQ(brigades[0]->ran[0].point, brigades[2]->Location());
    EXPECT_TRUE(brigades[1]->ran.empty()) << "a moving brigade is no reserve";

    brigades[0]->ran.clear();
    // Now there are two reserves for two needs. The first in need gets the nearer one, and the
    // second has to take what is left.
    brigades[1]->moving = false;
    div->CheckReserves();
    ASSERT_EQ(brigades[1]->ran.size(), 1u);
    EXPECT_EQ(brigades[1]->ran[0].point, brigades[2]->Location()) << "the nearer reserve";
    ASSERT_EQ(brigades[0]->ran.size(), 1u);
    EXPECT_EQ(brigades[0]->ran[0].point, brigades[3]->Location());
}

TEST_F(DivisionPlay, AheadOfCommandBoxFollowsTheFacingUnitToTheMapEdge) {
    const FixedPos m = FixedPos::FromInt(GetMapExtent());
    const FixedPos zero{};
    const FixedVec2 b1 = brigades[0]->Location();
    struct Case {
        FixedVec2 facing;
        FixedBox box;
    };
    // A box holds its first corner's x and y, then the second's. Facing +y, it runs from (0, m) to
    // (m, b1.y): the full width of the map, from the unit's own line to the far edge. Facing +x,
    // it covers x from b1.x to m over the full height.
    const Case cases[] = {{FixedVec2::FromInts(0, 1), {zero, m, m, b1.y}},
                          {FixedVec2::FromInts(0, -1), {zero, b1.y, m, zero}},
                          {FixedVec2::FromInts(1, 0), {b1.x, m, m, zero}},
                          {FixedVec2::FromInts(-1, 0), {zero, m, b1.x, zero}}};
    for (const Case& c : cases) {
        brigades[0]->m_men[0].pose.facing = c.facing;
        VuxBox out{};
        ASSERT_EQ(callbacks.AiDivObjectiveBox(HandleOf(div), &out), 1)
            << "a division uses its brigade";
        EXPECT_EQ(ReadPoint(&out.corner1), (FixedVec2{c.box[0], c.box[1]}));
        EXPECT_EQ(ReadPoint(&out.corner2), (FixedVec2{c.box[2], c.box[3]}));
    }
    // Almost along +x, but not exactly. The box is known for the four axis directions, and this
    // one must give false.
    brigades[0]->m_men[0].pose.facing = {FixedPos::FromFloat(0.999f), FixedPos::FromFloat(0.01f)};
    // Filled with the map extent beforehand, so that any write would show.
    FixedBox kept{m, m, m, m};
    EXPECT_FALSE(AheadOfCommandBox(*div, kept));
    EXPECT_EQ(kept, (FixedBox{m, m, m, m})) << "a turned facing leaves the box";
}

TEST_F(DivisionPlay, AheadOfCommandBoxWalksDownFromArmiesAndStopsAtAnEmptyCommand) {
    // A chain of army, corps and division. Each test step gives the unit it expects to be used a
    // facing of its own, and the edge that facing fixes shows which unit was taken.
    auto* army = Add<PlayBrigade>("1,2,0,0,0,0", At(500, 500));
    auto* corps = Add<PlayBrigade>("1,2,1,0,0,0", At(600, 600));
    auto* lone = Add<PlayDivision>("1,2,1,1,0,0", At(700, 700));
    Link(*army, {corps});
    Link(*corps, {lone});
    lone->m_men[0].pose.facing = FixedVec2::FromInts(1, 0);
    FixedBox box{};
    ASSERT_TRUE(AheadOfCommandBox(*army, box)) << "two levels down: a division without brigades";
    // Facing +x puts the unit's own x in the first corner.
    EXPECT_EQ(box[0], lone->Location().x);
    corps->m_men[0].pose.facing = FixedVec2::FromInts(-1, 0);
    ASSERT_TRUE(AheadOfCommandBox(*corps, box)) << "a corps is its own";
    // Facing -x puts the unit's x in the second corner instead. The corps does not go down to its
    // division.
    EXPECT_EQ(box[2], corps->Location().x);
    auto* empty = Add<PlayBrigade>("1,3,0,0,0,0", At(900, 900));
    empty->m_men[0].pose.facing = FixedVec2::FromInts(0, -1);
    ASSERT_TRUE(AheadOfCommandBox(*empty, box)) << "an army without corps";
    // Facing -y puts the unit's y in the first corner. With nothing below it, the walk ends at the
    // army itself.
    EXPECT_EQ(box[1], empty->Location().y);
}

} // namespace
} // namespace divplay
