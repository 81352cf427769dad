// Callbacks of a unit's orders and movement: targets and followed units,
// orders built from their parts, wheels, and walks along searched paths.
#include "game/battle/AiUnitEntries.h"
#include "game/map/CHex.h"
#include "game/units/UnitList.h"
#include "game/units/UnitPlacement.h"

namespace {

// Lets the AI set and read a unit's targets and followed unit, give it orders, wheel it and send
// it along a path. Orders built from parts start as a fresh GameCommand and go through Run, so
// ExecuteCommand decides the answer. FollowPath and CheckPath share the unit's way points and
// tiles: the first lays a searched route and marks it with kWorkRouteTiles, the second drops the
// route once the way is no longer clear.
constexpr int kRunCode = 0;
constexpr int kStopCode = 5;
constexpr uint32_t kFlagSentOff = 0x20;

VuxUnit* SetTargetUnit(VuxUnit* u, VuxUnit* target) {
    CUnit* unit = UnitOf(u);
    if (!unit)
        return nullptr;
    // The target is kept as an id, with -1 for none, and TargetUnit looks it up again in
    // TheUnitList on each call.
    unit->m_targetUnitId = target ? UnitOf(target)->m_id : -1;
    // Clearing the target hands back the unit itself, so a null answer means only that `u` was
    // missing.
    return target ? target : u;
}
VuxUnit* TargetUnit(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    return unit ? HandleOf(TheUnitList.GetUnit(unit->m_targetUnitId)) : nullptr;
}
VuxUnit* FindSubordinateInState(VuxUnit* u) {
    CUnit* unit = UnitOf(u);
    return unit ? HandleOf(unit->FindSubordinateInState()) : nullptr;
}
int32_t IsMoving(VuxUnit* u, int32_t withSubordinates) {
    const CUnit* unit = UnitOf(u);
    return TruthOf(unit && unit->IsMoving(withSubordinates != 0));
}
int32_t NeedsToMove(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    // Only states 0 and 5 can answer yes. Positions alone are compared, so a destination that
    // differs just in its direction does not count as a need to move.
    return TruthOf(unit && (unit->m_state == 0 || unit->m_state == 5) &&
                   unit->Destination().position != unit->Location());
}
int32_t SwitchAltClass(VuxUnit* u) {
    CUnit* unit = UnitOf(u);
    return TruthOf(unit && unit->SwitchAltClass(0));
}
int32_t Run(CUnit& unit, GameCommand& command) {
    return TruthOf(unit.ExecuteCommand(command));
}
int32_t OrderValue(VuxUnit* u, int32_t code, int32_t value) {
    CUnit* unit = UnitOf(u);
    if (!unit)
        return 0;
    // Starting from a fresh command gives the fields not set below their default values instead of
    // leftovers.
    GameCommand command = FreshGameCommand();
    command.code = code;
    command.amount = FixedPos::FromInt(value);
    return Run(*unit, command);
}
int32_t Order(VuxUnit* u, int32_t code, int32_t arg) {
    CUnit* unit = UnitOf(u);
    if (!unit)
        return 0;
    GameCommand command = FreshGameCommand();
    command.code = code;
    command.arg = arg;
    // Of the three built orders only this one names the unit in the command; the other two leave
    // unitId as FreshGameCommand set it.
    command.unitId = unit->m_id;
    return Run(*unit, command);
}
int32_t OrderToPoint(VuxUnit* u, int32_t code, VuxPoint* point) {
    CUnit* unit = UnitOf(u);
    if (!unit || !point)
        return 0;
    GameCommand command = FreshGameCommand();
    command.code = code;
    command.point = ReadPoint(point);
    return Run(*unit, command);
}
int32_t Execute(VuxUnit* u, VuxCommand* command) {
    CUnit* unit = UnitOf(u);
    // Runs the command the caller passed in rather than a fresh one, and ExecuteCommand gets it by
    // a reference it can write through.
    return unit && command ? Run(*unit, *CommandOf(command)) : 0;
}
int32_t CanEngage(VuxUnit* u, VuxUnit* enemy, int32_t ignoreFormation) {
    CUnit* unit = UnitOf(u);
    return TruthOf(unit && unit->CanEngageUnit(UnitOf(enemy), ignoreFormation));
}
// Takes plain pointers so that the forms by id and by handle share one null check.
int32_t Wheel(CUnit* unit, const CUnit* target) {
    return TruthOf(unit && target && WheelToward(*unit, *target));
}
int32_t WheelTowardId(VuxUnit* u, int32_t id) {
    return Wheel(UnitOf(u), TheUnitList.GetUnit(id));
}
int32_t WheelTowardUnit(VuxUnit* u, VuxUnit* target) {
    return Wheel(UnitOf(u), UnitOf(target));
}
void SetMeleeTarget(VuxUnit* u, VuxUnit* target) {
    // Kept as a pointer, not as an id like the target in SetTargetUnit; a null target clears it.
    if (CUnit* unit = UnitOf(u))
        unit->m_meleeTarget = UnitOf(target);
}
void SetFollowUnit(VuxUnit* u, VuxUnit* follow) {
    if (CUnit* unit = UnitOf(u))
        unit->m_followUnit = UnitOf(follow);
}
VuxUnit* Superior(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    return unit ? HandleOf(unit->m_superior) : nullptr;
}
VuxUnit* MeleeTarget(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    return unit ? HandleOf(unit->m_meleeTarget) : nullptr;
}
VuxUnit* FollowUnit(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    return unit ? HandleOf(unit->m_followUnit) : nullptr;
}

// A fresh search when the way points are none or a search's own; way points
// an order laid, or a failed search, send the unit off running instead.
void FollowPath(VuxUnit* u) {
    CUnit* unit = UnitOf(u);
    if (!unit)
        return;
    if (unit->m_waypoints.empty() || (unit->m_flags & kWorkRouteTiles)) {
        // The old route goes before the search fills m_waypoints and m_tiles again, so old and new
        // points cannot mix.
        unit->DropRoute();
        // The search starts from the lead figure, the one at the head of the march, and from the
        // unit's location only when it has no men.
        const FixedVec2 from =
            unit->m_men.empty() ? unit->Location() : unit->m_men[0].pose.position;
        // A search can succeed and still lay no way points, so both are tested before the route
        // counts. Without a map the unit falls through to the run command.
        if (TheHex &&
            TheHex->BuildPath(unit->m_waypoints, from, unit->Destination().position, unit->m_id,
                              unit->m_key.levels[0], unit->IsCommander(), unit->m_tiles) &&
            !unit->m_waypoints.empty()) {
            // Set only once a route is laid. It tells the next call that these points came from a
            // search and can be replaced.
            unit->m_flags |= kWorkRouteTiles;
            return;
        }
    }
    unit->IssueCommand(kRunCode, 0, false);
    unit->m_flags |= kFlagSentOff;
}
int32_t CheckPath(VuxUnit* u) {
    CUnit* unit = UnitOf(u);
    // A 0 means the path is clear or could not be checked; a 1 means it was blocked and has been
    // dropped.
    if (!unit || !TheHex)
        return 0;
    if (TheHex->IsPathClear(unit->Location(), unit->Destination().position, unit->m_waypoints,
                            unit->m_id, unit->m_key.levels[0], unit->IsCommander(), unit->m_tiles))
        return 0;
    unit->DropRoute();
    // The stop is ordered only where the unit can stand: not held up, its footprint accepted and
    // its own tile open to it. Otherwise the route is gone but no stop is given, so the unit is
    // not told to halt on ground it cannot hold.
    if (unit->m_blockedTicks < 1 && unit->CheckFootprint(0) &&
        CanEnterTile(unit->Location(), *unit))
        unit->IssueCommand(kStopCode, 0, false);
    return 1;
}

} // namespace

void FillUnitMoveEntries(AiCallbackTable& t) {
    t.AiUnitSetTargetUnit = SetTargetUnit;
    t.AiUnitTargetUnit = TargetUnit;
    t.AiUnitFollowUnit = FollowUnit;
    t.AiUnitFindSubordinateInState = FindSubordinateInState;
    t.AiUnitIsMoving = IsMoving;
    t.AiUnitNeedsToMove = NeedsToMove;
    t.AiUnitSwitchAltClass = SwitchAltClass;
    t.AiUnitOrderValue = OrderValue;
    t.AiUnitOrder = Order;
    t.AiUnitOrderToPoint = OrderToPoint;
    t.AiUnitCanEngage = CanEngage;
    t.AiUnitWheelTowardId = WheelTowardId;
    t.AiUnitWheelToward = WheelTowardUnit;
    t.AiUnitSetMeleeTarget = SetMeleeTarget;
    t.AiUnitSetFollowUnit = SetFollowUnit;
    t.AiUnitExecute = Execute;
    t.AiUnitSuperior = Superior;
    t.AiUnitMeleeTarget = MeleeTarget;
    t.AiUnitFollowPath = FollowPath;
    t.AiUnitCheckPath = CheckPath;
}
