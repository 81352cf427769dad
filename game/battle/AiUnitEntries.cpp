// Callbacks 68-216 steer one unit; this file holds what the families share
// and puts them into the table.
#include "game/battle/AiUnitEntries.h"

#include "game/foundation/fixed/SaturatingFixed.h"
#include "game/units/CArty.h"
#include "game/units/CCav.h"
#include "game/units/Couriers.h"

// Holds the conversions and get/set forms the unit callback families share, and fills their part
// of the table by calling each family in turn. The class lookups use dynamic_cast, so a unit of
// another class gives null instead of a wrongly typed pointer, and callers must test for that.
CArty* BatteryOf(VuxUnit* unit) {
    return dynamic_cast<CArty*>(UnitOf(unit));
}
CCav* CavalryOf(VuxUnit* unit) {
    return dynamic_cast<CCav*>(UnitOf(unit));
}
CSoldCour1* RiderOf(VuxUnit* unit) {
    return dynamic_cast<CSoldCour1*>(UnitOf(unit));
}

int32_t WholeYards(FixedPos distance) {
    return WholeInt(FixedDiv(distance, UnitsPerYard));
}

FixedPos YardsToUnitsSaturated(int32_t yards) {
    return FixedMulSaturated(FixedPos::FromInt(yards), UnitsPerYard);
}

FixedPos SquareSaturated(FixedPos distance) {
    return distance.raw <= 0 ? FixedPos{} : FixedMulSaturated(distance, distance);
}

int32_t GetSetByValue(int32_t& field, int32_t v) {
    if (v != -1)
        field = v;
    return field;
}

int32_t GetSetByFlag(int32_t& field, int32_t set, int32_t v) {
    // Only the low byte counts: a `set` of 0x100 reads, 0x101 stores.
    if ((set & 0xFF) != 0)
        field = v;
    return field;
}

int32_t BitGetSet(uint32_t& word, uint32_t bit, int32_t n) {
    if (n == 1)
        word |= bit;
    else if (n == 0)
        word &= ~bit;
    return TruthOf((word & bit) != 0);
}

FixedPose* LeadPoseOf(CUnit& unit) {
    // The first rider answers through this same function. A courier unit without riders falls
    // through to its own men.
    if (auto* couriers = dynamic_cast<CSoldCour*>(&unit); couriers && !couriers->m_couriers.empty())
        return LeadPoseOf(*couriers->m_couriers.front());
    // The address lies inside m_men, so it must not be kept across changes to that list.
    return unit.m_men.empty() ? nullptr : &unit.m_men.front().pose;
}

FixedPose* DestinationPoseOf(CUnit& unit) {
    if (auto* couriers = dynamic_cast<CSoldCour*>(&unit); couriers && !couriers->m_couriers.empty())
        return &couriers->m_couriers.front()->m_destination;
    // Unlike LeadPoseOf this is never null, as the field exists even in a unit without men.
    return &unit.m_destination;
}

void FillUnitEntries(AiCallbackTable& table) {
    FillUnitStateEntries(table);
    FillUnitPlaceEntries(table);
    FillUnitMoveEntries(table);
    FillUnitListEntries(table);
    FillUnitArmEntries(table);
}
