// Handing rounds from a supplier to a unit, and whether a unit can hold an
// objective it stands on.
#include "game/app/shared/GameApp.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"

#include <algorithm>

void CUnit::Resupply(int, CUnit& unit, CUnit& supplier) {
    if (supplier.m_ammo == 0)
        return;
    int64_t need = 0;
    if (unit.BranchType() == kBranchArtillery) {
        int shortfall = 0;
        unit.NeedsResupply(shortfall);
        need = shortfall;
    } else {
        // A supplier without a superior issues at its own levels.
        const CUnit& issuer = supplier.m_superior ? *supplier.m_superior : supplier;
        const int64_t perMan = App.unitAttributes->ModifierSum(15, issuer.m_attrLevel.data());
        need = perMan * unit.m_menNow - unit.m_ammo;
    }
    need = std::min<int64_t>(need, supplier.m_ammo);
    if (need > 0) {
        unit.AddAmmo(static_cast<int>(need));
    } else {
        need = std::max<int64_t>(need, -int64_t{unit.m_ammo});
        unit.m_ammo += static_cast<int32_t>(need);
    }
    supplier.m_ammo -= static_cast<int32_t>(need);
}

bool CUnit::CanHoldObjective() const {
    if (m_outOfPlay || m_state == 9 || m_state == 10 || m_state == 12)
        return false;
    return AttributeLevel(kAttrMorale) > 2 && m_menNow > 1;
}
