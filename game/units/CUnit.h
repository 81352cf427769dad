// The base of the unit class family, as far as the map's fort queries read
// it: the unit's id and order-of-battle key, where its lead figure stands,
// its branch and whether it commands others.
#pragma once

#include "game/foundation/fixed/FixedVec.h"
#include "game/foundation/oob/OobKey.h"

#include <cstdint>

// Branch types of `CUnit::BranchType`.
enum UnitBranch : int {
    kBranchInfantry = 1,
    kBranchCavalry = 2,
    kBranchArtillery = 3,
    kBranchAmmunition = 4,
    kBranchCourier = 5,
};

class CUnit {
public:
    virtual ~CUnit() = default;

    // Position of the lead figure.
    virtual FixedVec2 Location() const = 0;
    virtual int BranchType() const { return kBranchInfantry; }
    // Headquarters answer true.
    virtual bool IsCommander() const { return false; }

    // Index in the unit list's roster; fixed for the battle.
    int16_t m_id = 0;
    // Byte 0 is the side.
    OobKey m_key;
};
