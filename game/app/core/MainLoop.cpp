/*
 * Runs the game pass by pass until it quits. A normal pass gathers input, turns the elapsed
 * milliseconds into ticks and calls WarRender, which draws either a menu frame or a battle frame.
 * A battle frame advances the clock, runs due events and queued commands, then updates and draws
 * the world, taking in session packets between stages. realTicks follows the wall clock and drives
 * camera and autosave, while frameTicks carries speed, pause and lockstep. On quitting, a loaded
 * battle is unloaded before the worker pool and the application shut down.
 */
#include "game/app/core/MainLoop.h"

#include "engine/core/CBench.h"
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "engine/world/terrain/QVTerrain.h"
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/input/MainWnd.h"
#include "game/app/shared/Camera.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/SoundEffects.h"
#include "game/app/shared/VariableStore.h"
#include "game/app/shared/WorldFrame.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/GameTime.h"
#include "game/foundation/threads/ThreadPool.h"
#include "game/map/BattleMap.h"
#include "game/net/LobbyClient.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Path.h"
#include "platform/win32/VirtualKeys.h"

#include <MyGUI_InputManager.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

// Tick count at which PaceFrame last let a frame through; the next frame is timed from it.
DWORD lastFrameTime = 0;
bool CloseAfterFirstFrame = false;

// Starting depth for overlays, one unit beyond the near plane so that they are not clipped: a
// plane at 5 gives 6, and no camera gives 1.
float NearClipDepth() {
    return QV.activeCamera ? QV.activeCamera->nearClip + 1.0f : 1.0f;
}

