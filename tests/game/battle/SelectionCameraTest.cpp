// Selection steps through the chain of command, picking units on screen,
// ground clicks, the battle camera and keyboard steering of the player's
// own unit.
#include "game/app/shared/Options.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/fixed/FixedPose.h"
#include "tests/game/battle/ViewFixture.h"

#include <functional>
#include <map>

namespace {

using namespace unittest;

// The tests call TheUnitList directly and read the result from four places: the current unit, the
// camera, the command queue and the orders offered to the screen.
class SelectionCameraTest : public ViewFixture {
protected:
    // Selects `from`, runs the step and names the current unit.
    static std::string StepFrom(const char* from, const char* step) {
        // Selecting the start anew makes each step independent of where the last one ended.
        TheUnitList.SelectUnit(*Named(from));
        TheUnitList.StepSelection(CommandCodeFromName(step));
        return Current()->m_idName;
    }
    // Every unit was drawn; a click hits the units given, at their distance.
    void Hits(std::map<std::string, int32_t> distances) {
        // A unit counts as drawn when its mark equals the current frame mark. This call marks the
        // whole roster, so a test that wants a unit undrawn must clear its mark afterwards.
        for (CUnit* unit : TheUnitList.roster)
            unit->m_drawnMark = UnitDisplay.frameMark;
        // Marked as seen too, so that visibility does not decide whether the enemy can be hit.
        Enemy()->m_seen = true;
        // The distances are captured by copy, because the hook is called long after this function
        // has returned. The hook is given a position and no unit, so units are told apart by where
        // they stand; the units of a test must not share a spot. On a miss the distance is left
        // untouched.
        UnitDraw.hitTest = [distances](GfxSprite*, float, POINT, FixedVec2 at, FixedPos& distance) {
            for (const auto& [id, d] : distances) {
                if (Named(id)->Location() == at) {
                    distance = FixedPos::FromInt(d);
                    return true;
                }
            }
            return false;
        };
    }
    static void Place(CUnit& unit, FixedVec2 at, FixedVec2 facing) {
        unit.m_men[0].pose = FixedPose{at, facing};
    }
    static void SetOption(const char* key, int32_t value) { FindOption(key)->value = value; }
};

TEST_F(SelectionCameraTest, StepsFollowTheChainAndSkipWhatIsOutOfPlay) {
    // With this regiment out, the brigade's ring is B1R1, B1R3, WAGON and back to B1R1.
    Named("B1R2")->m_outOfPlay = true;
    struct Case {
        const char* from;
        const char* step;
        const char* to;
    };
    // Next and previous wrap round among units of the same parent, as from WAGON to B1R1. A step
    // with nowhere to go keeps the start: B1R1 has nobody below it, and SIDE and E1 stay where
    // they are on a step up.
    const Case cases[] = {
        {"B1R1", "ranknext", "B1R3"},  {"B1R3", "ranknext", "WAGON"}, {"WAGON", "ranknext", "B1R1"},
        {"B1R1", "rankprev", "WAGON"}, {"ARTY", "ranknext", "B1"},    {"B1", "rankprev", "ARTY"},
        {"B1R1", "rankup", "B1"},      {"B1", "rankdown", "B1R1"},    {"ARTY", "rankdown", "GUNS"},
        {"B1R1", "rankdown", "B1R1"},  {"SIDE", "rankup", "SIDE"},    {"E1", "rankup", "E1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepFrom(c.from, c.step), c.to) << c.from << " " << c.step;
}

TEST_F(SelectionCameraTest, AStepLandingOutOfPlayRepeatsOrKeepsTheStart) {
    Named("B1")->m_outOfPlay = true;
    // The step up lands on B1, which is out of play, so it is repeated from there and reaches DIV.
    EXPECT_EQ(StepFrom("B1R1", "rankup"), "DIV") << "past the brigade out of play";
    Named("B1R1")->m_outOfPlay = true;
    // The step down lands on B1R1, now out of play, and a regiment has nobody below to go on to.
    // The start is kept, even though B1 is itself out of play.
    EXPECT_EQ(StepFrom("B1", "rankdown"), "B1") << "lands out of play and cannot go on";
    EXPECT_EQ(StepFrom("B1R1", "rankdown"), "B1R1") << "an out-of-play regiment has nobody below";
    // Only SIDE stays in play, so the step up has to repeat past every commander between it and
    // the regiment.
    for (CUnit* unit : TheUnitList.roster)
        unit->m_outOfPlay = unit != Named("SIDE");
    EXPECT_EQ(StepFrom("B1R1", "rankup"), "SIDE");
    // Selection is exclusive: after all the steps above, only the last unit reached still carries
    // the flag.
    for (CUnit* unit : TheUnitList.roster)
        EXPECT_EQ(unit->m_selected, unit == Named("SIDE")) << unit->m_idName;
}

TEST_F(SelectionCameraTest, AChangedSelectionMovesTheCameraUnlessNavigationMovesAreOff) {
    // A marker position that no jump to a unit gives, so an unchanged x means the camera was left
    // alone.
    camera.SetPosition(D3DXVECTOR3(1, 2, 3));
    SetOption("nonavmove", 1);
    StepFrom("B1R1", "ranknext");
    EXPECT_EQ(camera.GetPosition()->x, 1.0f);
    SetOption("nonavmove", 0);
    // The same step as before, so the option alone makes the difference.
    StepFrom("B1R1", "ranknext");
    EXPECT_NE(camera.GetPosition()->x, 1.0f);
}

TEST_F(SelectionCameraTest, OverlappingPicksGoByDistanceThenRosterOrder) {
    struct Case {
        std::map<std::string, int32_t> hits;
        const char* picked;
    };
    // The first two rows swap the distances, so roster order cannot explain both results. In the
    // third the distances tie at 20 and B1R3, earlier in the roster, wins. In the fourth the enemy
    // at 5 beats an own unit at 20, so the side gives no preference.
    const Case cases[] = {
        {{{"B1R3", 30}, {"B2R1", 20}}, "B2R1"},
        {{{"B1R3", 20}, {"B2R1", 30}}, "B1R3"},
        {{{"B2R1", 20}, {"B1R3", 20}}, "B1R3"},
        {{{"E1", 5}, {"B1R3", 20}}, "E1"},
    };
    for (const Case& c : cases) {
        // Starting from a unit that no row hits, the pick itself must change the selection.
        TheUnitList.SelectUnit(*Named("DIV"));
        Hits(c.hits);
        EXPECT_TRUE(TheUnitList.PickUnitAtScreen(10, 10));
        EXPECT_EQ(Current()->m_idName, c.picked);
    }
    Named("B1R3")->m_drawnMark = 0;
    Hits({{"B1R3", 1}});
    // Must follow Hits, which has just marked the whole roster as drawn.
    Named("B1R3")->m_drawnMark = 0;
    EXPECT_FALSE(TheUnitList.PickUnitAtScreen(10, 10)) << "not drawn in the last frame";
    // Plain picks change the selection without queuing any command.
    EXPECT_TRUE(Queued().empty());
}

TEST_F(SelectionCameraTest, AUnitHoldingAFortOpensTheFortScreen) {
    Named("B1R3")->m_flags |= kWorkHoldingFort;
    Hits({{"B1R3", 1}});
    TheUnitList.PickUnitAtScreen(10, 10);
    // An assertion that ends the test, since the next line takes the front of the queue.
    ASSERT_EQ(Queued(), (std::vector<std::string>{"loadlayout"}));
    const GameCommand& layout = *App.commandQueue.Records().front();
    EXPECT_EQ(CommandTextOf(layout.text), "fortscreen");
    EXPECT_EQ(CommandTextOf(layout.text2), "-1");
}

TEST_F(SelectionCameraTest, AWaitingTargetTakesThePickedIdAndGroundDropsIt) {
    GameCommand target = Cmd("targetsel");
    // The waiting command names the unit that will act; the pick later fills in only arg, the unit
    // clicked.
    target.unitId = Named("B1R1")->m_id;
    TheUnitList.StartPickCommand(target);
    EXPECT_EQ(App.cursorKind, 4);
    Hits({{"E1", 3}});
    EXPECT_TRUE(TheUnitList.PickUnitAtScreen(10, 10));
    EXPECT_EQ(Current(), Named("B1R1")) << "the selection stays";
    ASSERT_EQ(Queued(), (std::vector<std::string>{"targetsel"}));
    EXPECT_EQ(App.commandQueue.Records().front()->arg, Enemy()->m_id);
    EXPECT_EQ(App.commandQueue.Records().front()->unitId, Named("B1R1")->m_id);
    EXPECT_EQ(TheUnitList.pendingPick, nullptr);
    EXPECT_EQ(App.cursorKind, 2);

    TheUnitList.StartPickCommand(Cmd("guardsel"));
    EXPECT_EQ(App.cursorKind, 5);
    // With no units listed every click misses.
    Hits({});
    EXPECT_FALSE(TheUnitList.PickUnitAtScreen(10, 10));
    // The one record is still the targetsel from above, so the dropped pick has queued nothing.
    EXPECT_EQ(App.commandQueue.Records().size(), 1u);
    EXPECT_EQ(TheUnitList.pendingPick, nullptr);

    TheUnitList.StartPickCommand(Cmd("joinbrigsel"));
    EXPECT_EQ(App.cursorKind, 6);
    // The pose does not matter here; a ground click of any kind ends the wait and gives back the
    // normal cursor.
    TheUnitList.OrderMoveToPoint(FixedPose{}, 0, false);
    EXPECT_EQ(TheUnitList.pendingPick, nullptr) << "a ground click drops it";
    EXPECT_EQ(App.cursorKind, 2);
}

// The "target" and "guard" orders wait for a click on a unit and the pick
// comes back to the regiment as its selection order.
TEST_F(SelectionCameraTest, TargetAndGuardOrdersTakeTheUnitClicked) {
    CUnit& own = *Named("B1R1");
    struct Case {
        const char* order;
        const char* clicked;
        const char* queued;
        int32_t cursor;
        std::function<bool()> done;
    };
    // The checks capture the regiment by reference and run only after the picked order has been
    // executed, so they see its final state.
    const Case cases[] = {
        {"target", "E1", "targetsel", 4, [&] { return own.m_targetUnitId == Enemy()->m_id; }},
        {"guard", "B1R3", "guardsel", 5,
         [&] { return own.m_followUnit == Named("B1R3") && own.m_guardMode == 1; }},
    };
    for (const Case& c : cases) {
        GameCommand order = Cmd(c.order);
        order.unitId = own.m_id;
        // The first run only starts the wait for a click. The effect on the regiment comes from
        // the second run, with the command that the pick has queued.
        ASSERT_TRUE(own.ExecuteCommand(order)) << c.order;
        ASSERT_NE(TheUnitList.pendingPick, nullptr) << c.order;
        EXPECT_EQ(App.cursorKind, c.cursor) << c.order;
        Hits({{c.clicked, 3}});
        EXPECT_TRUE(TheUnitList.PickUnitAtScreen(10, 10)) << c.order;
        // The queue is not emptied between the rows, so the newest record is the one to look at.
        ASSERT_EQ(Queued().back(), c.queued);
        // A copy, so that executing it does not depend on the record staying in the queue.
        GameCommand picked = *App.commandQueue.Records().back();
        EXPECT_EQ(picked.arg, Named(c.clicked)->m_id) << c.order;
        EXPECT_EQ(picked.unitId, own.m_id) << c.order;
        ASSERT_TRUE(own.ExecuteCommand(picked)) << c.order;
        EXPECT_TRUE(c.done()) << c.order;
    }
}

// On the campaign map a click picks among the campaign's armies only, drawn
// or not; entries naming no unit are passed over.
TEST_F(SelectionCameraTest, TheCampaignMapPicksItsArmies) {
    SbcCampaign campaign("War");
    campaign.armies.resize(3);
    // An entry that names no unit; the pick has to pass over it and go on to the next.
    campaign.armies[0].unitIndex = -1;
    campaign.armies[1].unitIndex = Named("DIV")->m_id;
    campaign.armies[2].unitIndex = Named("E1")->m_id;
    RunningSbcCampaign = &campaign;
    IsCampaignMap = 1;
    // The regiment is nearest at 1 but is no army. Of the two armies DIV at 5 beats E1 at 9.
    Hits({{"B1R1", 1}, {"E1", 9}, {"DIV", 5}});
    // Undoes the marks set by Hits, to show that the campaign map does not ask whether an army was
    // drawn.
    for (CUnit* unit : TheUnitList.roster)
        unit->m_drawnMark = 0;
    TheUnitList.SelectUnit(*Named("B1R1"));
    const bool picked = TheUnitList.PickUnitAtScreen(10, 10);
    const CUnit* current = Current();
    // Hits marks the roster as drawn again, so the regiment is refused for not being an army, not
    // for being undrawn.
    Hits({{"B1R1", 1}});
    const bool pickedRegiment = TheUnitList.PickUnitAtScreen(10, 10);
    // Results are gathered first and the globals reset before the checks, because the campaign is
    // a local object and no global may point to it after the test.
    IsCampaignMap = 0;
    RunningSbcCampaign = nullptr;
    EXPECT_TRUE(picked);
    EXPECT_EQ(current, Named("DIV")) << "the nearer army; the regiment is no army";
    EXPECT_FALSE(pickedRegiment);
}

TEST_F(SelectionCameraTest, GroundClickFlagsAndTheMenuThatFollows) {
    struct Case {
        const char* unit;
        uint32_t flags;
        bool waypoint;
        int32_t hideMenus;
        uint32_t sent;
        std::vector<std::string> queued;
    };
    // In these rows 0xC is always in the flags sent, 0x20 passes through, and 0x1 is dropped. 0x2
    // is sent only where 0x1 was not given: 0x0 becomes 0xE, while 0x21 becomes 0x2C and 0x3
    // becomes 0xC. The last two rows send the same order as the second, but hidden menus or a
    // waypoint keep the menu from following.
    const Case cases[] = {
        {"DIV", 0x3, false, 0, 0xC, {"loadmenu"}},
        {"B1R1", 0x0, false, 0, 0xE, {"loadmenu"}},
        {"B1R1", 0x21, false, 0, 0x2C, {"loadmenu"}},
        {"B1R1", 0x0, false, 1, 0xE, {}},
        {"B1R1", 0x0, true, 0, 0xE, {}},
    };
    const FixedPose pose{FixedVec2::FromInts(1234, 5678), FixedVec2::FromInts(1, 0)};
    for (const Case& c : cases) {
        TheUnitList.SelectUnit(*Named(c.unit));
        SetOption("hidemenus", c.hideMenus);
        EXPECT_TRUE(TheUnitList.OrderMoveToPoint(pose, c.flags, c.waypoint));
        ASSERT_EQ(screen.offered.size(), 1u) << c.unit;
        const GameCommand& sent = screen.offered.front();
        EXPECT_EQ(CommandName(sent.code), c.waypoint ? "addwaypoint" : "movedir");
        EXPECT_EQ(sent.flags, c.sent) << c.unit << " " << c.flags;
        EXPECT_EQ(sent.unitId, Named(c.unit)->m_id);
        EXPECT_EQ(FixedVec2{sent.point}, pose.position);
        EXPECT_EQ(FixedVec2{sent.point2}, pose.facing);
        EXPECT_EQ(Queued(), c.queued) << c.unit << " " << c.flags;
        if (!c.queued.empty()) {
            // A menu after a ground click carries 0, unlike the 1 that a click on an idle unit
            // gives.
            EXPECT_EQ(App.commandQueue.Records().front()->arg, 0);
        }
        // Both the offered orders and the queue are emptied, since each row expects to find only
        // its own.
        screen.offered.clear();
        App.commandQueue.RunCommandQueue(false, true, 0);
    }
    // An enemy can be the current unit but takes no orders, so nothing is offered to the screen.
    TheUnitList.SelectUnit(*Enemy());
    EXPECT_FALSE(TheUnitList.OrderMoveToPoint(pose, 0, false));
    EXPECT_TRUE(screen.offered.empty());
}

TEST_F(SelectionCameraTest, ClickOnTheCurrentUnitAsksForItsMenu) {
    // The test selects nothing first and relies on B1R1 being the current unit from the fixture.
    Hits({{"B1R1", 1}});
    // Without the last argument the hit is only reported; with it the menu is queued as well.
    EXPECT_TRUE(TheUnitList.HitTestCurrentUnit(0, 0, false));
    EXPECT_TRUE(Queued().empty());
    EXPECT_TRUE(TheUnitList.HitTestCurrentUnit(0, 0, true));
    ASSERT_EQ(Queued(), (std::vector<std::string>{"loadmenu"}));
    EXPECT_EQ(App.commandQueue.Records().front()->arg, 1) << "idle";
    // The click still lands on B1R1, but that is no longer the current unit, so it counts as a
    // miss and the queue stays at one.
    TheUnitList.SelectUnit(*Named("B2R1"));
    EXPECT_FALSE(TheUnitList.HitTestCurrentUnit(0, 0, true));
    EXPECT_EQ(Queued().size(), 1u);
}

TEST_F(SelectionCameraTest, JumpLooksBackAtTheUnitFromFortyYardsAhead) {
    struct Case {
        int32_t fx, fy;
        float yaw;
    };
    // The camera stands 80 map units ahead, which is forty yards at two units to the yard. A unit
    // at (2000, 2000) facing (1, 0) puts it at x 2080 and z 2000 with a yaw of 90. Map y becomes
    // the camera's z, and facing (0, 1) gives 360 rather than 0.
    const Case cases[] = {{0, 1, 360.0f}, {0, -1, 180.0f}, {1, 0, 90.0f}, {-1, 0, 270.0f}};
    CUnit& unit = *Named("B1R1");
    for (const Case& c : cases) {
        Place(unit, FixedVec2::FromInts(2000, 2000), FixedVec2::FromInts(c.fx, c.fy));
        TheUnitList.CameraToUnit(1);
        const D3DXVECTOR3 at = *camera.GetPosition();
        EXPECT_FLOAT_EQ(at.x, 2000.0f + 80.0f * static_cast<float>(c.fx)) << c.fx << "," << c.fy;
        EXPECT_FLOAT_EQ(at.z, 2000.0f + 80.0f * static_cast<float>(c.fy)) << c.fx << "," << c.fy;
        EXPECT_FLOAT_EQ(at.y, 500.0f);
        EXPECT_NEAR(camera.rotation.y, c.yaw, 0.05f) << c.fx << "," << c.fy;
        EXPECT_FLOAT_EQ(camera.rotation.x, 359.0f);
        EXPECT_FLOAT_EQ(camera.rotation.z, 0.0f);
    }
}

TEST_F(SelectionCameraTest, JumpToOwnUnitSelectsItAndAnUnseenEnemyLeavesTheCamera) {
    // Argument 0 goes to the player's own unit and selects it; argument 1, used below, goes to the
    // current unit.
    TheUnitList.CameraToUnit(0);
    EXPECT_EQ(Current(), Named("DIV"));
    camera.SetPosition(D3DXVECTOR3(1, 2, 3));
    TheUnitList.SelectUnit(*Enemy());
    // The enemy stays selected throughout, so only the seen flag decides whether the camera may go
    // there and show where it is.
    Enemy()->m_seen = false;
    TheUnitList.CameraToUnit(1);
    EXPECT_EQ(camera.GetPosition()->x, 1.0f);
    Enemy()->m_seen = true;
    TheUnitList.CameraToUnit(1);
    EXPECT_NE(camera.GetPosition()->x, 1.0f);
}

TEST_F(SelectionCameraTest, OpeningViewLooksAcrossTheMap) {
    TheUnitList.SetStartCamera();
    const D3DXVECTOR3 at = *camera.GetPosition();
    EXPECT_EQ(at, D3DXVECTOR3(20.0f, 17000.0f, 4000.0f));
    EXPECT_EQ(camera.rotation, D3DXVECTOR3(330.0f, 270.0f, 0.0f));
}

TEST_F(SelectionCameraTest, FollowModesMoveOrTurnAndAnEnemyEndsFollowing) {
    CUnit& unit = *Named("B1R1");
    // Facing along y, so the two units by which the camera leads the figure show up as z 2002.
    Place(unit, FixedVec2::FromInts(2000, 2000), FixedVec2::FromInts(0, 1));
    camera.SetPosition(D3DXVECTOR3(0, 900, 0));
    camera.SetRotation(D3DXVECTOR3(30, 40, 0));
    // Mode 2 carries the camera along over the ground but leaves its height of 900 and its
    // rotation as they were.
    TheUnitList.UpdateFollowCamera(2);
    EXPECT_EQ(*camera.GetPosition(), D3DXVECTOR3(2000.0f, 900.0f, 2002.0f));
    EXPECT_EQ(camera.rotation, D3DXVECTOR3(30, 40, 0));
    // Mode 1 takes over the whole view: height 200, level pitch and the yaw of the unit's facing.
    TheUnitList.UpdateFollowCamera(1);
    EXPECT_EQ(*camera.GetPosition(), D3DXVECTOR3(2000.0f, 200.0f, 2002.0f));
    EXPECT_NEAR(camera.rotation.y, 360.0f, 0.05f);
    EXPECT_EQ(camera.rotation.x, 0.0f);

    // The following state is held twice, in the app and in the variable store, and both must be
    // cleared when following ends.
    App.followUnit = 1;
    store.SetNumber("#followmode", 1);
    TheUnitList.SelectUnit(*Enemy());
    TheUnitList.UpdateFollowCamera(1);
    EXPECT_EQ(App.followUnit, 0);
    EXPECT_EQ(store.GetNumber("#followmode"), 0);
    // Following ends without moving the camera to the enemy first.
    EXPECT_EQ(camera.GetPosition()->x, 2000.0f);
}

TEST_F(SelectionCameraTest, DrivingKeysWinInTheirOrder) {
    SetOption("hitsmove", 10);
    CUnit& own = *Named("DIV");
    struct Case {
        std::vector<BYTE> keys;
        const char* sent;
    };
    // Keys in a row are held together and the first one listed wins, so the rows read downwards
    // give the order of precedence. With no key held nothing is sent and the call returns false.
    const Case cases[] = {
        {{'W', 'S', 'A'}, "movedir"},
        {{'S', 'A', 'D'}, "wheeldir"},
        {{'A', 'D', ' '}, "wheelleft"},
        {{'D', ' '}, "wheelright"},
        {{' ', VK_LSHIFT}, "stop"},
        {{VK_LSHIFT}, "run"},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        for (BYTE key : c.keys)
            Press(key);
        EXPECT_EQ(TheUnitList.DriveSelectedUnit(36), c.sent != nullptr);
        for (BYTE key : c.keys)
            plat::TrackKey(key, false, true);
        if (!c.sent) {
            EXPECT_TRUE(screen.offered.empty());
            continue;
        }
        // However many keys are held, a call offers a single order.
        ASSERT_EQ(screen.offered.size(), 1u) << c.sent;
        const GameCommand& sent = screen.offered.front();
        EXPECT_EQ(CommandName(sent.code), c.sent);
        EXPECT_EQ(sent.unitId, own.m_id);
        EXPECT_EQ(sent.flags, 0xEu);
        screen.offered.clear();
    }
    // Each order runs on the unit: the points follow where it stands now.
    const FixedPose now{own.Location(), own.Facing()};
    Press('W');
    TheUnitList.DriveSelectedUnit(36);
    // Ten from the option at two units to the yard puts the point 20 units ahead.
    EXPECT_EQ(FixedVec2{screen.offered.front().point},
              FixedPose::PointAhead(now, FixedPos::FromInt(20)));
    EXPECT_EQ(FixedVec2{screen.offered.front().point2}, now.facing);
    plat::TrackKey('W', false, true);
    const FixedVec2 facing = own.Facing();
    Press('S');
    TheUnitList.DriveSelectedUnit(36);
    // S turns the unit about, so the new facing is the old one negated. The order for W is still
    // in the list, hence the last entry.
    EXPECT_EQ(FixedVec2{screen.offered.back().point2}, -facing);
}

TEST_F(SelectionCameraTest, SelectionDebugLineDescribesTheCurrentUnit) {
    CUnit& unit = *Named("B1R1");
    Place(unit, FixedVec2::FromInts(2000, 2500), FixedVec2::FromInts(0, 1));
    unit.m_state = 3;
    std::string line;
    TheUnitList.FormatSelectionDebug(line);
    // The first group is x, height, y, so the map's 2500 comes third. Morale and fatigue are read
    // from the unit, so the line does not depend on the values in the tables.
    EXPECT_EQ(line, "SEL(2000.00,0.00,2500.00) DIR(0.00,1.00) M/F(" +
                        std::to_string(unit.AttributeValue(kAttrMorale)) + "," +
                        std::to_string(unit.AttributeValue(kAttrFatigue)) + ") S(3)");
    // With no unit selected the line is emptied, not left with the text of the call before.
    TheUnitList.currentUnitId = -1;
    TheUnitList.FormatSelectionDebug(line);
    EXPECT_TRUE(line.empty());
}

} // namespace
