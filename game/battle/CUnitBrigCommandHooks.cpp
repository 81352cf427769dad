// The headquarters operations of formation orders, commander loss, split
// and join that the order handling calls, until the brigade command's
// formation and loss code provides them: each logs once and changes
// nothing.
#include "game/battle/CUnitBrig.h"

void CUnitBrig::OrderFormationSlots(const GameCommand&) {
    NotBuiltYet("CUnitBrig::OrderFormationSlots");
}

void CUnitBrig::PlaceFormationNow() {
    NotBuiltYet("CUnitBrig::PlaceFormationNow");
}

void CUnitBrig::ReleaseCommandTiles() {
    NotBuiltYet("CUnitBrig::ReleaseCommandTiles");
}

void CUnitBrig::LoseCommander(CUnitBrig&, CUnit*) {
    NotBuiltYet("CUnitBrig::LoseCommander");
}

void CUnitBrig::SplitBrigade(int32_t) {
    NotBuiltYet("CUnitBrig::SplitBrigade");
}

void CUnitBrig::JoinBrigade(int32_t, CUnitBrig&) {
    NotBuiltYet("CUnitBrig::JoinBrigade");
}
