// Shared pieces of the unit, courier and campaign callbacks: handle
// conversions, yard conversions and the get/set forms every family uses.
#pragma once

#include "game/units/AiCallbackTable.h"
#include "game/units/CUnit.h"

#include <cstdint>

class CArty;
class CCav;
class CSoldCour1;

inline VuxPose* PoseHandle(FixedPose* pose) {
    return reinterpret_cast<VuxPose*>(pose);
}
inline VuxPoint* PointHandle(FixedVec2* point) {
    return reinterpret_cast<VuxPoint*>(point);
}

// Batteries, cavalry regiments and riders by their class: a commander of
// the same arm is none of them.
CArty* BatteryOf(VuxUnit* unit);
CCav* CavalryOf(VuxUnit* unit);
CSoldCour1* RiderOf(VuxUnit* unit);

// Map units to whole yards, held to the int32 range.
int32_t WholeYards(FixedPos distance);
// Whole yards to map units, held at the ends of the range.
FixedPos YardsToUnitsSaturated(int32_t yards);
// The square of a distance, held at FixedMax; a negative distance squares
// to 0.
FixedPos SquareSaturated(FixedPos distance);

// Get/set by value: a value other than -1 is stored first.
int32_t GetSetByValue(int32_t& field, int32_t v);
// Get/set by flag: a non-zero low byte of `set` stores the value first.
int32_t GetSetByFlag(int32_t& field, int32_t set, int32_t v);
// Bit get/set: 1 sets, 0 clears, anything else only reads.
int32_t BitGetSet(uint32_t& word, uint32_t bit, int32_t n);

// The unit's own pose fields that the pose entries hand out: the lead
// figure's pose and the destination (a courier unit answers with its first
// rider's); null when there is no such field.
FixedPose* LeadPoseOf(CUnit& unit);
FixedPose* DestinationPoseOf(CUnit& unit);

// The unit families, each filling its own slots.
void FillUnitStateEntries(AiCallbackTable& table);
void FillUnitPlaceEntries(AiCallbackTable& table);
void FillUnitMoveEntries(AiCallbackTable& table);
void FillUnitListEntries(AiCallbackTable& table);
void FillUnitArmEntries(AiCallbackTable& table);
