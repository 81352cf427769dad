// What the map locations tell about a unit holding an objective: whether it
// holds one now, and the text of the time it has held it. The map locations
// come with the scenarios; until then a unit holds none.
#pragma once

#include "game/foundation/fixed/FixedVec.h"

#include <string>

class CUnit;

bool ObjectiveHoldStatus(const CUnit& unit);
std::string ObjectiveHoldStatusRange(const CUnit& unit, FixedVec2 position);
