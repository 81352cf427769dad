/*
 * Takes the application from a scenario name to a running battle. StartScenario checks the name
 * and hands over to RunStart, which resets the application, reads the settings for the kind, loads
 * the map and then the level, and sets levelReady and battleRunning once both are in place. The
 * order matters: for kinds 0, 2 and 5 the settings supply CurrentMapName, which the map load
 * reads, and the level is built on the map. A refusal returns without an unload, while a failed
 * load is taken down by AbandonStart.
 */
#include "game/app/core/GameAppScenario.h"
#include "game/app/core/Startup.h"
#include "game/app/shared/Camera.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/MessageTexts.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/ScenarioGlobals.h"
#include "game/app/shared/SoundEffects.h"
#include "game/app/shared/WorldFrame.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/files/ScenarioFileNames.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"
#include "game/net/MpWaitingRoom.h"
#include "game/scenario/CarryOver.h"
#include "game/scenario/Replay.h"
#include "game/scenario/SandboxScenario.h"
#include "game/screens/ScreenManager.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Path.h"

#include <cstdlib>
#include <ctime>
#include <new>

namespace {

// A plain literal, so reporting the failure needs no string to be built when memory has run out.
constexpr const char* kOutOfMemory =
    "ERROR: Memory allocation error.  Please lower your map & uniform settings.";

void LogWallClock(const char* line) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    Log("%s\n%02d:%02d:%02d", line, local.tm_hour, local.tm_min, local.tm_sec);
}

void ShowLoading(GameApp& app, const std::string& name) {
    TheScreens.ShowSplash();
    app.ShowLoadingText(("Loading " + name).c_str());
}

void ResetForStart(GameApp& app, int32_t kind) {
    app.replayMode = false;
    app.keyPause = false;
    app.followUnit = 0;
    app.scenarioKind = kind;
    // The option multiplies the frame ticks in AdvanceTicks, so a speed left from an earlier
    // battle would carry over into this one.
    if (OptionRow* warp = FindOption("timewarp"))
        warp->value = warp->defaultValue;
    app.cursorShown = false;
    ShowGameCursor(false);
}

void LoadScenarioTexts(const std::string& name) {
    CurrentScenarioName = name;
    // LocalizeText works on the string in place; what it leaves there is then checked and loaded
    // as a file name.
    std::string file = "#{IDS_SCEN_SCREEN}";
    LocalizeText(file, true, false);
    MessageTextTable& texts = GameMessageTexts();
    // Cleared before the name is checked, so a rejected name does not leave the previous
    // scenario's texts in force.
    texts.Clear();
    if (plat::IsBareFileName(file))
        texts.Load(file);
    else
        Log("Scenario texts not read: \"%s\" is not a plain file name", file.c_str());
}

// Reads the scenario's settings by kind; false when the start must stop.
bool ReadSettingsOfKind(GameApp& app, const std::string& name, int32_t kind, const OobKey* key,
                        const ScenarioDebugSwitches& debug, std::string& carryOverFrom) {
    // Kinds not named in this function take nothing from scenario.ini here and pass with true.
    // Only kind 0 can come back false, when its carried-over result is missing.
    if (kind == 5) {
        ReadCampaignMapSettings(app, MergeScenarioIni(kScenariosFolder, name), key);
        return true;
    }
    if (kind == 0 || kind == 2)
        return ReadScenarioSettings(app, MergeScenarioIni(kScenariosFolder, name), kind, key, debug,
                                    carryOverFrom);
    if (kind == 3)
        CopySandboxTemplate(app);
    return true;
}

// A start over a battle that is still loaded (a saved game or replay opened
// from the battle) takes it down first: its units and decorations belong to
// the map and level that are about to be replaced, and a map that fails to
// load must not leave the old level in its place.
void FreeBattleBeforeStart(GameApp& app) {
    FreeLoadedBattle();
    StopAllSfx(Sfx, true);
    // With false the tables and graphics are freed and not rebuilt; LoadLevel rebuilds them once
    // the new map is there.
    app.ReloadRuleTables(false);
    FreeLevelWorld();
}

