// What a unit is doing, as its menu shows it.
#include "game/units/CUnitBrig.h"
#include "game/units/UnitStates.h"

namespace {

constexpr int kIdle = 1;
constexpr int kMoving = 2;
constexpr int kInContact = 3;

} // namespace

int CUnitBrig::ActivityState(const CUnit& unit) {
    const bool underway = unit.m_state == kStateWalking || unit.m_state == kStateRunning;
    if (underway && unit.Location() != unit.m_destination.position)
        return kMoving;
    return unit.IsEngaged() ? kInContact : kIdle;
}
