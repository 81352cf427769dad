// The orders that send a unit somewhere: to a point, along a road or the
// superior's route, by way points, straight ahead, or to the ammunition.
#include "game/app/shared/GameCommand.h"
#include "game/units/CUnit.h"
#include "game/units/UnitOrderCodes.h"
#include "game/units/UnitOrderTable.h"

namespace {

// Turns movement orders into a destination, a route or a list of way points on the unit. Most
// handlers that set a new destination first go through StartMove, which records the cover and halt
// range before SetDestination is called. PointOnly goes with a first argument of 0, and a pose
// that carries a facing goes with 1. An order counts as forced through its flag or, where this
// helper is used, also through an argument of 1.
bool Forced(const GameCommand& command) {
    return command.arg == 1 || (command.flags & order::kFlagForced);
}

FixedPose PointOnly(const GameCommand& command) {
    return FixedPose{command.point, {}};
}

FixedPose FullPose(const GameCommand& command) {
    return FixedPose{command.point, command.point2};
}

// The common start of the move orders.
void StartMove(CUnit& unit, const GameCommand& command) {
    NoteOrderCover(unit);
    TakeHaltRange(unit, command);
}

bool ForceMove(CUnit& unit, GameCommand& command) {
    StartMove(unit, command);
    unit.SetDestination(0, true, true, PointOnly(command));
    return true;
}

bool MoveTo(CUnit& unit, GameCommand& command) {
    StartMove(unit, command);
    unit.SetDestination(0, Forced(command), true, PointOnly(command));
    return true;
}

bool MoveDir(CUnit& unit, GameCommand& command) {
    StartMove(unit, command);
    unit.SetDestination(1, Forced(command), true, FullPose(command));
    return true;
}

bool MovePath(CUnit& unit, GameCommand& command) {
    StartMove(unit, command);
    unit.SetDestination(1, Forced(command), false, FullPose(command));
    // The superior's way points are copied after SetDestination, so they are the last thing
    // written to the list. With no superior, or one without a route, the unit keeps what
    // SetDestination left.
    if (unit.m_superior && !unit.m_superior->m_waypoints.empty()) {
        unit.m_waypoints = unit.m_superior->m_waypoints;
        unit.m_flags |= kWorkRouteRoad;
    }
    return true;
}

bool RoadMarch(CUnit& unit, GameCommand& command) {
    StartMove(unit, command);
    unit.SetDestination(0, Forced(command), false, PointOnly(command));
    // Only the flag counts here: an argument of 1 without it forces the destination but passes 0
    // to UpdatePath.
    unit.UpdatePath((command.flags & order::kFlagForced) ? 1 : 0);
    return true;
}

bool UseRoad(CUnit& unit, GameCommand& command) {
    unit.UpdatePath((command.flags & order::kFlagForced) ? 1 : 0);
    return true;
}

bool ForcePath(CUnit& unit, GameCommand& command) {
    unit.PlanRoadRoute((command.flags & order::kFlagForced) != 0);
    return true;
}

bool AddWaypoint(CUnit& unit, GameCommand& command) {
    // A standing unit has no march to extend, so the point becomes its destination.
    if (!unit.IsMoving(false)) {
        unit.SetDestination(0, Forced(command), false, PointOnly(command));
        return true;
    }
    const FixedVec2 point = command.point;
    // The old destination becomes the last way point and the new point the end of the march. Bound
    // for A, an order for B gives way points [A] and destination B; one for C then gives [A, B]
    // and C.
    unit.m_waypoints.push_back(unit.m_destination.position);
    unit.m_destination.position = point;
    return true;
}

bool ClearWaypoints(CUnit& unit, GameCommand&) {
    unit.DropRoute();
    return true;
}

bool MoveForward(CUnit& unit, GameCommand& command) {
    FixedPose target;
    unit.AdvancePoint(target.position, command.amount, command.arg != 0);
    // The unit keeps its present facing, since the order carries only a distance.
    target.facing = unit.Facing();
    unit.SetDestination(1, (command.flags & order::kFlagForced) != 0, false, target);
    return true;
}

bool PlayerDest(CUnit& unit, GameCommand& command) {
    const FixedVec2 point = command.point;
    unit.m_playerDestination = point;
    return true;
}

bool EndDir(CUnit& unit, GameCommand& command) {
    // The order's point holds a direction here, not a place, so it is normalized before being
    // stored; the destination's position is left alone.
    FixedVec2 facing = command.point;
    FixedVec2::Normalize(facing);
    unit.m_destination.facing = facing;
    return true;
}

bool Resupply(CUnit& unit, GameCommand& command) {
    unit.GoResupply((command.flags & order::kFlagForced) != 0);
    return true;
}

} // namespace

void AddMoveOrders(OrderHandler* table) {
    table[order::kForceMove] = ForceMove;
    table[order::kMoveTo] = MoveTo;
    table[order::kMoveDir] = MoveDir;
    table[order::kMovePath] = MovePath;
    table[order::kRoadMarch] = RoadMarch;
    table[order::kUseRoad] = UseRoad;
    table[order::kForcePath] = ForcePath;
    table[order::kAddWaypoint] = AddWaypoint;
    table[order::kClearWaypoints] = ClearWaypoints;
    table[order::kMoveFwd] = MoveForward;
    table[order::kMoveFormFwd] = MoveForward;
    table[order::kPlayerDest] = PlayerDest;
    table[order::kEndDir] = EndDir;
    table[order::kResupply] = Resupply;
}
