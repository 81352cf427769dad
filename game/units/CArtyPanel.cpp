// The battery on the information panel: the ranges of its four munitions,
// its stocks, fire mode and limber progress; and its status key, which
// names the limber state before the common ones.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/PanelVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/map/Arsenal.h"
#include "game/map/ArtyTables.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CArty.h"
#include "game/units/UnitPanelText.h"

namespace {

constexpr int kSlots = 4;

// Without a positive units-per-yard scale the result is 0, which avoids a division by zero.
double Yards(FixedPos distance) {
    const double perYard = FixedPos::ToDouble(UnitsPerYard);
    return perYard > 0.0 ? FixedPos::ToDouble(distance) / perYard : 0.0;
}

// Each value goes out twice, as text under "$" and as a number under "#". The text is rounded and
// the number cut off: 349.6 yards shows as "350 yds" but is stored as 349.
void PublishRange(VariableStore& store, const char* format, int n, double yards) {
    const std::string name = FormatBounded(format, n);
    store.SetLocal("$" + name, FormatBounded("%3.0f yds", yards));
    store.SetNumberLocal("#" + name, static_cast<int32_t>(yards));
}

} // namespace

// The common panel runs first, so any variable set in both places ends with the artillery value.
void CArty::InfoPanel() {
    CUnit::InfoPanel();
    VariableStore& store = *App.variables;
    double longest = 0.0;
    for (int n = 1; n <= kSlots; ++n) {
        const Munition* munition =
            App.artyTables->MunitionAt(App.arsenal->WeaponMunition(m_weapon, n - 1));
        // A slot without a munition publishes zero ranges instead of being skipped, so nothing
        // from a previously shown unit stays behind.
        const double minYards = munition ? Yards(munition->minRange) : 0.0;
        const double maxYards = munition ? Yards(munition->maxRange) : 0.0;
        PublishRange(store, "artyminrange%d", n, minYards);
        PublishRange(store, "artymaxrange%d", n, maxYards);
        longest = std::max(longest, maxYards);
        // This relies on the four stock variables having consecutive indexes that start at
        // kVarArtyammo1.
        store.SetNumberByIndex(kVarArtyammo1 + n - 1, m_ammoStock[static_cast<size_t>(n - 1)]);
    }
    store.SetNumberByIndex(kVarWeaponmax, static_cast<int32_t>(longest));
    store.SetTextByIndex(kVarWeaponmax, FormatBounded("%3.0f yds", longest));
    store.SetNumberByIndex(kVarArtyammo, m_munition);
    store.SetNumberByIndex(kVarArtyfire, m_fireMode);
    store.SetNumberByIndex(kVarArtylimber, m_limberState);
    // One figure is not counted as a gun. The rounds per gun are rounded up: 10 rounds for 4 guns
    // give (10 + 3) / 4 = 3. With no guns the value is 0.
    const int guns = m_figureCount - 1;
    store.SetNumberByIndex(kVarAmmospr, guns > 0 ? (m_ammo + guns - 1) / guns : 0);
    store.SetNumberByIndex(kVarLimmax, LimberTime());
    // Progress counts up while the countdown runs down: a limber time of 100 with 30 left shows
    // 70. A battery that is not changing shows the full time.
    store.SetNumberByIndex(kVarLimcur,
                           IsChangingLimber() ? LimberTime() - m_limberCountdown : LimberTime());
}

const char* CArty::StatusTextId() const {
    // The limber states come before the common keys.
    return StatusTextIdWith(
        [](const CUnit& unit) -> const char* {
            // The cast holds because the callback is used for this battery's own status. A null
            // result leaves the choice to the common keys.
            switch (static_cast<const CArty&>(unit).m_limberState) {
            case kLimbering:
                return "IDS_Limbering";
            case kUnlimbering:
                return "IDS_Unlimbering";
            case kLimbered:
                return "IDS_Limbered";
            default:
                return nullptr;
            }
        },
        false);
}
