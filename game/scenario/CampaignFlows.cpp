/*
 * Keeps one campaign open at a time and moves the game between the campaign map and the battles
 * fought from it. The owner behind SetOpenCampaign and the global RunningSbcCampaign point to the
 * same object, and each successful reopening makes a new one from the campaign's name, so pointers
 * into the old campaign end there. Fighting a battle either resumes its saved game or generates a
 * sandbox scenario, starts it and writes the first save. When a step on that way fails, the player
 * is told and the campaign map stays or is opened again.
 */
#include "game/scenario/CampaignFlows.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/ShowMessage.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/FormatString.h"
#include "game/map/BattleMap.h"
#include "game/map/MapDecor.h"
#include "game/scenario/CampaignLinks.h"
#include "game/scenario/SandboxScenario.h"
#include "game/scenario/save/SavedGame.h"
#include "game/units/UnitList.h"
#include "platform/win32/Path.h"

#include <filesystem>
#include <memory>

namespace {

constexpr int32_t kCampaignMapKind = 5;
constexpr int32_t kSandboxBattleKind = 2;
// A battle with one of these bits is closed or already has a result, so FightCampaignBattle
// refuses it even while its pending bit is set.
constexpr uint32_t kNotFightable = kBattleClosed | kBattleResultMask;

std::unique_ptr<SbcCampaign>& Owned() {
    static std::unique_ptr<SbcCampaign> campaign;
    return campaign;
}

// The error code overload makes a failed file system query count as "no save" instead of throwing.
bool SaveExists(const GameApp& app, const std::string& saveName) {
    std::error_code error;
    return !saveName.empty() &&
           std::filesystem::exists(plat::ResolvePath(GetSaveFolder(app) + saveName), error);
}

// The generated battle's map: a town's own map (or its alternative) for a
// town battle, else a road battle map of the campaign map.
std::string BattleMapName(SbcCampaign& campaign, const CampaignBattle& battle) {
    std::string map = "KTGen1";
    // The road map is drawn before the battle is examined, so a town battle uses up a random
    // number too.
    if (!TheMap.roadMaps.empty())
        map = TheMap.roadMaps[static_cast<size_t>(
            RandRange(0, static_cast<int>(TheMap.roadMaps.size()) - 1))];
    if (battle.flags & kBattleOpenField2)
        return map;
    // Army A's town goes first; army B's town counts only when A stands at none.
    const CampaignTown* town = campaign.TownAtArmy(battle.armyA, false);
    if (!town)
        town = campaign.TownAtArmy(battle.armyB, false);
    if (!town)
        return map;
    std::error_code error;
    if (std::filesystem::exists(plat::ResolvePath(GameFolder + "Maps/" + town->text1 + ".lsl"),
                                error))
        return town->text1;
    return town->text2;
}

} // namespace

// Takes ownership, so the pointer must come from new and must not be the campaign already held,
// which reset would free. Null closes the campaign without saving it.
void SetOpenCampaign(SbcCampaign* campaign) {
    Owned().reset(campaign);
    RunningSbcCampaign = campaign;
}

// Pads the number to three digits: campaign "North" and battle 7 give "North_007.sav", while
// battle 1234 keeps its four digits.
std::string BattleSaveName(const std::string& campaignName, int32_t number) {
    std::string out;
    return FormatString(out, "%s_%03d.sav", campaignName.c_str(), number);
}

void DeleteBattleSave(const SbcCampaign& campaign, const CampaignBattle& battle) {
    const std::string saveName = battle.saveName.data();
    if (saveName.empty())
        return;
    // The stored name comes from the campaign file, so it must equal the name built from campaign
    // and number before anything is removed.
    if (saveName != BattleSaveName(campaign.name, battle.number)) {
        Log("Campaign: battle %d names the saved game %s; it is not deleted", battle.number,
            saveName.c_str());
        return;
    }
    std::error_code error;
    std::filesystem::remove(plat::ResolvePath(GetSaveFolder(App) + saveName), error);
}

