// Unit orders: which orders a unit takes, and the effect of each order code
// on a fixture regiment (state, destination, flags, way points, formation).
#include "game/units/CUnitBrig.h"
#include "game/units/FormationTable.h"
#include "game/units/UnitTypes.h"
#include "tests/game/units/OrdersFixture.h"

#include <functional>

namespace unittest {
namespace {

// Gives orders to one 60 man regiment and checks which it takes and what each leaves in its state,
// destination, flags, way points and formation. An order first passes AcceptsCommand, which looks
// at morale, state and hiding, and ExecuteCommand then acts on its code. False means refused or
// not a unit order, while an order that is taken but has nothing to do still returns true. SetUp
// leaves the regiment in state 1 with ammunition, facing up the y axis, and an enemy 400 map
// units, or 200 yards, ahead.
class UnitOrdersTest : public OrdersFixture {
protected:
    void SetUp() override {
        OrdersFixture::SetUp();
        unit = Regiment(1, 1, 60, 2000, 2000);
        enemy = Regiment(2, 1, 60, 2000, 2400);
        unit->m_ammo = 100;
        unit->ChangeState(1, 1);
    }
    // Ids are looked up by name, so the tests do not depend on the order of the drill table.
    static int FormationId(const char* name) { return App.drills->IdByName(name); }

