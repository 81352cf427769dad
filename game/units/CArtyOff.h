// The artillery commander: places its batteries, sends them to good ground
// and hands the brigade's orders on to them.
#pragma once

#include "game/units/CUnitBrig.h"

class CArtyOff : public CUnitBrig {
public:
    int BranchType() const override { return kBranchArtillery; }
    // "highground" and the limber orders are its own; the rest is the
    // brigade's.
    bool ExecuteCommand(GameCommand& command) override;
    // A standing order of its personality against the target for a battery
    // (none: the commander itself); false without a target.
    bool OrderSubordinate(FixedPos range, CUnit* target, CUnit* battery) override;

private:
    bool HeldByPlayer() const;
};