bool OpenCampaign(GameApp& app, const std::string& campaignName, int32_t battle) {
    if (campaignName.empty()) {
        ShowMessage("#{IDS_SBC_MSG_NO_CAMP}");
        return false;
    }
    if (!plat::IsBareFileName(campaignName)) {
        Log("Campaign: %s is not a plain file name", campaignName.c_str());
        return false;
    }
    SetOpenCampaign(new SbcCampaign(campaignName));
    SbcCampaign& campaign = *RunningSbcCampaign;
    if (!campaign.PrepareScenarioFolder()) {
        SetOpenCampaign(nullptr);
        return false;
    }
    if (battle >= 0) {
        if (!campaign.SelectBattle(battle))
            SetOpenCampaign(nullptr);
        return true;
    }
    // A copy of the first army's key, set before the start for the scenario to use and once more
    // after it, so that the player holds this key whatever the start did to it.
    const OobKey key = campaign.armies.empty() ? OobKey{} : campaign.armies[0].key;
    app.playerKey = key;
    StartScenarioForCampaign(app, "_SBCamp", kCampaignMapKind);
    // The start can end with no campaign open, so the global is read again from here on and the
    // reference above is no longer used.
    if (!RunningSbcCampaign)
        return false;
    app.playerKey = key;
    RunningSbcCampaign->StartOnMap();
    app.SetPaused(true);
    CurrentGameTime = RunningSbcCampaign->campaignTime;
    app.gameSpeed = 10;
    return true;
}

bool SaveCampaign(GameApp& app) {
    SbcCampaign* campaign = RunningSbcCampaign;
    if (!campaign)
        return false;
    const CampaignBattle* battle = campaign->CurrentBattle();
    // Only a loaded battle has a state of its own to store; on the campaign map the campaign file
    // alone is written.
    if (!IsCampaignMap && battle && BattleMapLoaded)
        SerializeSavedGame(app, battle->saveName.data(), true);
    campaign->SerializeFile(true);
    return true;
}

void CloseCampaign(GameApp& app) {
    if (!RunningSbcCampaign)
        return;
    // Saving must come before the release, since SaveCampaign works on the running campaign.
    SaveCampaign(app);
    SetOpenCampaign(nullptr);
    IsCampaignMap = 0;
}

namespace {

// The battle stays pending; after the level was unloaded the campaign map
// opens again.
void StayOnMap(GameApp& app, const std::string& campaignName, bool unloaded) {
    ShowMessage("#{IDS_SBC_CANT_PLAY}");
    if (unloaded)
        OpenCampaign(app, campaignName, -1);
}

void ResumeBattle(GameApp& app, const std::string& campaignName, int32_t number,
                  const std::string& saveName) {
    UnloadLevelForCampaign(app);
    if (OpenCampaign(app, campaignName, number) && SerializeSavedGame(app, saveName, false))
        return;
    Log("Campaign: battle %d of %s did not resume from %s", number, campaignName.c_str(),
        saveName.c_str());
    StayOnMap(app, campaignName, true);
}

} // namespace

void FightCampaignBattle(GameApp& app, int32_t number) {
    if (!IsCampaignMap || !RunningSbcCampaign)
        return;
    // Copied, because OpenCampaign frees the campaign that holds this name and then still needs
    // the text.
    const std::string campaignName = RunningSbcCampaign->name;
    CampaignBattle* battle = RunningSbcCampaign->SelectBattle(number);
    if (!battle || !(battle->flags & kBattlePending) || (battle->flags & kNotFightable)) {
        ShowMessage("#{IDS_SBC_ALREADY_DONE}");
        return;
    }
    battle->number = number;
    const std::string saveName = BattleSaveName(campaignName, number);
    // Resuming needs both the expected name in the record and the file on disk; otherwise the
    // battle is generated afresh.
    if (battle->saveName[0] != '\0' && saveName == battle->saveName.data() &&
        SaveExists(app, saveName)) {
        ResumeBattle(app, campaignName, number, saveName);
        return;
    }
    // Clears an old name, so a failed generation leaves none behind, and supplies the zero bytes
    // that the copy below relies on.
    battle->saveName.fill('\0');
    if (app.variables)
        app.variables->SetLocal("$ranmapID", BattleMapName(*RunningSbcCampaign, *battle));
    // Nothing has been unloaded yet at this point, so a failure only needs the message and the map
    // simply stays.
    if (!GenerateSandboxScenario(app)) {
        Log("Campaign: battle %d could not be generated", number);
        StayOnMap(app, campaignName, false);
        return;
    }
    // std::string::copy writes no terminator; the cleared array and the byte held back at its end
    // provide it.
    saveName.copy(battle->saveName.data(), battle->saveName.size() - 1);
    UnloadLevelForCampaign(app);
    // From here `battle` is dangling, since the campaign it belongs to has been replaced.
    if (!OpenCampaign(app, campaignName, number))
        return StayOnMap(app, campaignName, true);
    app.gameSpeed = 1;
    if (!StartScenarioForCampaign(app, "SandBox", kSandboxBattleKind) ||
        !OpenCampaign(app, campaignName, number))
        return StayOnMap(app, campaignName, true);
    // This first save is what a later call finds on disk when it decides to resume the battle.
    SerializeSavedGame(app, saveName, true);
}
