/*
 * Turns the sandbox menu's variables into a setup and a battle type. ReadSandboxMenu copies the
 * variables, lets a campaign battle replace most of them, and only then checks the ranges, so both
 * sources pass through the same table. The file names are checked last. The setup and type have
 * been filled by then, so a false result does not mean they are unchanged.
 */
#include "game/scenario/SandboxMenu.h"

#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/GameLog.h"
#include "game/scenario/SandboxScenario.h"
#include "platform/win32/Path.h"

namespace {

// Ties a menu variable to the setup member it fills. A value outside low to high becomes the
// fallback, not the nearest bound: a score of 50 turns into 3000, not 100.
struct MenuRange {
    const char* name;
    int32_t SandboxSetup::*field;
    int32_t low;
    int32_t high;
    int32_t fallback;
};

// The start hour comes last: a campaign battle's start is a game time.
constexpr MenuRange kRanges[] = {
    {"#ransize", &SandboxSetup::size, 1, 4, 1},
    {"#ranobjnumber", &SandboxSetup::objectiveCount, 0, 50, 2},
    {"#ranobjpoint", &SandboxSetup::objectivePoints, 10, 100000, 500},
    {"#ranobjtime", &SandboxSetup::objectiveTime, 0, 500, 0},
    {"#rantime", &SandboxSetup::timeLimit, 0, 500, 0},
    {"#ranscore", &SandboxSetup::score, 100, 10000000, 3000},
    {"#balance", &SandboxSetup::balance, 0, 1, 1},
    {"#ranstart", &SandboxSetup::start, 5, 20, 8},
};
// Index of the "#ranstart" row, which must stay last in the table for the campaign exception in
// ReadSandboxMenu to hit the right value.
constexpr size_t kStartRange = std::size(kRanges) - 1;

// A campaign battle: the whole armies, one objective of 30 minutes, no time
// limit, starting at the battle's time.
void UseCampaignValues(SandboxSetup& setup, int32_t& type, const SandboxCampaignBattle& battle) {
    setup.timeLimit = 0;
    setup.balance = 0;
    setup.start = battle.GameTime();
    setup.score = 10000;
    setup.size = 4;
    setup.objectiveCount = 1;
    setup.objectivePoints = 10000;
    setup.objectiveTime = 30;
    // The menu's map is kept if it named one; the default fills in only for an empty name.
    if (setup.mapName.empty())
        setup.mapName = kDefaultCampaignMap;
    type = CampaignBattleType(battle);
}

bool BareName(const std::string& name, const char* what) {
    if (plat::IsBareFileName(name))
        return true;
    Log("Sandbox: the %s \"%s\" is not a plain file name", what, name.c_str());
    return false;
}

} // namespace

int32_t CampaignBattleType(const SandboxCampaignBattle& battle) {
    // The flags are tested in this order, so the open map wins if several are set, and army A at a
    // town comes before army B.
    const int32_t kind = battle.KindFlags();
    if (kind & SandboxCampaignBattle::kOpenMap)
        return 4;
    if (kind & SandboxCampaignBattle::kArmyAAtTown)
        return battle.ArmyBNumber();
    if (kind & SandboxCampaignBattle::kArmyBAtTown)
        return battle.ArmyANumber();
    return 3;
}

int32_t ClampSandboxType(int32_t type) {
    return type >= 1 && type <= 4 ? type : 4;
}

bool ReadSandboxMenu(VariableStore& variables, SandboxSetup& setup, int32_t& type,
                     const SandboxCampaignBattle* battle) {
    variables.GetText("$ranofficerID", setup.officerId);
    variables.GetText("$ranoobID", setup.oobName);
    variables.GetText("$ranmapID", setup.mapName);
    for (const MenuRange& range : kRanges)
        setup.*range.field = variables.GetNumber(range.name);
    type = variables.GetNumber("#rantype");
    // This has to come after the menu is read, or the menu values would overwrite the campaign's.
    if (battle != nullptr)
        UseCampaignValues(setup, type, *battle);
    type = ClampSandboxType(type);
    for (size_t i = 0; i < std::size(kRanges); ++i) {
        const MenuRange& range = kRanges[i];
        int32_t& value = setup.*range.field;
        // A campaign start is in game ticks and would nearly always fall outside 5 to 20, so the
        // check would reset it to 8.
        if ((battle == nullptr || i != kStartRange) && (value < range.low || value > range.high))
            value = range.fallback;
    }
    // The extension goes on before the check, which therefore sees the whole file name. A campaign
    // battle skips the check of this name but not of the map's.
    setup.oobName += ".csv";
    return BareName(setup.mapName, "map name") &&
           (battle != nullptr || BareName(setup.oobName, "order of battle"));
}
