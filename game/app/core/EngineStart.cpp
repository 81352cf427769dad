// The engine's start inside the window creation, and the two hooks the
// engine calls back: its log lines and the package folder.
#include "engine/core/QVEngine.h"
#include "game/app/core/MainLoop.h"
#include "game/app/core/Startup.h"
#include "game/app/input/MainWnd.h"
#include "game/app/shared/CommandMap.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/SoundEffects.h"
#include "game/app/shared/WorldFrame.h"
#include "game/app/sound/SoundDevice.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/GfxSprite.h"
#include "game/screens/ScreenManager.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Path.h"

#include <cstdlib>
#include <cstring>

namespace {

// The splash picture stretched over the whole window for one frame; a black
// frame when the picture is missing. The caller frees the sprite.
void ShowSplash(const GameApp& app, GfxSprite& splash) {
    // The pipeline is set and the frame begun whether or not the picture loaded; only the drawing
    // depends on it.
    GfxSprite::InitScreenSprite(&splash, "SPLASH_QKV_LOGO.DDS", 1024, 768, 1, 1);
    const bool loaded = GfxSprite::Load(&splash, "Graphics\\Screens\\");
    QV.SetD3DPipeline(QV.settings.pipelineMode);
    QV.NewFrame();
    if (loaded) {
        GfxSprite::DrawStretched(&splash, SpriteRect{0, 0, app.width, app.height}, 0, 0,
                                 NearClipDepth(), false);
    }
    QV.RenderFrame();
    QV.Flip();
}

void ApplyDeviceQuality(const GameApp& app) {
    if (app.antiA != 0) {
        QV.SetMultisampling(1);
    }
    // Zero or less leaves the filter settings of the engine untouched.
    if (app.anso > 0) {
        QV.settings.textureReduction = -1;
        QV.TexFilterMode(3, 3);
        QV.SetMaxAnisotropy(static_cast<float>(app.anso));
    }
}

void StartSound(GameApp& app) {
    GameSoundDevice = std::make_unique<SoundDevice>();
    std::string error;
    // A failed start is only logged: the effect table is still loaded and the game goes on without
    // ending the start-up.
    if (GameSoundDevice->Initialize(app.mainWnd, error) != 0) {
        Log("Error loading DirectSound");
        Log("%s", error.c_str());
    }
    StopAllSfx(Sfx, true);
    LoadSfxTable();
    const char* click = GetDefine("ButtonClick", nullptr);
    // The define is optional; a missing or empty one plays no sound.
    if (click && *click) {
        PlaySfx(GetSfx(click), std::nullopt, 0.0f);
    }
}

} // namespace

Quorvane::QVMP3 GameMusic;

// Brings up the engine first, since the splash, the GUI and the callbacks all need it, then the
// screens, music and sound behind the splash. The counters are cleared and `started` is set only
// at the end, when the slow loading is over. Music and sound failures do not stop it, and it
// returns 1 whenever it returns.
int32_t StartEngine(int32_t displayMode, GameApp& app) {
    InitWorldEngine(app.width, app.height, displayMode);
    GfxSprite splash;
    ShowSplash(app, splash);
    // Made before EndRenderCallback is registered, which draws the GUI through this registry.
    app.layoutRegistry = std::make_unique<LayoutRegistry>();
    app.layoutRegistry->StartGui();
    QV.gameEngine.RegisterHUDFunction(HUD);
    QV.gameEngine.RegisterPackageFunction(PackageFolderCallback);
    QV.gameEngine.RegisterPostDrawFunction(ZelkUnits);
    QV.gameEngine.RegisterEndRenderFunction(EndRenderCallback);
    ApplyDeviceQuality(app);
    ActiveFrameServices().LoadScreens(true);
    InstallCommandMapOpener(
        [](const GameCommand& command) { return TheScreens.OpenCommandMap(command); });
    QV.timer.Initialize(60);
    QV.SetD3DPipeline(1);
    if (GameMusic.Initialize() != 0) {
        Log("Error loading DirectMusic");
    }
    // ShowSplash leaves the frames to its caller, and the picture is not drawn again after this
    // point.
    GfxSprite::FreeFrames(&splash);
    StartSound(app);
    ActiveFrameServices().PopScreen();
    app.layoutRegistry->SwitchLayout("mainmenu");
    // The overlay shows the time since this count, so it starts after loading and not before.
    app.lastTickCount = GetTickCount();
    // The second start replaces the rate of 60 used while loading. DrawDebugOverlay closes its
    // frame count at the same figure, 360 ticks.
    QV.timer.Initialize(360);
    QV.timer.GetTicks();
    app.realTicks = app.framesCounted = app.fpsTicks = app.fps = 0;
    CurrentGameTime = 0;
    app.cursorShown = true;
    // Takes away the Windows pointer; the device's own cursor is shown instead when there is a
    // device.
    SetCursor(nullptr);
    if (QV.device) {
        QV.device->ShowCursor(TRUE);
    }
    app.started = true;
    LogActiveMods();
    return 1;
}

void EngineLogCallback(const std::string& line) {
    // The search starts at index 1, so a tag at the very start of the line does not match. An
    // empty line matches nothing and reaches the log as "No Message!".
    if (line.find("(INFO)", 1) != std::string::npos) {
        return;
    }
    if (line.find("(FATAL)", 1) != std::string::npos) {
        Log("%s", line.c_str());
        MessageBoxA(App.mainWnd, line.c_str(), kGameTitle, 0);
        // Ends the process at once, without destructors or exit handlers, so GameApp::Shutdown
        // does not run. The log line and the message box must come before it.
        std::_Exit(1);
    }
    // After a reset the window is told that its cursor is out of date; the line itself still goes
    // on to the log.
    if (line.find("Device Reset") != std::string::npos && App.mainWindow) {
        App.mainWindow->cursorStale = true;
    }
    if (line.find("Systemtp0.tga", 1) != std::string::npos) {
        return;
    }
    Log("%s", line.empty() ? "No Message!" : line.c_str());
}

// `name` is both input and output, a buffer of kPackageNameSize bytes. The given name is copied
// out first, then the buffer is emptied, so each early return hands the engine an empty string.
void PackageFolderCallback(char* name) {
    const std::string given(name, strnlen(name, kPackageNameSize));
    name[0] = '\0';
    if (!plat::IsBareFileName(given)) {
        Log("Package name '%s' refused: it is no bare file name", given.c_str());
        return;
    }
    FileSearch search;
    MakeFileSearch(nullptr, given.c_str(), search, "Maps\\packages\\", 0);
    const std::string path = search.LastPath();
    // The test uses >= because the terminator needs a byte too: the longest path that fits has
    // kPackageNameSize - 1 characters.
    if (path.size() >= kPackageNameSize) {
        Log("Package path of '%s' too long", given.c_str());
        return;
    }
    std::memcpy(name, path.c_str(), path.size() + 1);
}
