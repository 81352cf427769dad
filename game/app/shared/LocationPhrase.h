// Location phrases: the destinations that unit orders name in text - a compass
// direction, a place beside another unit or the ordering unit, an objective of
// the map, a map coordinate, or a distance ahead or behind.
#pragma once

#include "game/app/shared/GameCommand.h"
#include "game/foundation/fixed/FixedVec.h"

#include <cstdint>
#include <string>

// Compass directions as unit vectors (north is -x, east is +y), in the order
// north, northeast, east, southeast, south, southwest, west, northwest.
inline constexpr int CompassCount = 8;
extern const char* const CompassNames[CompassCount];
extern const FixedVec2 CompassVectors[CompassCount];

// Resolves `phrase` for the unit `receiverId` on behalf of `issuerId` (roster
// ids, -1 for none). Sets the record's unitId = receiverId, code = `code` and
// the direction flag (on for moveto only) first, then may change the code and
// writes point and point2. False, quietly, when the phrase names nothing.
bool ParseLocationPhrase(int32_t issuerId, int32_t code, const std::string& phrase,
                         GameCommand& command, int32_t receiverId);

// Whether the point lies in the box (minimum x, minimum y, maximum x, maximum
// y), edges included.
bool FixedBoxContains(const FixedPos (&box)[4], FixedVec2 point);
