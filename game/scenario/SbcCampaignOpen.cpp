// A new campaign's armies, the campaign map's scenario folder and the first
// moments on the campaign map.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/ShowMessage.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/OobFiles.h"
#include "game/battle/SbcCampaign.h"
#include "game/battle/UnitListTick.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/log/GameLog.h"
#include "game/scenario/CampaignFlows.h"
#include "game/scenario/SandboxOob.h"
#include "game/scenario/SandboxSetup.h"
#include "game/units/UnitList.h"
#include "platform/win32/Path.h"

#include <filesystem>

namespace {

constexpr const char* kTemplateFolder = "_SBCamp\\";
constexpr const char* kDefaultObjectiveTown = "IDS_SBC_TOWN_CROSSROADS";
const char* const kIntroIds[] = {"IDS_SBC_Take_One_Town_Intro", "IDS_SBC_Take_Majority_Towns_Intro",
                                 "IDS_SBC_Destroy_Enemy_Intro",
                                 "IDS_SBC_Take_Enemy_Start_Town_Intro"};

// Copies the template file under `to`; a translated name that is not a plain
// file name copies nothing.
void CopyTemplate(const std::string& folder, const std::string& from, const std::string& to) {
    if (!plat::IsBareFileName(from) || !plat::IsBareFileName(to)) {
        Log("Campaign: template file %s -> %s is not a plain file name", from.c_str(), to.c_str());
        return;
    }
    FileSearch search;
    MakeFileSearch(kTemplateFolder, from.c_str(), search, "Campaign\\", 0);
    // A template that is not found leaves the target as it was.
    if (search.ResultCount() > 0)
        ExportFoundFile(folder, to.c_str(), search);
}

} // namespace

// SerializeFile comes first, so that its failure ends the work before the scenario folder is
// touched.
bool SbcCampaign::PrepareScenarioFolder() {
    if (!SerializeFile(false))
        return false;
    const std::string folder = UserDataFolder + "Scenarios/_SBCamp/";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const char* name : {"battlescript.csv", "maplocations.csv", "scenario.ini"})
        CopyTemplate(folder, name, name);
    // The file name is itself a localized text, so both the template looked for and its copy
    // depend on the language.
    const std::string screen = GetLocalizedText("IDS_SCEN_SCREEN");
    CopyTemplate(folder, screen, screen);
    std::string intro = screen;
    // The source follows the objective while the target name stays the same: kind 2 copies the
    // file named by IDS_SBC_Destroy_Enemy_Intro. A kind outside 0 to 3 falls back to the screen
    // file, and the bounds also guard the array index.
    if (objectiveKind >= 0 && objectiveKind < 4)
        intro = GetLocalizedText(kIntroIds[objectiveKind]);
    CopyTemplate(folder, intro, GetLocalizedText("IDS_SCEN_INTRO"));
    if (Oob())
        WriteSandboxOOB(*Oob(), folder + "scenario.csv");
    LoadCampaignAI(*this);
    return true;
}

// The order matters: the armies are detached first, then sent on to the destinations kept for
// them, and the objective is checked last. Clearing the destinations keeps a second call from
// ordering the same marches again.
void SbcCampaign::StartOnMap() {
    // Passing false keeps DetachOfficer from appending to armies while this loop holds a reference
    // into it. It also avoids the refusal of officers that are already listed as armies.
    for (CampaignArmy& army : armies)
        if (tick::CampaignArmyUnit(TheUnitList, army))
            DetachOfficer(army.unitIndex, false);
    // Destinations belong to armies by position in the list, so armies must keep its order until
    // this has run. A zero point stands for no march.
    for (size_t i = 0; i < keptDestinations.size() && i < armies.size(); ++i)
        if (!FixedVec2::IsZero(keptDestinations[i]))
            MarchArmy(keptDestinations[i], armies[i].unitIndex, true);
    keptDestinations.clear();
    CheckObjective();
}

