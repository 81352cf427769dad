// Scenario starts, saved games, replays, campaigns and the deletes of the
// saved-game screens.
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/MpQueueCommand.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/ShowMessage.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/FileUtils.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/scenario/BuiltinScenarios.h"
#include "game/scenario/CampaignFlows.h"
#include "game/scenario/HighScoreLists.h"
#include "game/scenario/Replay.h"
#include "game/scenario/SandboxScenario.h"
#include "game/scenario/save/SavedGame.h"
#include "game/screens/ScreenManager.h"
#include "game/screens/UiCommands.h"

namespace {

using Params = CommandParams;
using Manager = ScreenManager;
using Record = GameCommand;

// Must match the table entry of EndWithText, since Resign queues a record with this code for the
// session.
constexpr int32_t kEndScenarioCode = 92;

// Case counts here; DeletableName lowers the name first, so its extensions must be given in lower
// case.
bool EndsWith(const std::string& text, const char* end) {
    const std::string tail = end;
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A started scenario stores the restart save; a failed one goes back to the
// main menu.
void Start(Manager& m, const std::string& name, int32_t kind, const OobKey* key, const Params& p) {
    // The last argument of SerializeSavedGame is true to write and false to load. The restart save
    // is written only once the scenario runs, so a failed start leaves the earlier one alone.
    if (App.StartScenario(name, kind, key))
        SerializeSavedGame(App, p.restartSave, true);
    else
        OpenMainMenu(m);
}

void LoadLevel(Manager& m, const Record&, const Params& p) {
    Start(m, p.first, 0, nullptr, p);
}

void LoadBuiltin(Manager& m, const Record&, const Params& p) {
    std::string name;
    // An argument outside the list, such as -1, falls back to the name in "$scenfileID". A first
    // text that is not a number reads as 0 and picks the first entry.
    if (p.arg >= 0 && p.arg < kBuiltinScenarioCount)
        name = BuiltinScenarios[static_cast<size_t>(p.arg)];
    else
        App.variables->GetText("$scenfileID", name);
    ScanContentSources(true, false);
    Start(m, name, 0, nullptr, p);
}

void LoadScenario(Manager& m, const Record&, const Params& p) {
    // Stays zeroed when there is no second parameter, yet its address is still passed to Start,
    // where LoadLevel passes null.
    OobKey key{};
    if (!p.second.empty())
        OobKey::FromMapKey(p.second, key);
    // Searched for only in a multiplayer session; elsewhere it stays empty and the scenario starts
    // fresh.
    std::string restart;
    if (ActiveGuiServices().InMultiplayerSession())
        FindRestartSave(restart);
    if (restart.empty()) {
        Start(m, p.first, 0, &key, p);
    } else if (p.first.empty()) {
        ShowMessage("Missing save file");
        OpenMainMenu(m);
    } else {
        // The restart save found above only decides that a save is loaded; the name used is the
        // first parameter.
        SerializeSavedGame(App, p.first, false);
    }
}

void BeginSandbox(Manager& m, const Record&, const Params& p) {
    // If generation fails, nothing is started and the open screen stays.
    if (GenerateSandboxScenario(App))
        Start(m, "SandBox", 2, nullptr, p);
}

void LoadGame(Manager&, const Record&, const Params& p) {
    SerializeSavedGame(App, p.first, false);
}

// A saved game below the program's folder; a path leaving it is refused.
void LoadBelowBase(Manager&, const Record&, const Params& p) {
    if (p.first.empty() || !IsContentRelativeName(p.first)) {
        Log("Not loaded: %s", p.first.c_str());
        return;
    }
    LoadSavedGameFile(App, GameFolder + p.first);
}

void LoadAndPop(Manager& m, const Record&, const Params& p) {
    // The screen closes only on success, so after a failed load the player is still on it.
    if (SerializeSavedGame(App, p.first, false))
        m.PopScreen();
}

void SaveAndPop(Manager& m, const Record&, const Params& p) {
    if (SerializeSavedGame(App, p.first, true))
        m.PopScreen();
}

// Only a bare file name of the kind is deleted; the follow-up runs either way.
bool DeletableName(const std::string& name, const char* extension) {
    // The name is later appended to a folder path, so it must carry no path of its own. "GAME.SAV"
    // passes for ".sav" because the ending is compared in lower case.
    if (IsBareFileName(name) && EndsWith(LowerText(name), extension))
        return true;
    Log("Not deleted: %s", name.c_str());
    return false;
}

void DeleteSave(Manager& m, const Record& c, const Params& p) {
    if (DeletableName(p.first, ".sav"))
        DeleteFileForced(GetSaveFolder(App) + p.first);
    // Uses the record's own second text: a literal there never reaches p.second, and a colon in
    // the first text would replace p.second.
    RunFollowUp(m, CommandTextOf(c.text2));
}

void DeleteCampaign(Manager& m, const Record& c, const Params& p) {
    if (DeletableName(p.first, ".camp")) {
        const std::string folder = UserDataFolder + "Campaign\\";
        DeleteFileForced(folder + p.first);
        // Five is the length of ".camp", which DeletableName has just confirmed. "North.camp"
        // gives "North", so the campaign's saves "North_*.sav" go with it.
        const std::string stem = p.first.substr(0, p.first.size() - 5);
        // The name ".camp" alone has an empty stem, and the pattern "_*.sav" would then match
        // saves that do not belong to it.
        if (!stem.empty())
            DeleteMatchingFiles(folder + stem + "_*.sav");
    }
    RunFollowUp(m, CommandTextOf(c.text2));
}

void DeleteReplay(Manager& m, const Record& c, const Params& p) {
    if (DeletableName(p.first, ".rep"))
        DeleteFileForced(UserDataFolder + "Saved Games\\Replay\\" + p.first);
    RunFollowUp(m, CommandTextOf(c.text2));
}

void LoadReplay(Manager&, const Record&, const Params& p) {
    PlayReplay(App, p.first);
}

void StoreReplay(Manager&, const Record&, const Params&) {
    SaveReplay();
    ShowMessage("#{IDS_MP_MSG_00046}");
}

void BeginCampaign(Manager&, const Record&, const Params& p) {
    // Opened only if creating it succeeded, by the same call LoadCampaign makes for an existing
    // campaign.
    if (NewCampaign(p.first))
        OpenCampaign(App, p.first, -1);
}

void LoadCampaign(Manager&, const Record&, const Params& p) {
    OpenCampaign(App, p.first, -1);
}

void StoreCampaign(Manager&, const Record&, const Params&) {
    SaveCampaign(App);
    ShowMessage("#{IDS_SBC_GAME_SAVED}");
}

void CloseLevel(Manager&, const Record&, const Params&) {
    App.UnloadLevel(true);
}

void EndWithText(Manager& m, const Record&, const Params& p) {
    m.EndScenario(0, &p.first);
}

void WinBattle(Manager& m, const Record&, const Params& p) {
    // The argument is the grade: a first text of "5" with no second text ends the battle with
    // grade 5.
    m.EndScenario(p.arg, nullptr);
}

// The host ends the battle for every player; anyone else ends it alone.
void Resign(Manager& m, const Record&, const Params&) {
    // Checked first, so on the campaign map the QuitGame layout opens and no scenario is ended
    // here, even in a session.
    if (ActiveGuiServices().IsCampaignMap()) {
        m.SwitchToLayout("QuitGame", -1);
    } else if (MpSession && MpCanEndForAll()) {
        // A fresh record keeps the texts and sender of the resign command out of what is queued.
        Record end = FreshGameCommand();
        end.code = kEndScenarioCode;
        MpQueueCommand(*MpSession, end);
    } else {
        m.EndScenario(1, nullptr);
    }
}

// Surrendering ends the battle for everyone only in a session; alone there is
// no one to surrender to.
void Surrender(Manager&, const Record&, const Params&) {}

void GatherHigh(Manager&, const Record&, const Params&) {
    // ExecuteCommand returns before the tables when there is no variable store, so handlers run
    // through it may dereference the store.
    SetHighScoreVars(*App.variables);
}

void GatherCarry(Manager&, const Record&, const Params&) {
    ActiveFrameServices().UpdateCarryOverFlags();
}

} // namespace

const UiCommandTable& GameCommandTable() {
    // Static because FindUiCommand hands out pointers to its entries. A new code must be unique,
    // since a repeated one would keep a single handler, and must lie within the 70 to 263 that
    // ExecuteCommand lets through. A code from 105 to 193 is offered to the lobby first.
    static const UiCommandTable table = {
        {70, LoadLevel},       {83, LoadBuiltin},   {84, LoadScenario},   {81, BeginSandbox},
        {73, LoadGame},        {75, LoadAndPop},    {74, SaveAndPop},     {85, DeleteSave},
        {256, DeleteCampaign}, {213, DeleteReplay}, {212, LoadReplay},    {214, StoreReplay},
        {232, BeginCampaign},  {233, LoadCampaign}, {234, StoreCampaign}, {71, CloseLevel},
        {87, GatherHigh},      {92, EndWithText},   {257, WinBattle},     {97, Resign},
        {200, Surrender},      {72, LoadBelowBase}, {101, GatherCarry},
    };
    return table;
}
