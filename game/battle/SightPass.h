// What the two sight jobs share. Jobs run side by side on the worker pool and
// each writes only its own unit (and a courier's riders), so the unit flag
// byte, which a job writes for its own unit while others read it, is read
// and written atomically here.
#pragma once

#include "game/foundation/fixed/FixedPos.h"

#include <cstdint>

class CUnit;

namespace SightPass {

// The unit flag byte as it stands.
uint8_t UnitFlags(const CUnit& unit);
void SetFireBlocked(CUnit& unit, bool blocked);
// Unseen, no fire blocked by friends, no support, all three lists empty.
void ResetSight(CUnit& unit);
// Within this distance two units see each other without a sight test.
FixedPos CloseSightDistance();
// Whether the two units see each other `distance` apart: asked with the
// higher id first, so that both directions share one cache entry. A pair with
// a courier's rider, which shares its courier's id, is worked out afresh.
bool PairSees(const CUnit& a, const CUnit& b, FixedPos distance, bool withRider);
// The unit's footprint distance to the other one.
FixedPos FootprintDistance(const CUnit& a, const CUnit& b);

} // namespace SightPass