// Needs the order of battle set and playerArmyKey filled. Picks the rows of both sides, renumbers
// them, makes them the campaign's whole order of battle and takes the two army keys from the first
// row of each side.
void SbcCampaign::BuildArmies(int32_t officerRow) {
    const int side = playerArmyKey.levels[0];
    // The lists are indexed by side less one: side 2 gives index 1, and any other value gives 0.
    const int player = side == 2 ? 1 : 0;
    std::array<std::vector<std::string>, 2> lists;
    // A player's command of level 1 to 4 gets a selection of rows for both sides; any other level
    // takes all army rows of each.
    const int level = OobKey::Level(playerArmyKey);
    if (level >= 1 && level <= 4) {
        SandboxSetup setup;
        // The order of battle is moved into the setup and moved back after the picking. Between
        // the two moves *Oob() must not be read.
        setup.store = std::move(*Oob());
        setup.officerRow = officerRow;
        // The men picked for the player are the measure handed to PickRandomUnits when the balance
        // flag is set.
        int32_t men = PickSide(setup, lists[static_cast<size_t>(player)], player, level, level);
        if (balanceFlag)
            PickRandomUnits(setup, lists[static_cast<size_t>(1 - player)], 1 - player, men,
                            nullptr);
        else
            PickSide(setup, lists[static_cast<size_t>(1 - player)], 1 - player, level, 6);
        *Oob() = std::move(setup.store);
    } else {
        Oob()->CollectArmyRows(lists[0], 0);
        Oob()->CollectArmyRows(lists[1], 1);
    }
    // The text is copied now because officerRow counts in the old rows, which are replaced below.
    // A row of -1 or past the end gives an empty text.
    const std::string officer =
        officerRow >= 0 && static_cast<size_t>(officerRow) < Oob()->rows.size()
            ? Oob()->rows[static_cast<size_t>(officerRow)]
            : std::string();
    OobKey renumbered = playerArmyKey;
    for (int i = 0; i < 2; ++i)
        RenumberSideRows(lists[static_cast<size_t>(i)], officer, *Oob(), i, renumbered);
    Oob()->rows = lists[0];
    Oob()->rows.insert(Oob()->rows.end(), lists[1].begin(), lists[1].end());
    for (int i = 0; i < 2; ++i) {
        // The first pass takes the player's list, the second the opponent's. For a player of side
        // 2, lists[1][0] gives playerArmyKey and lists[0][0] gives enemyArmyKey. An empty list
        // parses an empty text instead of reading a missing row.
        std::string row = lists[static_cast<size_t>(i == 0 ? player : 1 - player)].empty()
                              ? std::string()
                              : lists[static_cast<size_t>(i == 0 ? player : 1 - player)][0];
        OobKey::Parse(row, i == 0 ? playerArmyKey : enemyArmyKey);
    }
    // The player's army must be the first entry: RecordBattleResult takes the player's side from
    // armies[0]. The index -1 says that no unit is bound yet.
    armies.push_back(CampaignArmy{-1, 0, playerArmyKey});
    armies.push_back(CampaignArmy{-1, 0, enemyArmyKey});
    // Last, since it reads the side from playerArmyKey and rewrites the rows set above.
    PlaceArmies();
}

// Builds the campaign in a local object, so what remains of it is what SerializeFile writes at the
// end. Each refusal before that returns false without writing.
bool NewCampaign(const std::string& campaignName) {
    SbcCampaign campaign(campaignName);
    // The name becomes part of a path below, so it is checked before the path is formed.
    if (!plat::IsBareFileName(campaign.name)) {
        Log("Campaign: %s is not a plain file name", campaign.name.c_str());
        return false;
    }
    std::error_code error;
    if (std::filesystem::exists(plat::ResolvePath(CampaignFolder + campaign.name + ".camp"),
                                error)) {
        ShowMessage("#{IDS_SBC_MSG_CAMP_EXISTS}");
        return false;
    }
    VariableStore* store = App.variables;
    if (!store)
        return false;
    const std::string officer = store->ResolveText("$sbcofficerID");
    const std::string oob = store->ResolveText("$sbcoobID");
    if (!plat::IsBareFileName(oob)) {
        Log("Campaign: order of battle %s is not a plain file name", oob.c_str());
        return false;
    }
    // With 0, BuildArmies fills the opponent's side by PickSide and not by the random draw.
    campaign.balanceFlag = 0;
    campaign.oobFile = oob + ".csv";
    campaign.startPlace = store->ResolveText("$sbccamplocID");
    campaign.objectiveKind = store->ResolveNumber("#sbcobj");
    campaign.objectiveTown = kDefaultObjectiveTown;
    auto master = std::make_unique<OrderOfBattle>();
    LoadOOB("", campaign.oobFile, *master, "OOBs\\");
    // Must run before SetOob, which takes the order of battle away from master. The key and the
    // row obtained here are what BuildArmies works from.
    const int32_t row = master->BuildArmyTree(campaign.playerArmyKey, officer, false);
    campaign.SetOob(std::move(master));
    campaign.BuildArmies(row);
    return campaign.SerializeFile(true);
}
