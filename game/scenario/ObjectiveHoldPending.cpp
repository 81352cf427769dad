// No map locations are loaded yet: no unit holds an objective.
#include "game/scenario/ObjectiveHold.h"

bool ObjectiveHoldStatus(const CUnit&) {
    return false;
}

std::string ObjectiveHoldStatusRange(const CUnit&, FixedVec2) {
    return {};
}
