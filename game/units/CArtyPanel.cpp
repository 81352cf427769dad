// The battery on the information panel: the ranges of its four munitions,
// its stocks, fire mode and limber progress; and its status key, which
// names the limber state before the common ones.
#include "game/app/core/GameApp.h"
#include "game/screens/PanelVariables.h"
#include "game/screens/VariableStore.h"
#include "game/units/CArty.h"
#include "game/units/UnitAttributeTable.h"
#include "game/units/UnitPanelText.h"

namespace {

constexpr int kSlots = 4;

double Yards(FixedPos distance) {
    const double perYard = FixedPos::ToDouble(UnitsPerYard);
    return perYard > 0.0 ? FixedPos::ToDouble(distance) / perYard : 0.0;
}

void PublishRange(VariableStore& store, const char* format, int n, double yards) {
    const std::string name = FormatBounded(format, n);
    store.SetLocal("$" + name, FormatBounded("%3.0f yds", yards));
    store.SetNumberLocal("#" + name, static_cast<int32_t>(yards));
}

} // namespace

void CArty::InfoPanel() {
    CUnit::InfoPanel();
    VariableStore& store = *App.variables;
    double longest = 0.0;
    for (int n = 1; n <= kSlots; ++n) {
        const Munition* munition =
            App.artyTables.MunitionAt(App.arsenal.WeaponMunition(m_weapon, n - 1));
        const double minYards = munition ? Yards(munition->minRange) : 0.0;
        const double maxYards = munition ? Yards(munition->maxRange) : 0.0;
        PublishRange(store, "artyminrange%d", n, minYards);
        PublishRange(store, "artymaxrange%d", n, maxYards);
        longest = std::max(longest, maxYards);
        store.SetNumberByIndex(kVarArtyammo1 + n - 1, m_ammoStock[static_cast<size_t>(n - 1)]);
    }
    store.SetNumberByIndex(kVarWeaponmax, static_cast<int32_t>(longest));
    store.SetTextByIndex(kVarWeaponmax, FormatBounded("%3.0f yds", longest));
    store.SetNumberByIndex(kVarArtyammo, m_munition);
    store.SetNumberByIndex(kVarArtyfire, m_fireMode);
    store.SetNumberByIndex(kVarArtylimber, m_limberState);
    const int guns = m_figureCount - 1;
    store.SetNumberByIndex(kVarAmmospr, guns > 0 ? (m_ammo + guns - 1) / guns : 0);
    store.SetNumberByIndex(kVarLimmax, LimberTime());
    store.SetNumberByIndex(kVarLimcur,
                           IsChangingLimber() ? LimberTime() - m_limberCountdown : LimberTime());
}

const char* CArty::StatusTextId() const {
    if (m_outOfPlay)
        return (m_unitFlags & kUnitEliminated) ? "IDS_Captured" : "IDS_UATT_ROUTED";
    if (m_state == 12)
        return "IDS_UATT_ROUTED";
    if (m_state == 10)
        return "IDS_Retreating";
    if (m_limberState == kLimbering)
        return "IDS_Limbering";
    if (m_limberState == kUnlimbering)
        return "IDS_Unlimbering";
    if (m_limberState == kLimbered)
        return "IDS_Limbered";
    if (IsEngaged())
        return "IDS_Engaged";
    if (m_unitFlags & kUnitDetached)
        return "IDS_Detached";
    if (IsRecovered() && Attribute8Level() < 8 && m_leaderBonus > 0)
        return "IDS_Rallying";
    if (AttributeLevel(kAttrMorale) == 1)
        return "IDS_UATT_BROKEN";
    return IsMoving(false) ? "IDS_Moving" : "IDS_Resting";
}