// False when the map's level could not be loaded: no battle can run on it.
bool LoadBattleMap(GameApp& app) {
    if (BattleMapLoaded)
        FreeBattleBeforeStart(app);
    Log("Loading Map (%s)\n", CurrentMapName.c_str());
    int32_t unitsPerYard = 16;
    std::string csvFile;
    ReadMapInfo(CurrentMapName, unitsPerYard, csvFile);
    LoadOptions(FixedPos::FromInt(unitsPerYard), true);
    // Settings that load without a terrain count as a failure too. True also tells the next start
    // that it has a map to take down first.
    BattleMapLoaded = LoadMapSettings(CurrentMapName, TheMap) && TheMap.terrain != nullptr;
    ClearSfxTable();
    if (!BattleMapLoaded)
        Log("The map \"%s\" could not be loaded", CurrentMapName.c_str());
    return BattleMapLoaded;
}

// Refused stops before the map is touched; LoadFailed may leave a map or part of a level behind,
// which has to be unloaded.
enum class StartResult { Loaded, Refused, LoadFailed };

StartResult RunStart(GameApp& app, const std::string& name, int32_t kind, const OobKey* key) {
    const ScenarioDebugSwitches debug = ReadScenarioDebugSwitches();
    ApplyDebugSwitches(debug);
    app.showFortMen = debug.showFortMen != 0;
    ResetForStart(app, kind);
    LoadScenarioTexts(name);
    app.sightMode = 0;
    if (!MpSession)
        ApplyOptions(false);
    LogActiveMods();
    std::string carryOverFrom;
    // Up to here the loaded map and units have not been freed, so a refusal needs no unload.
    if (!ReadSettingsOfKind(app, name, kind, key, debug, carryOverFrom))
        return StartResult::Refused;
    if (!app.replayMode)
        BeginReplayRecording(app);
    // Squared only now, because the settings step above is what sets PlayerRadius.
    PlayerRadiusSq = FixedProduct(PlayerRadius, PlayerRadius);
    ShowLoading(app, name);
    // Has to follow the settings, since SetPlayerKey writes the same key and would overwrite this.
    if (debug.erinfMgazy == 1 && !MpSession)
        OobKey::FillLevels(app.playerKey, 0);
    LogWallClock("Load your muskets...");
    ShowLoading(app, name);
    ActiveFrameServices().UnloadScreens();
    // The || keeps LoadLevel from running without a map.
    if (!LoadBattleMap(app) || !app.LoadLevel(app.scenarioKind, carryOverFrom))
        return StartResult::LoadFailed;
    // The wait comes after the level is built but before levelReady is set, so the level does not
    // count as ready while players are awaited.
    if (MpSession)
        MpWaitForPlayers();
    app.levelReady = true;
    app.battleRunning = true;
    TheScreens.OpenBattleBars();
    return StartResult::Loaded;
}

// A failed level load leaves no half-built battle behind: what was built is
// unloaded and the player is back at the main menu.
void AbandonStart(GameApp& app, const std::string& name) {
    // Built before the unload, which clears CurrentScenarioName: a name that refers to that string
    // would be empty afterwards.
    const std::string text = "The scenario " + name + " could not be loaded.";
    Log("%s", text.c_str());
    app.UnloadLevel(true);
    ShowMessageSinglePlayer(text.c_str());
}

} // namespace

bool GameApp::StartScenario(const std::string& name, int32_t kind, const OobKey* key) {
    levelReady = false;
    // The name is used to look up files, so it must be a bare file name of at least three
    // characters: "ab" is refused, and levelReady stays false.
    if (name.size() < 3 || !plat::IsBareFileName(name)) {
        Log("Scenario start refused: \"%s\" is no scenario name", name.c_str());
        return false;
    }
    try {
        const StartResult result = RunStart(*this, name, kind, key);
        if (result == StartResult::LoadFailed)
            AbandonStart(*this, name);
        return result == StartResult::Loaded;
    } catch (const std::bad_alloc&) {
        Log("%s", kOutOfMemory);
        MessageBoxA(mainWnd, kOutOfMemory, kGameTitle, 0);
        // Ends the process at once, without destructors or exit handlers that might need memory
        // again.
        std::_Exit(1);
    }
}
