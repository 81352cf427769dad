// Operations the brigade command uses that come with the brigade's orders,
// the couriers and the unit orders; until then they log once and do nothing.
#include "game/battle/CUnitBrig.h"

void CUnitBrig::SendOrders(int, CUnit*, int, const GameCommand*, bool, const char*) {
    NotBuiltYet("CUnitBrig::SendOrders");
}

CUnit* CUnitBrig::FindNearestSupport(int, FixedVec2, FixedPos& distanceSq) {
    NotBuiltYet("CUnitBrig::FindNearestSupport");
    distanceSq = kFarDistance;
    return nullptr;
}

void CUnitBrig::RetargetCouriers(CUnit*, int32_t, int32_t) {
    NotBuiltYet("CUnitBrig::RetargetCouriers");
}

void CUnit::Halt() {
    NotBuiltYet("CUnit::Halt");
}
