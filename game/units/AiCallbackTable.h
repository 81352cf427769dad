// The record of callbacks handed to the AI plug-ins: everything a plug-in
// reads or changes goes through it. The unit-type loader and the campaign
// loader build it the same way.
#pragma once

#include "game/app/shared/GameCommand.h"
#include "game/foundation/fixed/FixedPose.h"
#include "plugins/include/vux_ai.h"

#include <cstdint>
#include <cstring>

using AiCallbackTable = VuxAiCallbackTable;

class CUnit;

// Fills every callback and clears the three data words.
void BuildAiCallbackTable(AiCallbackTable& table);

// The parts of the build, one per family of entries.
void FillValueEntries(AiCallbackTable& table);
void FillGameEntries(AiCallbackTable& table);
void FillPendingEntries(AiCallbackTable& table);
// Units (68-216); couriers and the sandbox campaign (308-327).
void FillUnitEntries(AiCallbackTable& table);
void FillCourierEntries(AiCallbackTable& table);
// Divisions, armies and plan steps (280-307).
void FillDivisionEntries(AiCallbackTable& table);
// Headquarters (217-279).
void FillHqEntries(AiCallbackTable& table);

// The entry's name ("AiVecNew"); "" outside the table.
const char* AiEntryName(int index);
// Logs once per entry that a callback whose game side is not there yet was
// called.
void NoteEntryNotBuilt(int index);

static_assert(sizeof(VuxPoint) == sizeof(FixedVec2));
static_assert(sizeof(VuxPose) == sizeof(FixedPose));

// Plug-in records are read and written by copy: they may sit unaligned
// inside a command record.
inline FixedVec2 ReadPoint(const VuxPoint* p) {
    VuxFixed xy[2];
    std::memcpy(xy, p, sizeof xy);
    return {FixedPos::FromRaw(xy[0]), FixedPos::FromRaw(xy[1])};
}
inline void WritePoint(VuxPoint* p, FixedVec2 v) {
    const VuxFixed xy[2] = {v.x.raw, v.y.raw};
    std::memcpy(p, xy, sizeof xy);
}
inline FixedPose ReadPose(const VuxPose* p) {
    return {ReadPoint(&p->position), ReadPoint(&p->facing)};
}
// Unit handles are the units' own addresses.
inline CUnit* UnitOf(VuxUnit* unit) {
    return reinterpret_cast<CUnit*>(unit);
}
inline VuxUnit* HandleOf(CUnit* unit) {
    return reinterpret_cast<VuxUnit*>(unit);
}
inline GameCommand* CommandOf(VuxCommand* c) {
    return reinterpret_cast<GameCommand*>(c);
}
inline VuxPoint* PointInCommand(GameCommand* c, size_t offset) {
    return reinterpret_cast<VuxPoint*>(reinterpret_cast<char*>(c) + offset);
}
// The whole part of a value, held to the int32 range.
int32_t WholeInt(FixedPos value);
inline int32_t TruthOf(bool b) {
    return b ? 1 : 0;
}
