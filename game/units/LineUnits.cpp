#include "game/units/LineUnits.h"

#include "game/app/core/GameApp.h"
#include "game/foundation/fixed/FixedPos.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/UnitTypes.h"

#include <algorithm>

namespace {

int32_t TypeParam(const UnitClassType* type, int index) {
    return type && type->type ? type->type->params[static_cast<size_t>(index)] : 0;
}

} // namespace

int CArty::MenPerSprite() const {
    return App.artilleryMenPerFigure;
}

int CArty::UnitTypeParam() const {
    return TypeParam(m_classType, m_limberState == 0 ? 11 : 10);
}

void CArty::ResetState() {
    m_ammoStock.fill(0);
    m_munition = 3;
    m_fireMode = 0;
    m_limberState = 0;
    m_limberCountdown = 0;
    m_fixedMunition = -1;
    CUnit::ResetState();
}

int CCav::MenPerSprite() const {
    return App.cavalryMenPerFigure;
}

void CCav::LoadFromOob(const std::string& row) {
    m_horseHolders = 0;
    m_remountTime = 0;
    m_mounted = 1;
    CUnit::LoadFromOob(row);
}

int CCav::UnitTypeParam() const {
    return TypeParam(m_classType, m_mounted ? 11 : 10);
}

int CCav::UnitTypeParamByKind(int kind) const {
    const int p = TypeParam(m_classType, m_mounted ? 9 : 8);
    return kind == 1 ? 2 * p : kind == 2 ? 2 * p + 1 : p;
}

FixedPos CCav::ColumnReach() const {
    const int yards = App.unitAttributes.ModifierSum(32, m_attrLevel.data());
    return FixedMul(FixedPos::FromInt(yards), UnitsPerYard);
}

FixedPos CCav::FireRange(FixedPos& out) const {
    FixedPos weapon;
    CUnit::FireRange(weapon);
    out = std::max(ColumnReach(), weapon);
    return out;
}

FixedPos CCav::FireRangeSq(FixedPos& out) const {
    FixedPos weapon;
    CUnit::FireRangeSq(weapon);
    const FixedPos reach = ColumnReach();
    out = std::max(FixedMul(reach, reach), weapon);
    return out;
}
