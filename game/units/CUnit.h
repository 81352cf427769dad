// The base of the unit class family, as far as the map's fort queries, the
// personalities and the AI callbacks read it: the unit's id and
// order-of-battle key, where its lead figure stands, its branch, class and
// attribute levels, the tiles it holds, the enemies it sees and whether it
// commands others.
#pragma once

#include "game/foundation/fixed/FixedVec.h"
#include "game/foundation/oob/OobKey.h"
#include "game/map/CHex.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

struct FormationDef;
struct UnitClassType;

// Branch types of `CUnit::BranchType`.
enum UnitBranch : int {
    kBranchInfantry = 1,
    kBranchCavalry = 2,
    kBranchArtillery = 3,
    kBranchAmmunition = 4,
    kBranchCourier = 5,
};

// Units near a unit with their distances, keyed by unit id.
struct NearUnitList {
    int32_t closestId = -1;
    std::unordered_map<int16_t, FixedPos> entries;
};

class CUnit {
public:
    virtual ~CUnit() = default;

    // Position of the lead figure.
    virtual FixedVec2 Location() const = 0;
    virtual int BranchType() const { return kBranchInfantry; }
    // Headquarters answer true.
    virtual bool IsCommander() const { return false; }
    // Whether the unit can fight the target (null: any enemy); `flag` ignores
    // the formation. Headquarters answer false.
    virtual bool CanEngageUnit(CUnit* target, int flag) {
        (void)target;
        (void)flag;
        return false;
    }

    // The level of attribute i; 0 outside the unit's attributes.
    int32_t AttributeLevel(int i) const {
        return i >= 0 && static_cast<size_t>(i) < m_attrLevel.size()
                   ? m_attrLevel[static_cast<size_t>(i)]
                   : 0;
    }

    // Index in the unit list's roster; fixed for the battle.
    int16_t m_id = 0;
    // Byte 0 is the side.
    OobKey m_key;
    UnitClassType* m_classType = nullptr;
    // The current formation.
    const FormationDef* m_formation = nullptr;
    // One level per attribute of the attribute table.
    std::vector<int16_t> m_attrLevel;
    // The AI tiles the unit occupies.
    HexTileList m_tiles{};
    // Enemies in sight that the unit can engage.
    NearUnitList m_enemiesSeen;
};
