// The battle result table: per unit its key, state and losses, one line for
// each enemy unit that caused losses to it (its key, name and count).
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/MpSession.h"
#include "game/battle/BattleOutput.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/FormatString.h"
#include "game/foundation/text/GameTime.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

namespace {

constexpr const char* kResultsHeader =
    "Side,Army,Corp,Div,Brig,Reg,ID,Ammo,Status,Deserted,Killed,Wounded,R1,R2,R3,R4,R5,R6,"
    "Killer Name,Casualties\n";
// Key fields of a casualty source that names no unit.
constexpr const char* kNoKeyFields = "0,0,0,0,0,0,";

// The text with the name of the player who holds the unit in brackets
// during a multiplayer game.
std::string WithPlayer(const std::string& text, const CUnit& unit) {
    std::string player;
    if (!MpFindCommandingPlayer(unit.m_key, player))
        return WithoutCommas(text);
    return WithoutCommas(text + " (" + player + ")");
}

std::string StatusText(const CUnit& unit) {
    std::string text = unit.StatusTextId();
    if (text.starts_with('#'))
        LocalizeText(text, false, false);
    else
        LocalizeText(text, false, true);
    return WithoutCommas(text);
}

// Rounds per man for a line unit with men; empty for the others.
std::string AmmoField(const CUnit& unit) {
    if (unit.IsCommander() || unit.m_menNow < 1 || !unit.IsLineUnit())
        return {};
    return std::to_string(unit.m_ammo / unit.m_menNow);
}

std::string UnitPart(const CUnit& unit) {
    int32_t deserted = 0;
    int32_t killed = 0;
    int32_t wounded = 0;
    unit.SplitLosses(deserted, killed, wounded);
    std::string losses;
    FormatString(losses, ",%d,%d,%d,", deserted, killed, wounded);
    return KeyFields(unit) + WithPlayer(unit.m_idName, unit) + "," + AmmoField(unit) + "," +
           StatusText(unit) + losses;
}

std::string KillerPart(const CUnit* killer, int32_t casualties) {
    std::string count;
    FormatString(count, ",%d\n", casualties);
    if (!killer)
        return kNoKeyFields + count;
    return KeyFields(*killer) + WithPlayer(killer->m_name, *killer) + count;
}

} // namespace

void UnitList::WriteBattleResults() const {
    const CNumberLocale numbers;
    std::string stamp;
    MakeDateTimeStamp(stamp);
    std::string text =
        std::string(kResultsHeader) + CurrentMapName + "\n" + CurrentScenarioName + "\n";
    for (const CUnit* unit : roster) {
        if (!unit)
            continue;
        const std::string part = UnitPart(*unit);
        if (unit->m_attackers.empty())
            text += part + "\n";
        for (const auto& [killerId, source] : unit->m_attackers)
            text += part + KillerPart(GetUnit(killerId), source.kills);
    }
    WriteOutputText(UserDataFolder + "VuxKT_gamedb_" + stamp + ".csv", text);
}
