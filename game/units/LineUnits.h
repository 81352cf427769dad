// The line units besides the infantry regiment: the artillery battery, the
// cavalry regiment and the ammunition wagon (couriers are in
// Couriers.h). Each answers what sets it apart from a regiment.
#pragma once

#include "game/units/CUnit.h"

#include <array>

class CArty : public CUnit {
public:
    int LimberState() const override { return m_limberState; }
    int MenPerSprite() const override;
    // Row 11 of the type while limbered, else row 10.
    int UnitTypeParam() const override;
    void ResetState() override;
    int BranchType() const override { return kBranchArtillery; }
    bool IsArtillery() const override { return true; }

    // The ammunition slot fired now: 0 canister, 1 shell, 2 shrapnel, 3 solid.
    int32_t m_munition = 3;
    std::array<int32_t, 4> m_ammoStock{};
    // 0 AI choice, 1 troops, 2 batteries, 3 hold, 4 cavalry.
    int32_t m_fireMode = 0;
    int32_t m_limberState = 0;
    int32_t m_limberCountdown = 0;
    int32_t m_fixedMunition = -1;
};

class CCav : public CUnit {
public:
    int MenPerSprite() const override;
    void LoadFromOob(const std::string& row) override;
    // Row 11 of the type mounted, row 10 dismounted.
    int UnitTypeParam() const override;
    // Base index 9 mounted, 8 dismounted.
    int UnitTypeParamByKind(int kind) const override;
    int BranchType() const override { return kBranchCavalry; }
    // The longer of the weapon's reach and the yards of modifier column 32.
    FixedPos FireRange(FixedPos& out) const override;
    FixedPos FireRangeSq(FixedPos& out) const override;

    int32_t m_horseHolders = 0;
    GameTick m_remountTime = 0;
    int32_t m_mounted = 1;

private:
    FixedPos ColumnReach() const;
};

class CSoldAmmo : public CUnit {
public:
    bool IsLineUnit() const override { return false; }
    // Wagons stand for four men a figure.
    int MenPerSprite() const override { return 4; }
    int BranchType() const override { return kBranchAmmunition; }
    bool IsPresent() const override { return false; }
};