namespace {

constexpr DWORD kFrameMilliseconds = 16;
constexpr DWORD kMinimisedSleep = 1000;
// The predefined text variable that shows the game time.
constexpr int kTimerVariable = 9;
// The campaign map's game speed at which its time runs as fast as real time.
constexpr int64_t kNormalCampaignSpeed = 10;

FrameServices& Services() {
    return ActiveFrameServices();
}

bool InSession() {
    return ActiveGuiServices().InMultiplayerSession();
}

// Clicks, wheel and key states hold for one pass. This must run before the messages are pumped, or
// it would wipe the input that has just arrived.
void ResetPassInput(GameApp& app) {
    app.toolTipLines.clear();
    gameMouse.rightPressX = gameMouse.x;
    gameMouse.rightPressY = gameMouse.y;
    gameMouse.leftPressed = gameMouse.leftClicked = false;
    gameMouse.rightClicked = gameMouse.doubleClicked = false;
    WheelNotches = 0.0f;
    TheMap.keyState.fill(0);
}

CQKVBaseMgr* GuiShell(const GameApp& app) {
    return app.layoutRegistry ? app.layoutRegistry->manager.get() : nullptr;
}

void CaptureGuiInput(GameApp& app) {
    CQKVBaseMgr* shell = GuiShell(app);
    if (!shell) {
        return;
    }
    shell->CaptureInput();
    // While the GUI holds the right button, the pointer position is taken from MyGUI.
    if (shell->rightButtonHeld) {
        const MyGUI::IntPoint at = MyGUI::InputManager::getInstance().getMousePosition();
        gameMouse.x = at.left;
        gameMouse.y = at.top;
    }
}

bool Minimised(const GameApp& app) {
    return app.mainWnd && (GetWindowLongA(app.mainWnd, GWL_STYLE) & WS_MINIMIZE) != 0;
}

// Back from minimised: the GUI lets go of the mouse, the last frame is shown
// again and the ticks start afresh, so the minimised time is no frame.
void Restored(GameApp& app) {
    if (CQKVBaseMgr* shell = GuiShell(app)) {
        shell->rightButtonHeld = false;
        shell->captureMode = CaptureNone;
    }
    QV.Flip();
    if (app.mainWindow) {
        app.mainWindow->cursorStale = true;
    }
    app.lastTickCount = GetTickCount();
}

void PassInput(GameApp& app) {
    if (app.mainWindow) {
        app.mainWindow->DispatchKeys();
    }
    app.aiCount = 0;
    if (app.mainWindow) {
        app.mainWindow->HandlePointer();
    }
    app.pathCount = app.pathCount2 = 0;
    QV.timer.GetTicks();
}

void PaceFrame() {
    // The subtraction is unsigned, so it survives the tick count wrapping round: from 0xFFFFFFF8
    // to 8 is 16 ms, and the wait ends. At 16 ms a frame the rate stays below 63 per second.
    while (GetTickCount() - lastFrameTime < kFrameMilliseconds) {
        Sleep(1);
    }
    lastFrameTime = GetTickCount();
}

void ShowGameTime() {
    if (App.variables) {
        // The campaign map shows the time without seconds.
        const bool seconds = !ActiveGuiServices().IsCampaignMap();
        App.variables->SetTextByIndex(kTimerVariable, FormatGameTime(CurrentGameTime, seconds));
    }
}

// A menu frame: the queue runs forced, then either the custom screen or the
// GUI over black is drawn.
int MenuFrame(GameApp& app, int32_t mode) {
    app.SetCursorKind(kCurrentCursor);
    app.commandQueue.RunCommandQueue(true, true, app.frameTicks);
    Services().HandleScreenKeys();
    if (mode == 1) {
        Services().DrawLoadingFrame(app.overlayDepth, app.realTicks, mode, std::string());
    } else if (app.layoutRegistry && app.layoutRegistry->manager &&
               !app.layoutRegistry->manager->layouts.empty()) {
        app.layoutRegistry->DrawMenuFrame();
    }
    app.inBattleFrame = false;
    UpdateSfxListener();
    return 1;
}

void CameraKeys(GameApp& app) {
    const bool focused = app.mainWnd != nullptr;
    // While the player is chatting or typing a command the keys must not move the camera as well.
    if (app.chatMode != 0 || app.commandInput || !ActiveGuiServices().BattleTerrainLoaded() ||
        !focused) {
        return;
    }
    bool moved = false;
    // With "hitsmove" on, the keys drive the selected unit instead of the camera, except on the
    // campaign map.
    if (!ActiveGuiServices().IsCampaignMap() && OptionValue("hitsmove") != 0) {
        moved = Services().DriveSelectedUnit(app.realTicks);
    } else {
        moved = MoveCameraByKeys(TheMap, app.realTicks, false);
    }
    if (moved && app.layoutRegistry) {
        app.layoutRegistry->CloseMouseCenteredLayout();
    }
}

// Called between the stages of a battle frame, so packets need not wait for the whole frame to
// finish.
void Pump() {
    if (InSession()) {
        Services().ReceivePackets();
    }
}

void TerrainPhases(GameApp& app) {
    ClampCameraHeight();
    if (TheMap.terrain) {
        // The terrain takes the time as a fraction of a day: 1.25 days becomes 0.25, while exactly
        // 1.0 is passed on as it is.
        const double days = static_cast<double>(CurrentGameTime) / kTicksPerDay;
        TheMap.terrain->timeOfDay = static_cast<float>(days > 1.0 ? days - std::floor(days) : days);
    }
    if (!InSession()) {
        // The result is dropped, so the call matters only for its effect on the random sequence; a
        // session skips it.
        RandRange(345, 9786);
    }
    RunAutosave(app);
    {
        CBench bench("WarRender,Update");
        Services().UpdateEffects(app.realTicks);
        UpdateWorld(TheMap, app.frameTicks);
    }
    Pump();
    CBench bench("WarRender,Land Render");
    Services().RenderLand(app.frameTicks);
    // Moves the depth slightly towards the viewer, for instance from 6.0 to 5.99, so the tool tip
    // lies in front of overlays at the earlier depth.
    app.overlayDepth -= 0.01f;
    Services().DrawToolTip(app.overlayDepth);
}

int BattleFrame(GameApp& app) {
    CBench all("WarRender,--ALL--");
    app.inBattleFrame = true;
    const int32_t mode = ActiveGuiServices().CurrentInputMode(true);
    // Playback does not advance the clock here. In a paused single-player battle frameTicks is 0,
    // so the clock stands still as well.
    if (!app.replayMode) {
        CurrentGameTime += app.frameTicks;
    }
    ShowGameTime();
    const bool popUp = app.layoutRegistry && app.layoutRegistry->IsTopMouseCentered();
    // A mouse-centred layout over mode 2 still lets the camera keys work; otherwise modes 2 and 3
    // give the keys to the screen.
    if (mode == 2 && popUp) {
        UpdateCameraAxes(TheMap);
        CameraKeys(app);
    } else if (mode == 2 || mode == 3) {
        app.SetCursorKind(0);
        // A handled key ends the frame here: no events, commands or flip follow, although the
        // clock has already moved on.
        if (Services().HandleScreenKeys()) {
            UpdateSfxListener();
            return 1;
        }
    } else {
        CameraKeys(app);
    }
    {
        CBench bench("WarRender,Events");
        Services().RunDueEvents();
    }
    Pump();
    {
        CBench bench("WarRender,FreeComm");
        app.commandQueue.RunCommandQueue(true, false, app.frameTicks);
    }
    Pump();
    if (ActiveGuiServices().BattleTerrainLoaded()) {
        TerrainPhases(app);
    } else {
        // With no terrain to draw, the loop idles at no more than about 20 frames per second.
        Sleep(50);
    }
    Pump();
    if (mode != 1) {
        CBench bench("WarRender,Sound");
        UpdateSfx();
    }
    Pump();
    CBench bench("WarRender,Flip");
    QV.Flip();
    return 0;
}

// Without a display one frame is all there is to see; the terminal is told
// so, and where the log is.
void CloseWithoutDisplay(const GameApp& app) {
    const bool menu = app.layoutRegistry && app.layoutRegistry->manager &&
                      !app.layoutRegistry->manager->layouts.empty();
    Log("%s; closing without a display", menu ? "Main menu shown" : "No main menu");
    std::printf("VUXKT ran on the memory device, which shows nothing, and closed %s; log: %s\n",
                menu ? "after the main menu" : "without showing the main menu",
                plat::ResolvePath(GameLogPath).c_str());
    std::fflush(stdout);
    // Posting only queues the close, so the current pass ends normally and a later PumpMessages
    // delivers it.
    PostMessageA(app.mainWnd, WM_CLOSE, 0, 0);
}

// A battle still loaded as the game quits goes down once, as Main Menu would
// take it, while the engine still runs.
void LeaveBattleOnQuit(GameApp& app) {
    // UnloadLevel clears levelReady, so a second call does nothing. RunMainLoop relies on that,
    // since RunPass may already have made the first.
    if (app.levelReady && !app.unloading) {
        app.UnloadLevel(false);
    }
}

} // namespace