    CUnit* unit = nullptr;
    CUnit* enemy = nullptr;
};

TEST_F(UnitOrdersTest, AcceptanceFollowsMoraleChargeStandingOrdersAndHiding) {
    // The last three fields have defaults, so a row names them only when it needs a charge target,
    // a hidden unit or empty ammunition. minMorale makes the order a standing one: at level 3 a
    // value of 2 is taken and 3 is refused, so the level must be above it. A value of 0 sets no
    // such condition, as a routed unit at level 0 still takes route.
    struct Case {
        const char* what;
        int level;
        int state;
        int32_t code;
        int32_t minMorale;
        bool taken;
        bool charging = false;
        bool hidden = false;
        int ammo = 100;
    };
    const Case cases[] = {
        {"routed takes route", 0, 1, order::kRoute, 0, true},
        {"routed refuses retreat", 0, 1, order::kRetreat, 0, false},
        {"routed refuses stop", 0, 1, order::kStop, 0, false},
        {"broken takes retreat", 1, 1, order::kRetreat, 0, true},
        {"broken refuses route", 1, 1, order::kRoute, 0, false},
        {"broken refuses moveto", 1, 1, order::kMoveTo, 0, false},
        {"a charge refuses stop", 3, 6, order::kStop, 0, false, true},
        {"a charge takes retreat", 3, 6, order::kRetreat, 0, true, true},
        {"a charge with nobody to reach", 3, 6, order::kStop, 0, true},
        {"standing order below morale", 3, 1, order::kFire, 2, true},
        {"standing order at morale", 3, 1, order::kFire, 3, false},
        {"standing order without ammunition", 3, 1, order::kFire, 2, false, false, false, 0},
        {"standing order while deployed", 3, 4, order::kFire, 2, false},
        {"retreating refuses orders", 3, 10, order::kStop, 0, false},
        {"firing takes orders", 3, 4, order::kStop, 0, true},
        {"hidden takes showunit", 3, 1, order::kShowUnit, 0, true, false, true},
        {"hidden takes altstart", 3, 1, order::kAltStart, 0, true, false, true},
        {"hidden takes altform", 3, 1, order::kAltForm, 0, true, false, true},
        {"hidden refuses moveto", 3, 1, order::kMoveTo, 0, false, false, true},
    };
    for (const Case& c : cases) {
        // Every input is set anew for each row, so no row depends on the one before it.
        SetMorale(*unit, c.level);
        unit->m_state = static_cast<uint8_t>(c.state);
        // State 6 alone does not make a charge binding. Without a melee target the unit takes a
        // stop that it would refuse with one.
        unit->m_meleeTarget = c.charging ? enemy : nullptr;
        unit->m_hidden = c.hidden;
        unit->m_ammo = c.ammo;
        unit->m_haltRange = FixedPos::FromInt(5);
        GameCommand command = Order(*unit, c.code);
        // aux2 carries the lowest morale of a standing order.
        command.aux2 = c.minMorale;
        EXPECT_EQ(unit->AcceptsCommand(command), c.taken) << c.what;
        // Acceptance has a side effect: an order that is taken clears the halt range, and a
        // refused one must leave the 5 as it was.
        EXPECT_EQ(unit->m_haltRange == FixedPos{}, c.taken) << c.what << ": halt range";
    }
    unit->m_hidden = false;
    SetMorale(*unit, 3);
    unit->m_state = 1;
    // Set only after the table, since nothing in the loop clears this flag and every later row
    // would be refused.
    unit->m_unitFlags |= kUnitEliminated;
    EXPECT_FALSE(unit->AcceptsCommand(Order(*unit, order::kStop))) << "eliminated";
}

TEST_F(UnitOrdersTest, CommandersTakeEveryOrderAndRefusedOrdersChangeNothing) {
    // This commander is built bare, with no morale given to it. The morale rules that hold back a
    // regiment must not stop it, but hiding still does.
    CUnitBrig commander;
    EXPECT_TRUE(commander.AcceptsCommand(Order(commander, order::kMoveTo))) << "no morale at all";
    commander.m_hidden = true;
    EXPECT_FALSE(commander.AcceptsCommand(Order(commander, order::kMoveTo)));

    SetMorale(*unit, 0);
    const FixedPose before = unit->m_destination;
    // The refusal must come before anything is written, so both the destination and the state are
    // compared with their old values.
    EXPECT_FALSE(MoveTo(*unit, FixedVec2::FromInts(3000, 3000)));
    EXPECT_EQ(unit->m_destination, before);
    EXPECT_EQ(unit->m_state, 1);
}

TEST_F(UnitOrdersTest, CodesThatAreNoUnitOrdersAreNotHandled) {
    // The unit is in state 1 and able to take orders, so the false comes from the code itself and
    // not from a refusal.
    for (const int32_t code : {-1, 15, 18, 19, 263, 1000})
        EXPECT_FALSE(Run(*unit, code)) << code;
}

TEST_F(UnitOrdersTest, EachSimpleOrderHasItsEffect) {
    // before brings the unit into the state a row needs and after tests the one effect that
    // matters. The row also requires the order to be handled, even where nothing should change,
    // such as state 13 or a charge while in melee.
    struct Case {
        const char* what;
        int32_t code;
        int32_t arg;
        uint32_t flags;
        std::function<void(CUnit&)> before;
        std::function<bool(const CUnit&)> after;
    };
    const auto none = [](CUnit&) {};
    // State 5 is running. A plain run keeps it, while a run with the toggle flag turns it into 0,
    // a walk.
    const auto running = [](CUnit& u) { u.m_state = 5; };
    const Case cases[] = {
        {"run", order::kRun, 0, 0, none, [](const CUnit& u) { return u.m_state == 5; }},
        {"run again", order::kRun, 0, 0, running, [](const CUnit& u) { return u.m_state == 5; }},
        {"run toggled", order::kRun, 0, order::kFlagToggle, running,
         [](const CUnit& u) { return u.m_state == 0; }},
        {"walk", order::kWalk, 0, 0, running, [](const CUnit& u) { return u.m_state == 0; }},
        {"fire in line", order::kFire, 0, 0,
         [](CUnit& u) { u.m_waypoints = {FixedVec2::FromInts(1, 1)}; },
         [](const CUnit& u) { return u.m_state == 4 && u.m_waypoints.empty(); }},
        {"state 4", order::kState, 4, 0, none, [](const CUnit& u) { return u.m_state == 4; }},
        {"state 13", order::kState, 13, 0, none, [](const CUnit& u) { return u.m_state == 1; }},
        {"state -1", order::kState, -1, 0, none, [](const CUnit& u) { return u.m_state == 1; }},
        {"volleyon", order::kVolleyOn, 0, 0, none,
         [](const CUnit& u) { return (u.m_flags & kWorkVolley) != 0; }},
        {"volleyon toggled", order::kVolleyOn, 0, order::kFlagToggle,
         [](CUnit& u) { u.m_flags |= kWorkVolley; },
         [](const CUnit& u) { return (u.m_flags & kWorkVolley) == 0; }},
        {"volleyoff", order::kVolleyOff, 0, 0, [](CUnit& u) { u.m_flags |= kWorkVolley; },
         [](const CUnit& u) { return (u.m_flags & kWorkVolley) == 0; }},
        {"attackmarch", order::kAttackMarch, 0, 0, none,
         [](const CUnit& u) { return (u.m_flags & kWorkOffMarch) != 0; }},
        {"lockunit", order::kLockUnit, 0, 0, none,
         [](const CUnit& u) { return (u.m_flags & kWorkLocked) != 0; }},
        {"unlockunit", order::kUnlockUnit, 0, 0, [](CUnit& u) { u.m_flags |= kWorkLocked; },
         [](const CUnit& u) { return (u.m_flags & kWorkLocked) == 0; }},
        {"tcommon", order::kTakeCommandOn, 0, 0, none,
         [](const CUnit& u) { return u.m_takeCommand; }},
        {"tcommoff", order::kTakeCommandOff, 0, 0, [](CUnit& u) { u.m_takeCommand = true; },
         [](const CUnit& u) { return !u.m_takeCommand; }},
        {"takecommand", order::kTakeCommand, 0, 0, none,
         [](const CUnit& u) { return u.m_takeCommand; }},
        {"addpoints", order::kAddPoints, 7, 0, none,
         [](const CUnit& u) { return u.m_points == 7.0f; }},
        {"clearwaypoints", order::kClearWaypoints, 0, 0,
         [](CUnit& u) {
             // Both the way points and the route bits are set here, because the order must drop
             // the two together; a bit left behind would speak of a route that is gone.
             u.m_waypoints = {FixedVec2::FromInts(1, 1)};
             u.m_flags |= kWorkRouteBits;
         },
         [](const CUnit& u) { return u.m_waypoints.empty() && !(u.m_flags & kWorkRouteBits); }},
        {"follownone", order::kFollowNone, 0, 0,
         [](CUnit& u) {
             // The unit is made to follow itself only because the row needs some link that is not
             // null.
             u.m_followUnit = &u;
             u.m_guardMode = 1;
         },
         [](const CUnit& u) { return !u.m_followUnit && u.m_guardMode == 0; }},
        {"charge while in melee", order::kCharge, 0, 0, [](CUnit& u) { u.m_state = 7; },
         [](const CUnit& u) { return u.m_state == 7; }},
    };
    for (const Case& c : cases) {
        // The same unit serves every row. This puts its state back to 1, and before then sets what
        // the row depends on. Rows that use none take the unit as the rows above left it, so a new
        // row that needs a clean flag or field should set it in before.
        unit->ChangeState(1, 1);
        c.before(*unit);
        EXPECT_TRUE(Run(*unit, c.code, c.arg, c.flags)) << c.what;
        EXPECT_TRUE(c.after(*unit)) << c.what;
    }
}

// The same order flips the state each time: 1 becomes 5, then 5 becomes 0. It ends in a walk, not
// in the state 1 it began with.
TEST_F(UnitOrdersTest, RunTwiceWithTheToggleReturnsToAWalk) {
    EXPECT_TRUE(Run(*unit, order::kRun, 0, order::kFlagToggle));
    EXPECT_EQ(unit->m_state, 5);
    EXPECT_TRUE(Run(*unit, order::kRun, 0, order::kFlagToggle));
    EXPECT_EQ(unit->m_state, 0);
}

TEST_F(UnitOrdersTest, FormChangesTheFormationUnlessUnknownOrInMelee) {
    const int line = FormationId("Line");
    const int column = FormationId("Column");
    ASSERT_EQ(unit->m_formation->id, line);
    // The flag is set by hand to show that a change of formation clears it, as the figures have
    // yet to take their new places.
    unit->m_flags |= kWorkFormed;
    EXPECT_TRUE(Run(*unit, order::kForm, column, order::kFlagUncrowded));
    EXPECT_EQ(unit->m_formation->id, column);
    EXPECT_EQ(unit->m_state, 0);
    EXPECT_FALSE(unit->m_flags & kWorkFormed);
    EXPECT_TRUE(unit->m_flags & kWorkUncrowded);

    // The change above left the unit in state 0. Back in state 1, the check after the unknown id
    // shows that no re-forming has started.
    unit->ChangeState(1, 1);
    EXPECT_TRUE(Run(*unit, order::kForm, 999)) << "an unknown id is handled";
    EXPECT_EQ(unit->m_formation->id, column);
    EXPECT_EQ(unit->m_state, 1);

    // In melee the order is handled but ignored, so the formation stays Column although Line is a
    // valid id.
    unit->m_state = 7;
    EXPECT_TRUE(Run(*unit, order::kForm, line));
    EXPECT_EQ(unit->m_formation->id, column) << "no change in melee";

    unit->m_state = 1;
    // The order came without kFlagUncrowded, so the flag left by the first change must go.
    EXPECT_TRUE(Run(*unit, order::kForm, line));
    EXPECT_FALSE(unit->m_flags & kWorkUncrowded);
    // Line is a firing formation, so with kFlagKeepFiringForm the change to Column is dropped and
    // the order still counts as handled.
    EXPECT_TRUE(Run(*unit, order::kForm, column, order::kFlagKeepFiringForm));
    EXPECT_EQ(unit->m_formation->id, line) << "a firing formation is kept";
}

// The argument is an index into the formation list of the unit's class, not a formation id as for
// kForm. Index 1 is Column here.
TEST_F(UnitOrdersTest, FormTypeTakesTheClassListAndIgnoresIndicesOutsideIt) {
    EXPECT_TRUE(Run(*unit, order::kFormType, 1));
    EXPECT_EQ(unit->m_formation->id, FormationId("Column"));
    // Indices on both sides of the list are tried. Each must be rejected before the list is read,
    // and must leave the formation and state 1 alone.
    for (const int index : {-1, 10, 99, 100000}) {
        unit->ChangeState(1, 1);
        EXPECT_TRUE(Run(*unit, order::kFormType, index)) << index;
        EXPECT_EQ(unit->m_formation->id, FormationId("Column")) << index;
        EXPECT_EQ(unit->m_state, 1) << index;
    }
}

TEST_F(UnitOrdersTest, MoveToSetsOutButNotToItsOwnPlaceNorForAHumansUnitUnlessForced) {
    const FixedVec2 here = unit->Location();
    const FixedPose before = unit->m_destination;
    // The goal is where the unit already stands, so the order is handled but the destination stays
    // untouched and the unit does not set out.
    EXPECT_TRUE(MoveTo(*unit, here));
    EXPECT_EQ(unit->m_destination, before);
    EXPECT_EQ(unit->m_state, 1);

    // With m_takeCommand set, a plain move is swallowed: it returns true and changes nothing. Only
    // kFlagForced gets through.
    unit->m_takeCommand = true;
    const FixedVec2 there = FixedVec2::FromInts(3000, 2000);
    EXPECT_TRUE(MoveTo(*unit, there));
    EXPECT_EQ(unit->m_destination, before) << "a human commands it";
    EXPECT_TRUE(MoveTo(*unit, there, order::kFlagForced));
    EXPECT_EQ(unit->m_destination.position, there);
    EXPECT_EQ(unit->m_state, 0);
    // The way from (2000, 2000) to (3000, 2000) runs along x, so the facing is (1, 0). Only x is
    // compared with a tolerance.
    EXPECT_TRUE(Near(unit->m_destination.facing.x, 1.0)) << "facing the way it goes";
    EXPECT_EQ(unit->m_destination.facing.y, FixedPos{});
}

TEST_F(UnitOrdersTest, MoveOrdersKeepTheHaltRangeAndMoveDirKeepsTheFacing) {
    GameCommand command = Order(*unit, order::kMoveDir);
    command.point = FixedVec2::FromInts(2000, 3000);
    // The way leads up the y axis, so a facing taken from the movement would be (0, 1). The order
    // brings its own facing, which must win.
    command.point2 = FixedVec2::FromInts(-1, 0);
    command.amount = FixedPos::FromInt(40);
    EXPECT_TRUE(unit->ExecuteCommand(command));
    EXPECT_EQ(unit->m_destination.position, FixedVec2::FromInts(2000, 3000));
    EXPECT_EQ(unit->m_destination.facing, FixedVec2::FromInts(-1, 0));
    // Accepting an order clears the halt range, so the move must write the amount after that. It
    // is stored as given, with no change from yards to map units.
    EXPECT_EQ(unit->m_haltRange, FixedPos::FromInt(40));
}

// A way point added on the march does not go to the end of the list as given. The old goal becomes
// the way point and the new point becomes the destination, so the unit still passes (3000, 2000)
// on its way to (3000, 3000).
TEST_F(UnitOrdersTest, WayPointsGrowWhileMovingAndMovePathTakesTheSuperiorsRoute) {
    ASSERT_TRUE(MoveTo(*unit, FixedVec2::FromInts(3000, 2000)));
    GameCommand add = Order(*unit, order::kAddWaypoint);
    add.point = FixedVec2::FromInts(3000, 3000);
    EXPECT_TRUE(unit->ExecuteCommand(add));
    ASSERT_EQ(unit->m_waypoints.size(), 1u);
    EXPECT_EQ(unit->m_waypoints[0], FixedVec2::FromInts(3000, 2000));
    EXPECT_EQ(unit->m_destination.position, FixedVec2::FromInts(3000, 3000));

    CUnit superior;
    superior.m_waypoints = {FixedVec2::FromInts(2500, 2500), FixedVec2::FromInts(2600, 2600)};
    unit->m_superior = &superior;
    GameCommand path = Order(*unit, order::kMovePath);
    // The goal is also the last of the superior's way points. The whole list is taken over and
    // replaces the way point added above, and kWorkRouteRoad marks where the route came from.
    path.point = FixedVec2::FromInts(2600, 2600);
    path.point2 = FixedVec2::FromInts(0, 1);
    EXPECT_TRUE(unit->ExecuteCommand(path));
    EXPECT_EQ(unit->m_waypoints, superior.m_waypoints);
    EXPECT_TRUE(unit->m_flags & kWorkRouteRoad);
    // The superior lives on this test's stack while the unit belongs to the fixture, so the link
    // must be cut before the superior goes out of scope.
    unit->m_superior = nullptr;
}

TEST_F(UnitOrdersTest, TilePathsFollowNonForcedMovesOnlyWithoutWayPoints) {
    CHex grid;
    // A wall of another regiment of the side across the straight line.
    for (int y = 1000; y < 3000; y += grid.tileSize / 2) {
        HexTile* tile = grid.TileAt(FixedVec2::FromInts(2000, y));
        tile->marks[0] = kMarkSide1 | kMarkBody;
        // The id differs from the unit's own, since figures of the moving unit itself should not
        // count as a wall.
        tile->occupants[0] = 999;
    }
    // Both rounds start west of the wall with an old way point and head east through it. The plain
    // move drops the way point and plans nothing; the forced one plans round the wall, so its list
    // is filled and kWorkRouteTiles is set. The plain round goes first, before that flag has been
    // set.
    for (const uint32_t flags : {0u, order::kFlagForced}) {
        unit->ChangeState(1, 1);
        unit->m_men[0].pose.position = FixedVec2::FromInts(1000, 2000);
        unit->m_waypoints = {FixedVec2::FromInts(1, 1)};
        // The last round left the destination at (3000, 2000), the very goal ordered next.
        // Bringing it back to the unit makes the order a new move.
        unit->m_destination.position = unit->Location();
        EXPECT_TRUE(MoveTo(*unit, FixedVec2::FromInts(3000, 2000), flags));
        const bool forced = flags != 0;
        EXPECT_EQ(!unit->m_waypoints.empty(), forced) << flags;
        EXPECT_EQ((unit->m_flags & kWorkRouteTiles) != 0, forced) << flags;
    }
    // The same plain move as in the first round but with no way points, and now it is planned. The
    // goal is 100 units off the last one, so it is again a new destination.
    unit->m_waypoints.clear();
    unit->m_men[0].pose.position = FixedVec2::FromInts(1000, 2000);
    EXPECT_TRUE(MoveTo(*unit, FixedVec2::FromInts(3000, 2100)));
    EXPECT_FALSE(unit->m_waypoints.empty()) << "planned without way points";
    EXPECT_TRUE(unit->m_flags & kWorkRouteTiles);
}

TEST_F(UnitOrdersTest, HaltOfAReversedLeadTurnsTheWholeUnitAbout) {
    // The lead decides whether the unit turns about, but every figure is marked here because the
    // loop below checks that each one is turned and its mark cleared.
    for (ManRecord& man : unit->m_men)
        man.flags |= kManReversed;
    unit->m_waypoints = {FixedVec2::FromInts(1, 1)};
    unit->m_state = 9;
    EXPECT_TRUE(Run(*unit, order::kStop));
    EXPECT_EQ(unit->m_state, 0);
    // The unit faced (0, 1), so turning about gives (0, -1) for the destination and for the
    // figures. If only the flags were cleared, the figures would swing back to the old front.
    EXPECT_EQ(unit->m_destination.facing, FixedVec2::FromInts(0, -1));
    EXPECT_TRUE(unit->m_waypoints.empty());
    for (int i = 0; i < unit->m_figureCount; ++i) {
        const ManRecord& man = unit->m_men[static_cast<size_t>(i)];
        EXPECT_EQ(man.pose.facing, FixedVec2::FromInts(0, -1)) << i;
        EXPECT_FALSE(man.flags & kManReversed) << i;
    }
}

// The same unit in state 4 gets the same order twice. With an enemy in sight it counts as engaged
// and goes on; once the sightings are cleared it stops. Both calls return true, so only the state
// shows the difference.
TEST_F(UnitOrdersTest, StopUnlessEngagedLeavesAnEngagedUnitAlone) {
    unit->m_state = 4;
    Sight(*unit, *enemy, 400);
    EXPECT_TRUE(Run(*unit, order::kStopUnlessEngaged));
    EXPECT_EQ(unit->m_state, 4);
    unit->m_enemiesSeen.Clear();
    EXPECT_TRUE(Run(*unit, order::kStopUnlessEngaged));
    EXPECT_EQ(unit->m_state, 0);
}

// The facing is filled in three steps. A goal at (2000, 1000) gives the direction of travel, (0,
// -1), even though the lead faces (1, 0). A goal at the lead's own place has no direction, so the
// lead's facing is used. If that is empty too, north, (0, 1), is the last resort, so a move does
// not begin without a facing.
TEST_F(UnitOrdersTest, AnEmptyDestinationFacingFallsBackToTheLeadAndThenNorth) {
    ManRecord& lead = unit->m_men[0];
    const struct {
        FixedVec2 destination;
        FixedVec2 leadFacing;
        FixedVec2 expected;
    } cases[] = {
        {FixedVec2::FromInts(2000, 1000), FixedVec2::FromInts(1, 0), FixedVec2::FromInts(0, -1)},
        {lead.pose.position, FixedVec2::FromInts(1, 0), FixedVec2::FromInts(1, 0)},
        {lead.pose.position, FixedVec2{}, FixedVec2::FromInts(0, 1)},
    };
    for (const auto& c : cases) {
        lead.pose.facing = c.leadFacing;
        // The facing is emptied every time, as the one filled in by the round before would
        // otherwise stand in the way of the fallback.
        unit->m_destination = FixedPose{c.destination, {}};
        unit->BeginMove(0);
        EXPECT_TRUE(NearVec(unit->m_destination.facing, c.expected));
    }
}

// One point is read in two ways. For kEndDir it is a direction and is brought to length 1, so (0,
// -5) becomes (0, -1). For kPlayerDest it is a place and is stored as it is.
TEST_F(UnitOrdersTest, EndDirAndPlayerDestinationTakeTheCommandPoint) {
    GameCommand command = Order(*unit, order::kEndDir);
    command.point = FixedVec2::FromInts(0, -5);
    EXPECT_TRUE(unit->ExecuteCommand(command));
    EXPECT_TRUE(NearVec(unit->m_destination.facing, FixedVec2::FromInts(0, -1)));
    command.code = order::kPlayerDest;
    EXPECT_TRUE(unit->ExecuteCommand(command));
    EXPECT_EQ(unit->m_playerDestination, FixedVec2::FromInts(0, -5));
}

// The amount is in yards and the position in map units, so 50 moves the goal 100 units along the
// lead's facing, from y 2000 to 2100.
TEST_F(UnitOrdersTest, MoveForwardGoesTheAmountAheadOfTheLead) {
    GameCommand command = Order(*unit, order::kMoveFwd);
    command.amount = FixedPos::FromInt(50);
    EXPECT_TRUE(unit->ExecuteCommand(command));
    EXPECT_EQ(unit->m_destination.position, FixedVec2::FromInts(2000, 2100));
    EXPECT_EQ(unit->m_destination.facing, FixedVec2::FromInts(0, 1));

    unit->ChangeState(1, 1);
    unit->m_destination.position = unit->Location();
    // A million yards would run far off the map. The goal is held at least CameraMargin inside the
    // edge, and the order still counts as handled.
    command.amount = FixedPos::FromInt(1000000);
    command.arg = 1;
    EXPECT_TRUE(unit->ExecuteCommand(command)) << "a walk never crosses the map twice";
    EXPECT_LE(unit->m_destination.position.y, FixedPos::FromInt(MapSize - CameraMargin));
}

} // namespace
} // namespace unittest
