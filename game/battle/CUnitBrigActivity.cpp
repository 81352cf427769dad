// What a unit is doing, as its menu shows it.
#include "game/units/CUnitBrig.h"

namespace {

constexpr uint8_t kStateStanding = 0;
constexpr uint8_t kStateMarching = 5;
constexpr int kIdle = 1;
constexpr int kMoving = 2;
constexpr int kInContact = 3;

} // namespace

int CUnitBrig::ActivityState(const CUnit& unit) {
    const bool underway = unit.m_state == kStateStanding || unit.m_state == kStateMarching;
    if (underway && unit.Location() != unit.m_destination.position)
        return kMoving;
    return unit.IsEngaged() ? kInContact : kIdle;
}
