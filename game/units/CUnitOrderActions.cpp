// The orders that change how a unit fights or stands: pace, fire, retreat,
// rout, charge, the wheels, about face, the flank marches and cover.
#include "game/app/shared/GameCommand.h"
#include "game/units/CUnit.h"
#include "game/units/FormationTable.h"
#include "game/units/UnitOrderCodes.h"
#include "game/units/UnitOrderTable.h"

namespace {

// Turns the orders for pace, fire, retreat, wheels, flank marches and cover into state changes or
// calls on the unit. AddActionOrders enters each handler under its code, and CUnit::ExecuteCommand
// calls it once AcceptsCommand has passed the order. The handlers return true even when they
// change nothing, so the result tells that the order was taken, not that the unit acted.
// AcceptsCommand has already cleared the halt range, so the one Run takes belongs to this order
// alone.
bool Run(CUnit& unit, GameCommand& command) {
    TakeHaltRange(unit, command);
    // A unit already in state 5 leaves it only when the toggle flag is set; a plain repeat of the
    // order changes nothing.
    if (unit.m_state == 5) {
        if (command.flags & order::kFlagToggle)
            unit.ChangeState(1191, 0);
    } else if (unit.CanMarch()) {
        unit.ChangeState(2119, 5);
    }
    return true;
}

bool Walk(CUnit& unit, GameCommand&) {
    // Walking only undoes state 5, the state Run tests for, so in other states the order has no
    // effect.
    if (unit.m_state == 5)
        unit.ChangeState(118, 0);
    return true;
}

bool Fire(CUnit& unit, GameCommand&) {
    const FormationDef* formation = unit.EffectiveFormation();
    // Without a firing formation the order works only for a unit holding a fort; the formation may
    // be null.
    if ((formation && formation->firingFormation) || (unit.m_flags & kWorkHoldingFort)) {
        unit.DropRoute();
        unit.ChangeState(120, 4);
    }
    return true;
}

bool Retreat(CUnit& unit, GameCommand& command) {
    unit.Retreat(command.arg);
    return true;
}

bool Rout(CUnit& unit, GameCommand&) {
    unit.Rout();
    return true;
}

bool GetAway(CUnit& unit, GameCommand& command) {
    unit.GetAway(command.arg);
    return true;
}

bool JustRun(CUnit& unit, GameCommand&) {
    unit.JustRun();
    return true;
}

bool Stop(CUnit& unit, GameCommand&) {
    unit.Halt();
    return true;
}

bool StopUnlessEngaged(CUnit& unit, GameCommand&) {
    unit.StopUnlessEngaged();
    return true;
}

bool Advance(CUnit& unit, GameCommand&) {
    // Records the cover at the place where the order was given, so it must come before the unit is
    // set going.
    NoteOrderCover(unit);
    unit.Advance();
    return true;
}

bool FallBack(CUnit& unit, GameCommand& command) {
    NoteOrderCover(unit);
    unit.FallBack(command.arg != 0);
    return true;
}

bool Charge(CUnit& unit, GameCommand&) {
    // In states 6 and 7, which Form treats as charge and melee, a new charge order is taken but
    // does not start the charge again.
    if (unit.m_state != 6 && unit.m_state != 7)
        unit.Charge();
    return true;
}

bool Wheel(CUnit& unit, GameCommand& command) {
    unit.Wheel(command.code == order::kWheelLeft, command.amount);
    return true;
}

bool WheelInPlace(CUnit& unit, GameCommand& command) {
    const int32_t code = command.code;
    const bool left = code == order::kWheelLeftFwd || code == order::kWheelLeftBck;
    // Going back turns the opposite way to the wing named: kWheelLeftBck gives left true and
    // turnLeft false, while kWheelRightBck gives left false and turnLeft true.
    const bool turnLeft = code == order::kWheelLeftFwd || code == order::kWheelRightBck;
    unit.WheelInPlace(left, turnLeft, command.amount);
    return true;
}

bool WheelDir(CUnit& unit, GameCommand& command) {
    unit.WheelTo(command);
    return true;
}

bool AboutFace(CUnit& unit, GameCommand&) {
    unit.AboutFace();
    return true;
}

bool FlankMarch(CUnit& unit, GameCommand& command) {
    NoteOrderCover(unit);
    unit.FlankMarch(command.code, command.arg);
    return true;
}

bool Cover(CUnit& unit, GameCommand& command) {
    const bool lying = unit.m_state == 8;
    // The two one-way orders stop here if the unit is already as asked; without this the toggle
    // below would undo it.
    if ((command.code == order::kOnlyLayDown && lying) ||
        (command.code == order::kOnlyRiseUp && !lying))
        return true;
    unit.ToggleCover();
    return true;
}

} // namespace

void AddActionOrders(OrderHandler* table) {
    table[order::kRun] = Run;
    table[order::kWalk] = Walk;
    table[order::kFire] = Fire;
    table[order::kRetreat] = Retreat;
    table[order::kRoute] = Rout;
    table[order::kGetAway] = GetAway;
    table[order::kJustRun] = JustRun;
    table[order::kStop] = Stop;
    table[order::kStopUnlessEngaged] = StopUnlessEngaged;
    table[order::kAdvance] = Advance;
    table[order::kFallBack] = FallBack;
    table[order::kCharge] = Charge;
    table[order::kWheelLeft] = Wheel;
    table[order::kWheelRight] = Wheel;
    // Relies on the codes between these two being consecutive and all in-place wheels.
    for (int32_t code = order::kWheelLeftFwd; code <= order::kWheelRightBck; ++code)
        table[code] = WheelInPlace;
    table[order::kWheelDir] = WheelDir;
    table[order::kAboutFace] = AboutFace;
    for (int32_t code = order::kRightFlank; code <= order::kLeftOblique; ++code)
        table[code] = FlankMarch;
    table[order::kTakeCover] = Cover;
    table[order::kOnlyLayDown] = Cover;
    table[order::kOnlyRiseUp] = Cover;
}
