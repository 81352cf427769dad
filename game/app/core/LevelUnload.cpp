/*
 * Takes a battle down and brings the application back to the menu, the lobby or the campaign it
 * was fought for. UnloadLevel first saves what depends on the running battle, then leaves playback
 * and session, frees the battle, and reloads the sounds and screens the menu needs.
 * FreeLoadedBattle is the part shared with a start over a loaded battle. The profiling report is
 * written first, while the measured battle is still there.
 */
#include "engine/core/CBench.h"
#include "game/app/core/GameAppScenario.h"
#include "game/app/shared/Camera.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/MessageTexts.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/SoundEffects.h"
#include "game/app/shared/VariableStore.h"
#include "game/app/shared/WorldFrame.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/MapDefinition.h"
#include "game/net/LobbyClient.h"
#include "game/net/MpNetSession.h"
#include "game/scenario/CampaignFlows.h"
#include "game/units/BattleScript.h"
#include "game/units/UnitList.h"
#include "platform/win32/Clock.h"

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kBenchHeader = "Location,Function,Total Tics,Tot Calls,Avg,High Calls,"
                                     "High Avg,Calls > 5,Calls > 10,Calls > 15,Calls > 20,Max,Min";

// unique_ptr calls this only for a non-null pointer, so a failed fopen does not lead to fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Takes the battle's units, map, script and rule tables down.
void FreeBattle(GameApp& app) {
    CurrentMapName.clear();
    CurrentScenarioName.clear();
    FreeLoadedBattle();
    if (app.variables)
        app.variables->ResetLists();
    StopAllSfx(Sfx, true);
    // Comes after the units and script are gone; with false the tables are freed and not rebuilt.
    app.ReloadRuleTables(false);
    ActiveFrameServices().PopScreen();
    ClearSfxTable();
    ActiveFrameServices().UnloadScreens();
}

void RestoreMenuWorld() {
    GameMessageTexts().Clear();
    FreeLevelWorld();
    ScanContentSources(false, false);
    // FreeBattle has cleared the sound table and the screens, so both are loaded again here for
    // the menu.
    LoadSfxTable();
    ActiveFrameServices().LoadScreens(true);
}

} // namespace

void FreeLoadedBattle() {
    // The next battle numbers its script events afresh, as a new program does.
    TheBattleScript = BattleScript{};
    TheUnitList.Clear();
    FreeMap();
    BattleMapLoaded = false;
}

bool WriteBenchReport(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "w"));
    if (!file) {
        Log("bench.csv not written: %s cannot be created", path.c_str());
        return false;
    }
    std::fprintf(file.get(), "%s\n\n", kBenchHeader);
    for (const auto& [label, bench] : gBenchMark) {
        // An entry with a total of 0 gets no row.
        if (bench.total < 1)
            continue;
        std::fprintf(file.get(), "%s,%u,%u,%3.1f,%u,%3.1f,%u,%u,%u,%u,%u,%u\n", label.c_str(),
                     bench.total, bench.calls, static_cast<double>(bench.Avg()), bench.highCalls,
                     static_cast<double>(bench.HighAvg()), bench.over5, bench.over10, bench.over15,
                     bench.over20, bench.max, bench.min);
    }
    return true;
}

void GameApp::UnloadLevel(bool toMenu) {
    // Held until just before the end: LeaveBattleOnQuit tests it and will not start a second
    // unload inside this one.
    unloading = true;
    if (gbBench)
        WriteBenchReport(UserDataFolder + "bench.csv");
    // A campaign battle's campaign is saved and closed now and opens again on
    // its map once the battle is gone. A campaign map whose start failed
    // before its map loaded is no battle: opening it again would fail again.
    std::string campaignName;
    if (RunningSbcCampaign) {
        // The name is copied before CloseCampaign ends the campaign. If it stays empty, the code
        // below heads for the menu or lobby instead of the campaign map.
        if (!IsCampaignMap && scenarioKind != 5)
            campaignName = RunningSbcCampaign->name;
        CloseCampaign(*this);
    }
    if (DebugAutoGameDB)
        TheUnitList.WriteBattleResults();
    Sleep(250);
    debugLines.clear();
    sandBox = 0;
    cursorShown = levelReady = false;
    keyPause = false;
    EndReplayPlayback(*this);
    if (MpSession)
        MpLeaveSession(false);
    ShowGameCursor(false);
    if (layoutRegistry)
        layoutRegistry->CloseAllLayouts();
    ShowLoadingText("#{IDS_Unloading_Level}");
    FreeBattle(*this);
    RestoreMenuWorld();
    // The order of the tests counts. LobbyReturnFromGame is called whenever no campaign is to
    // reopen, even if toMenu is false, and a true from it keeps the main menu from covering the
    // lobby.
    if (campaignName.empty() && !LobbyReturnFromGame(true) && toMenu && layoutRegistry)
        layoutRegistry->SwitchLayout("mainmenu");
    commandQueue.RunCommandQueue(false, false, 0);
    ApplyOptions(false);
    cursorShown = true;
    ShowGameCursor(true);
    if (toMenu && campaignName.empty())
        PlayMusic("VUXHEATH_Intro.mp3", true);
    battleRunning = false;
    unloading = false;
    // Comes last, because the resets above would otherwise undo state that the reopened campaign
    // sets up.
    if (!campaignName.empty())
        OpenCampaign(*this, campaignName, -1);
}
