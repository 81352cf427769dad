/*
 * Bodies of four division and corps methods that ignore their arguments and pass their own name to
 * NotBuiltYet.
 */
#include "game/battle/HqClasses.h"

void CUnitDiv::RunPlay(CUnit*, int) {
    NotBuiltYet("RunPlay");
}

void CUnitDiv::DispatchDivision(int, int) {
    NotBuiltYet("DispatchDivision");
}

void CUnitDiv::RedispatchDivision(int, int) {
    NotBuiltYet("RedispatchDivision");
}

void CUnitCorp::HandleHelpRequest(int, int) {
    NotBuiltYet("HandleHelpRequest");
}