void PumpMessages() {
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A Ctrl press that arrives as a system key, as it does while Alt is held, is dropped and
        // does not reach the window procedure.
        if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_CONTROL) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void AdvanceTicks(GameApp& app, DWORD now) {
    // Unsigned as in PaceFrame, so a wrapped tick count still gives the right difference.
    const DWORD elapsed = now - app.lastTickCount;
    app.lastTickCount += elapsed;
    // Multiplied in 64 bits before the division, so a long gap does not overflow; the result is
    // then capped to fit 32 bits.
    const int64_t real = int64_t{elapsed} * kTicksPerSecond / 1000;
    app.realTicks = static_cast<int32_t>(std::min<int64_t>(real, INT32_MAX));
    // At least one tick goes into the time warp, so a pass too short to yield a whole tick does
    // not stall the game.
    int64_t frame = std::max<int64_t>(real * OptionLimits.speedMulti, 1);
    frame *= OptionValue("timewarp");
    // The campaign map runs at its own speed, tenths of real time.
    if (IsCampaignMap)
        frame = frame * app.gameSpeed / kNormalCampaignSpeed;
    app.totalRealTicks += app.realTicks;
    app.frameTicks = static_cast<int32_t>(std::clamp<int64_t>(frame, INT32_MIN, INT32_MAX));
    if (app.paused) {
        app.frameTicks = 0;
    }
    // Comes last on purpose: in a session the lockstep's step replaces everything worked out
    // above, including speed, time warp and pause.
    if (InSession()) {
        app.frameTicks = Services().LockstepStep();
    }
}

