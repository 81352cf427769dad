// Division steps that the artillery points and rally bring; until they come
// each logs once and changes nothing.
#include "game/battle/HqClasses.h"

void CUnitDiv::Rally() {
    NotBuiltYet("Rally");
}

void CUnitDiv::GatherArtyPoints(FixedVec2, FixedVec2) {
    NotBuiltYet("GatherArtyPoints");
}

void CUnitDiv::FilterArty(NearUnitList&, bool) {
    NotBuiltYet("FilterArty");
}

bool CUnitDiv::GetArtyPt(CUnit&, FixedPose&) {
    NotBuiltYet("GetArtyPt");
    return false;
}

bool CUnitDiv::ReEvalArtyPt(CUnit&, FixedPose&) {
    NotBuiltYet("ReEvalArtyPt");
    return false;
}
