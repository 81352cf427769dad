/*
 * Builds a battle on a map whose settings are already loaded and leaves the application ready for
 * its first frame. LoadLevel brings in sounds, screens and rule tables, then the map, then the
 * units, which come from a saved game, a replay or the order of battle depending on the kind.
 * After that it applies a carried-over result, resets the clocks and autosave and, outside a
 * session, runs the start events. It returns false when the units cannot be built and leaves the
 * unloading to its caller.
 */
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "game/app/core/MainLoop.h"
#include "game/app/shared/Camera.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/SoundEffects.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/files/PackageRegistry.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/text/GameTime.h"
#include "game/map/BattleMap.h"
#include "game/map/MapDefinition.h"
#include "game/map/UnitAttributeTable.h"
#include "game/net/MpFrameStep.h"
#include "game/net/MpPlayerList.h"
#include "game/scenario/CarryOver.h"
#include "game/scenario/Replay.h"
#include "game/scenario/save/SavedGame.h"
#include "game/units/BattleScript.h"
#include "game/units/UnitList.h"
#include "platform/win32/Clock.h"

#include <ctime>

namespace {

// Forced runs of the queue at level load; each empties it unless commands
// keep queueing commands.
constexpr int kMaxQueueRuns = 1000;

void SetDeviceQuality(const GameApp& app) {
    if (app.antiA != 0)
        QV.SetMultisampling(1);
    if (app.anso > 0) {
        QV.settings.textureReduction = 1;
        QV.TexFilterMode(3, 3);
        QV.SetMaxAnisotropy(static_cast<float>(app.anso));
    }
}

bool IsSavedGameKind(int32_t kind) {
    return kind == 1 || kind == 3 || kind == 6;
}

// Builds the units: from the saved game, the replay or the order of battle.
bool BuildBattle(GameApp& app, int32_t kind) {
    if (IsSavedGameKind(kind))
        return SerializeGameState(app);
    if (kind == 4)
        return LoadReplayUnits(app);
    TheUnitList.BuildChainOfCommand();
    LoadBattleScript();
    // A quit requested while the units or script load counts as a failed load.
    return !app.quitRequested;
}

void SetWeatherName(GameApp& app) {
    if (!app.variables)
        return;
    const int32_t level = app.variables->GetNumber("#weather");
    if (const char* name = app.unitAttributes->LevelName(level, kAttrWeather, false))
        app.variables->SetText("$weather", name);
}

void PlaceCamera(int32_t kind) {
    // A saved game gets no placement here, so the camera stays where loading left it.
    if (kind == 5)
        TheUnitList.SetStartCamera();
    else if (!IsSavedGameKind(kind))
        TheUnitList.CameraToUnit(0);
}

void LogLoaded() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    Log("VuxKT Level Loaded...\n%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
}

void ResetFrameClock(GameApp& app) {
    // Without this the first AdvanceTicks would count the whole loading time as one frame and the
    // game clock would jump.
    app.lastTickCount = GetTickCount();
    QV.timer.GetTicks();
    app.fpsTicks = app.framesCounted = app.fps = app.frameTicks = 0;
    ClosePackage();
}

// The script's events that are due at the start and the commands they
// queue run at once.
void RunStartEvents(GameApp& app) {
    ActiveFrameServices().RunDueEvents();
    for (int run = 0; run < kMaxQueueRuns && !app.commandQueue.Records().empty(); ++run)
        app.commandQueue.RunCommandQueue(true, true, 0);
}

} // namespace

bool GameApp::LoadLevel(int32_t kind, const std::string& carryOverFrom) {
    levelReady = false;
    SetDeviceQuality(*this);
    LoadSfxTable();
    ActiveFrameServices().LoadScreens(false);
    ReloadRuleTables(true);
    LoadMap();
    // The height test keeps the aspect ratio from being divided by zero.
    if (TheMap.camera && height > 0)
        TheMap.camera->SetAspectRatio(static_cast<float>(width) / static_cast<float>(height));
    // The session decides which key the local player has, replacing the one from the settings
    // before the units are built.
    if (TheMpSession) {
        playerKey = MpGetLocalKey(*TheMpSession);
        MpBeginLockstep();
    }
    if (!BuildBattle(*this, kind))
        return false;
    // Has to wait for BuildBattle, since the earlier result is applied to the units it creates.
    if (kind == 0 && !carryOverFrom.empty())
        SerializeCarryOver(carryOverFrom, false);
    SetWeatherName(*this);
    LogLoaded();
    PlaceCamera(kind);
    if (!musicName.empty()) {
        GameMusic.Stop();
        musicName.clear();
    }
    ResetFrameClock(*this);
    // From here a loaded sandbox game counts as a plain sandbox battle. The parameter still holds
    // 3, so PlaceCamera below goes on treating it as a saved game.
    if (kind == 3)
        scenarioKind = 2;
    cursorShown = true;
    ShowGameCursor(true);
    autosaveIndex = 0;
    // RunAutosave counts this down in real ticks, so the first save falls due a full interval
    // after the load.
    autosaveCountdown = OptionValue("autosave") * kTicksPerMinute;
    ActiveFrameServices().PopScreen();
    if (!MpSession)
        RunStartEvents(*this);
    // Placed a second time, now that the start events have run.
    PlaceCamera(kind);
    return true;
}
