// Where the generated battle plans centre: the first open major objective
// of the battle, found by whoever holds the map locations, snapped to the
// grid of eighths of the map.
#pragma once

#include "game/foundation/fixed/FixedVec.h"

#include <functional>

// Writes the first open major objective's position; false when none is
// open (the plans then centre on the origin). Empty until the rule tables
// are loaded with a battle.
extern std::function<bool(FixedVec2& out)> PlanObjectiveCentre;

// Each coordinate moved to the nearer multiple of an eighth of the map extent.
FixedVec2 SnapToMapEighth(FixedVec2 point);
