// The headquarters above and beside the brigade: artillery and cavalry
// commanders, and the division, corps, army and side commanders. Their own
// planning and command steps come with the command issues; the operations
// they add log once and answer so that nothing changes.
#pragma once

#include "game/battle/CArtyOff.h"
#include "game/battle/CCavOff.h"
#include "game/battle/CUnitBrig.h"

class CUnitDiv : public CUnitBrig {
public:
    // --- Operations of divisions and above, in their fixed order ---
    virtual void RunPlay(CUnit* brigade, int value);
    virtual void DispatchDivision(int unitId, int flag);
    virtual void RedispatchDivision(int unitId, int flag);
};

class CUnitCorp : public CUnitDiv {
public:
    // --- Operation of corps and above ---
    virtual void HandleHelpRequest(int unitId, int kind);
};

class CUnitArmy : public CUnitCorp {};

class CUnitSide : public CUnitArmy {};
