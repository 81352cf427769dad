/*
 * Keeps the application's shared state and the rules for changing it: timed commands, pausing, the
 * cursor and the final shutdown. Pause requests meet in SetPaused, which may refuse them, so the
 * callers read `paused` back instead of assuming success. Cursors are loaded on first use, kept by
 * kind, and fall back to a pointer drawn in memory. Shutdown takes the parts down in a fixed
 * order, from those that use the engine and window to the window itself.
 */
#include "game/app/shared/GameApp.h"

#include "engine/core/QVEngine.h"
#include "game/app/core/MainLoop.h"
#include "game/app/input/MainWnd.h"
#include "game/app/shared/Camera.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/SoundEffects.h"
#include "game/app/shared/VariableStore.h"
#include "game/app/sound/SoundDevice.h"
#include "game/battle/MapLocation.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/Arsenal.h"
#include "game/map/ArtyTables.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/BattleScript.h"
#include "game/units/FormationTable.h"
#include "game/units/StateTables.h"
#include "platform/win32/Com.h"
#include "platform/win32/Cursor.h"

GameApp App;

namespace {

// The position in this table is the cursor kind, so the order must match the kind numbers and the
// count must be kCursorKinds.
constexpr const char* kCursorFiles[kCursorKinds] = {
    "main.cur", "pause.cur", "game.cur", "button.cur", "target.cur", "guard.cur", "join.cur",
};

// The program's own pointer ("IDC_POINTER"): a white arrow with a black
// edge, hot spot at its tip.
HCURSOR BuiltInPointer() {
    // Built once, at the first call, and then shared by every later one.
    static HCURSOR pointer = [] {
        plat::CursorImage image;
        image.width = image.height = 32;
        image.pixels.assign(32 * 32 * 4, 0);
        for (int y = 0; y < 20; ++y) {
            // The rows widen from 1 pixel at y 0 to 14 at y 13, then narrow from 14 at y 14 to 9
            // at y 19. Pixels outside keep alpha 0 and stay transparent.
            const int width = y < 14 ? y + 1 : 14 - (y - 14);
            for (int x = 0; x < width; ++x) {
                uint8_t* pixel = &image.pixels[static_cast<size_t>(y * 32 + x) * 4];
                const uint8_t shade = (x == 0 || x == width - 1 || y == 19) ? 0 : 255;
                pixel[0] = pixel[1] = pixel[2] = shade;
                pixel[3] = 255;
            }
        }
        return plat::CreateCursorFromImage(std::move(image));
    }();
    return pointer;
}

// `kind` must be a valid index, which SetCursorKind checks before calling. A missing or unreadable
// file yields the built-in pointer, so the result is cached and the file is not searched for
// again.
HCURSOR LoadCursorKind(int32_t kind) {
    FileSearch search;
    MakeFileSearch(nullptr, kCursorFiles[kind], search, "Graphics\\Misc\\", 0);
    const std::string path = search.LastPath();
    HCURSOR cursor = path.empty() ? nullptr : LoadCursorFromFileA(path.c_str());
    return cursor ? cursor : BuiltInPointer();
}

} // namespace

GameApp::GameApp()
    : drills(std::make_unique<FormationTable>()),
      unitAttributes(std::make_unique<UnitAttributeTable>()),
      stateTables(std::make_unique<StateTables>()), artyTables(std::make_unique<ArtyTables>()),
      arsenal(std::make_unique<Arsenal>()) {
    unitHotkeys.fill(-1);
    debugLines.emplace_back(" ");
}
GameApp::GameApp(GameApp&&) noexcept = default;
GameApp& GameApp::operator=(GameApp&&) noexcept = default;
GameApp::~GameApp() = default;

void GameApp::QueueCommandAt(int32_t time, const GameCommand& command) {
    // At game time 100 a command for 101 is handed to the battle script, while one for 100 or
    // earlier goes straight to the queue.
    if (time > CurrentGameTime)
        TheBattleScript.AddTimed(time, command);
    else
        QueueCommands(1, &command);
}

void GameApp::SetPaused(bool pause) {
    if (pause && ActiveGuiServices().InMultiplayerSession()) {
        return;
    }
    // A pause may not end while the campaign map's open campaign is unable to resume.
    if (!pause && ActiveGuiServices().IsCampaignMap() && ActiveFrameServices().CampaignOpen() &&
        !ActiveFrameServices().CampaignCanResume()) {
        return;
    }
    paused = pause;
    // Ending the pause also clears the key's claim on it; starting one leaves the claim as it was.
    keyPause = keyPause && paused;
}

void GameApp::TogglePauseKey() {
    SetPaused(!paused);
    // Takes the outcome and not the wish: if SetPaused refused, keyPause still agrees with the
    // real state.
    keyPause = paused;
}

void GameApp::EndWindowPause(bool stillPausing) {
    // A pause the player set by key outlives the closing of a window.
    SetPaused(stillPausing || keyPause);
}

HCURSOR GameApp::SetCursorKind(int32_t kind) {
    // Empties the cache only. cursorKind stays, so a later kCurrentCursor request loads the same
    // kind afresh.
    if (kind == kForgetCursors) {
        cursors.fill(nullptr);
        return nullptr;
    }
    if (kind == kCurrentCursor) {
        kind = cursorKind;
    }
    HCURSOR cursor = BuiltInPointer();
    // A kind outside the table gets the built-in pointer and is still remembered as the current
    // kind.
    if (kind >= 0 && kind < kCursorKinds) {
        HCURSOR& cached = cursors[static_cast<size_t>(kind)];
        if (!cached) {
            cached = LoadCursorKind(kind);
        }
        cursor = cached;
    }
    // The device is told only when the kind changes; a kCurrentCursor request has become the
    // current kind above and so just returns the handle.
    if (kind != cursorKind && QV.device) {
        SetDeviceCursor(QV.device, cursor);
    }
    cursorKind = kind;
    return cursor;
}

void GameApp::Shutdown() {
    if (mainWnd) {
        ShowWindow(mainWnd, SW_HIDE);
    }
    StopMusic();
    GameMusic.Shutdown();
    // With execute false this discards the pending commands, so none of them runs against screens
    // and units that are being taken down.
    commandQueue.RunCommandQueue(false, true, 0);
    ActiveFrameServices().UnloadScreens();
    if (layoutRegistry) {
        layoutRegistry->ShutdownGui();
        layoutRegistry.reset();
    }
    // The engine goes before its window is destroyed, and after the screens and the GUI, which
    // were drawn through it.
    QV.Shutdown();
    ClearSfxTable();
    ShutdownSoundDevice();
    if (mainWnd) {
        ShowWindow(mainWnd, SW_HIDE);
        DestroyWindow(mainWnd);
        mainWnd = nullptr;
    }
    mainWindow.reset();
    // Comes after the engine, music and sound have been shut down, because COM objects must be
    // released before COM is closed on this thread.
    CoUninitialize();
    Log("Shut down");
}
