// The cavalry commander: sends its regiments scouting, screening or raiding
// toward a map corner, pairs them with another headquarters' units to guard
// them, and hands the brigade's other orders on.
#pragma once

#include "game/units/CUnitBrig.h"

class CCavOff : public CUnitBrig {
public:
    int BranchType() const override { return kBranchCavalry; }
    bool ExecuteCommand(GameCommand& command) override;
    // False for a mounted regiment whose type keeps it from moving with the
    // order (type row 12); else the brigade's answer.
    bool CurrentOrderFlag(CUnit* unit) override;
    // Twice the personality's frontage; 20 yards without one.
    FixedPos OrderRange() override;

private:
    void SpreadTask(GameCommand& command);
    void PairGuards(const GameCommand& command);
};
