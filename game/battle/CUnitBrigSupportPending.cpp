// The support search comes with the brigade think step; until then it logs
// once that it is not available and finds nothing.
#include "game/battle/CUnitBrig.h"

CUnit* CUnitBrig::FindNearestSupport(int, FixedVec2, FixedPos& distanceSq) const {
    NotBuiltYet("CUnitBrig::FindNearestSupport");
    distanceSq = FixedPos{};
    return nullptr;
}