int GameApp::RunMainLoop() {
    QV.appActive = 1;
    lastTickCount = GetTickCount();
    WorkerPool.Start();
    while (!quitRequested && RunPass()) {
    }
    // Covers a quit that ends the loop from its own condition; RunPass makes the same call before
    // it shuts the engine down.
    LeaveBattleOnQuit(*this);
    Sleep(250);
    WorkerPool.Stop();
    Shutdown();
    ShutdownGameEnvironment();
    return exitCode;
}

bool GameApp::RunPass() {
    ResetPassInput(*this);
    PumpMessages();
    CaptureGuiInput(*this);
    if (mainWindow) {
        mainWindow->cursorStale = false;
    }
    if (quitRequested) {
        LeaveBattleOnQuit(*this);
        QV.appActive = 0;
        QV.Shutdown();
        return false;
    }
    if (Minimised(*this)) {
        // Flips once on being minimised. After that a pass only handles messages and input about
        // once a second, with no ticks and no drawing.
        if (!minimisedPass) {
            QV.Flip();
        }
        Sleep(kMinimisedSleep);
        minimisedPass = true;
        return true;
    }
    if (minimisedPass) {
        minimisedPass = false;
        Restored(*this);
    }
    PassInput(*this);
    AdvanceTicks(*this, GetTickCount());
    // The lobby library delivers its events here, on this thread.
    LobbyPumpEvents();
    WarRender(*this);
    if (CloseAfterFirstFrame && mainWnd) {
        CloseWithoutDisplay(*this);
    }
    return true;
}

// Returns 0 only after a complete battle frame; a quit, a menu frame or a key handled by a screen
// gives 1.
int WarRender(GameApp& app) {
    const int32_t mode = Services().ScreenFrameMode();
    if (app.quitRequested) {
        return 1;
    }
    if (GameMusic.playing) {
        GameMusic.Update();
    }
    // Set anew each frame, because TerrainPhases takes a little off it.
    app.overlayDepth = NearClipDepth();
    PaceFrame();
    if (mode == 1) {
        return MenuFrame(app, mode);
    }
    if (app.layoutRegistry && GetUiMode(*app.layoutRegistry) == 1) {
        return MenuFrame(app, mode);
    }
    return BattleFrame(app);
}

void RunAutosave(GameApp& app) {
    const int32_t minutes = OptionValue("autosave");
    if (minutes <= 0 || app.replayMode) {
        return;
    }
    // Counted in real ticks, so pausing or speeding up the battle does not shift the saves.
    app.autosaveCountdown -= app.realTicks;
    if (app.autosaveCountdown >= 0) {
        return;
    }
    const bool session = InSession();
    char name[32];
    std::snprintf(name, sizeof(name), session ? "_automulti%d.sav" : "_autosave%d.sav",
                  app.autosaveIndex);
    // Ten names, 0 to 9, are used in turn, so the eleventh save replaces the first.
    if (++app.autosaveIndex > 9) {
        app.autosaveIndex = 0;
    }
    // On the campaign map nothing is saved, but the index and countdown move on all the same.
    if (!ActiveGuiServices().IsCampaignMap()) {
        Services().SaveGame(name);
    }
    // A session waits at least five minutes: an option of 2 gives 5 there and 2 in single play.
    app.autosaveCountdown = (session ? std::max(minutes, 5) : minutes) * kTicksPerMinute;
}
