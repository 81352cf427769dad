/*
 * Takes the program from its command line to the running main loop. WinMain registers the window
 * class, splits the command line and calls InitApplication, which prepares the engine's paths and
 * log, the content sources, the variable store and the options before CreateMainWindow makes the
 * window and starts the engine. The steps hand their results on through the globals App, QV and
 * CommandLineArgs, so their order matters. If the class or the window cannot be made, WinMain
 * returns 0 and the loop never runs.
 */
#include "game/app/core/Startup.h"

#include "engine/core/QVEngine.h"
#include "engine/core/QVWindowLink.h"
#include "game/app/core/MainLoop.h"
#include "game/app/input/MainWnd.h"
#include "game/app/shared/Camera.h"
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/VariableStore.h"
#include "game/app/shared/WorldFrame.h"
#include "game/foundation/env/CommandSwitches.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/CommandLine.h"
#include "game/foundation/tables/IniMap.h"
#include "game/map/BattleMap.h"
#include "game/map/MapLaterSteps.h"
#include "game/screens/fonts/MessagePanel.h"
#include "game/screens/lists/ListProviders.h"
#include "platform/win32/Com.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Random.h"

#include <charconv>
#include <ctime>
#include <filesystem>

namespace {

constexpr const char* kClassName = "QKVClass";
constexpr const char* kWindowTitle = "ZelkSoftDev";
constexpr const char* kProgramName = "VuxKT";
constexpr const char* kDefaultNatServer = "127.0.0.1";

} // namespace

// CreateWindowExA finds the class by kClassName, so this has to succeed before CreateMainWindow
// runs. Without CS_DBLCLKS Windows would send the window no double-click messages.
bool RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    return RegisterClassA(&windowClass) != 0;
}

namespace {

// A path that starts at no drive and no root is relative to the folder the
// program starts in.
bool IsRelativePath(const std::string& path) {
    // A colon anywhere counts as a drive, and an empty path counts as relative.
    return path.find(':') == std::string::npos && !path.starts_with('/') && !path.starts_with('\\');
}

// The first argument without its quotes, cut after its last separator.
std::string BaseFolder(const std::string& programPath) {
    std::string path = programPath;
    // Only the text between the quotes is kept; if the closing quote is missing, find returns npos
    // and substr keeps the whole rest.
    if (path.starts_with('"')) {
        path.erase(0, 1);
        const size_t close = path.find('"');
        path = path.substr(0, close);
    }
    // The separator stays on the result, so "C:\Games\Vux\game.exe" gives "C:\Games\Vux\". A bare
    // file name gives an empty folder.
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The engine reaches our window through its host link.
void LinkEngineToWindows() {
    Quorvane::QVWindowLink& link = Quorvane::WindowLink();
    link.getClientRect = [](HWND window, RECT* rect) {
        // When Windows cannot tell the client size, the size stored in App stands in, so the
        // engine gets a filled rectangle and true either way.
        if (!GetClientRect(window, rect)) {
            *rect = RECT{0, 0, App.width, App.height};
        }
        return true;
    };
    link.desktopBitsPerPixel = [] { return int32_t{32}; };
    link.showAndFocus = [](HWND window) { ShowWindow(window, SW_SHOW); };
    link.setForeground = [](HWND window) { BringWindowToTop(window); };
    link.hideCursor = [] { SetCursor(nullptr); };
    link.defaultProcedure = DefWindowProcA;
}

// Has to run before CreateMainWindow: winX and winY place the window, and the command-line
// switches read there may still replace them.
void ReadInitializationKeys(GameApp& app) {
    app.winX = GameIniGetInt("Initialization", "WinX", 0);
    app.winY = GameIniGetInt("Initialization", "WinY", 0);
    app.antiA = GameIniGetInt("Initialization", "AntiA", 2);
    app.anso = GameIniGetInt("Initialization", "Anso", 4);
    app.mipMaps = GameIniGetInt("Initialization", "MipMaps", -1);
    app.natServPort = GameIniGetInt("Initialization", "NATServPort", 61111);
    std::string address;
    app.natServIP = GameIniGetString("Initialization", "NATServIP", kDefaultNatServer, address);
}

// The command strings the multiplayer session and the lobby run to change
// screens: opening the session once hosting or joining is accepted, and going
// back to the main menu.
void SetScreenCommands(GameApp& app) {
    app.variables->SetText("$multiscreen", "multiload");
    app.variables->SetText("$mainscreen", "loadlayout:mainmenu");
}

void LogStartTime() {
    Log("%s Loaded", kProgramName);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    Log("%02d:%02d:%02d\n", local.tm_hour, local.tm_min, local.tm_sec);
}

// Runs once the engine has its device; without one, or without its capabilities, the settings stay
// as they are. A small texture limit is only logged, but anisotropy is lowered to what the card
// offers: a setting of 16 on a card with a maximum of 8 becomes 8.
void CheckDeviceLimits(GameApp& app) {
    D3DCAPS9 caps{};
    if (!QV.device || FAILED(QV.device->GetDeviceCaps(&caps))) {
        return;
    }
    Log("Ansi:%u, TexH:%u, TexW:%u\n", caps.MaxAnisotropy, caps.MaxTextureHeight,
        caps.MaxTextureWidth);
    if (caps.MaxTextureHeight < 2048 || caps.MaxTextureWidth < 2048) {
        Log("This game requires a newer video card with a max texture size of at least 2048.\n");
    }
    if (app.anso > static_cast<int32_t>(caps.MaxAnisotropy)) {
        Log("Anisotrophy set too high for this card.\n");
        app.anso = static_cast<int32_t>(caps.MaxAnisotropy);
    }
}

// One switch's number into `value`; false without the switch or with a
// value that is no number (logged).
bool NumberSwitch(const std::vector<std::string>& args, const char* name, int32_t& value) {
    const std::optional<std::string> text = ValueSwitch(args, name);
    if (!text) {
        return false;
    }
    int32_t number = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, number);
    // from_chars stops at the first character that is no digit, so "800x" parses 800 but leaves
    // stop short of the end and is refused. Empty text and numbers beyond 32 bits come back as
    // errors.
    if (error != std::errc() || stop != end) {
        Log("Switch %s ignored: '%s' is no number", name, text->c_str());
        return false;
    }
    // Written only after the whole text has parsed, so a bad switch leaves the caller's earlier
    // value standing.
    value = number;
    return true;
}

} // namespace

void ReadWindowSwitches(GameApp& app, int32_t& displayMode) {
    const std::vector<std::string> args = SwitchArguments(CommandLineText);
    NumberSwitch(args, "-X", app.winX);
    NumberSwitch(args, "-Y", app.winY);
    // Both sizes are read before the test; calling NumberSwitch inside the || would skip "-H"
    // whenever "-W" succeeded.
    const bool width = NumberSwitch(args, "-W", app.width);
    const bool height = NumberSwitch(args, "-H", app.height);
    // One size switch is enough. With "-W 800" alone the height keeps the caller's 768, and the
    // window becomes 800 by 768 with display mode -1.
    if (width || height) {
        displayMode = -1;
    }
}

int WinMain(HINSTANCE instance, HINSTANCE, const char* commandLine, int) {
    if (!RegisterMainWindowClass(instance)) {
        return 0;
    }
    App.hInstance = instance;
    SplitCommandLine(commandLine);
    // InitApplication cuts the base folder out of this argument, so it is completed first: "VUXKT"
    // started in "/games" becomes "/games/VUXKT" and the base folder "/games/". At most 512
    // characters of the current folder are used.
    if (!CommandLineArgs.empty() && IsRelativePath(CommandLineArgs[0])) {
        CommandLineArgs[0] =
            std::filesystem::current_path().string().substr(0, 512) + "/" + CommandLineArgs[0];
    }
    if (!InitApplication(App)) {
        return 0;
    }
    // Has to follow InitApplication, which creates the variable store written to here. The layout
    // command is only queued at this point.
    if (!TestMpServer.empty()) {
        App.variables->SetText("$serverip", TestMpServer);
        App.variables->SetNumber("#biamserv", 0);
        GameCommand command{};
        ParseCommand(command, "loadlayout:MultiplayerSelect", -1, -1);
        App.QueueCommands(1, &command);
    }
    return App.RunMainLoop();
}

bool InitApplication(GameApp& app) {
    CoInitialize(nullptr);
    srand(static_cast<uint32_t>(std::time(nullptr)));
    // Both seeds come from a clock that counts whole seconds, so two starts within the same second
    // get equal seeds.
    SeedListPicks(static_cast<uint32_t>(std::time(nullptr)));
    const std::string baseFolder =
        BaseFolder(CommandLineArgs.empty() ? std::string() : CommandLineArgs[0]);
    QV.fileSystem.InitPath(baseFolder.c_str());
    QV.settings.verboseLog = 1;
    QV.log.logSwitch = 0;
    QV.log.SetCallback(EngineLogCallback);
    InitGameEnvironment(baseFolder);
    TheMap.keyState.fill(0);
    PumpMessages();
    ScanContentSources(false, false);
    // ownedVariables holds the store and app.variables is a plain pointer to it, valid only as
    // long as the owner keeps this object. SetScreenCommands below already writes through it.
    app.ownedVariables = std::make_unique<VariableStore>();
    app.variables = app.ownedVariables.get();
    ApplyOptions(false);
    SetScreenCommands(app);
    ResetOnScreenMessagesHook = ClearMessagePanel;
    ReadInitializationKeys(app);
    // Loaded ahead of CreateMainWindow, which asks for "Full Screen" and "Screen Res" to choose
    // the window style and display mode.
    LoadOptions(FixedPos::FromInt(30), true);
    app.pathCheck = HasSwitch(SwitchArguments(CommandLineText), "-pathcheck");
    if (!CreateMainWindow(app)) {
        return false;
    }
    LogStartTime();
    // The cursor goes to the engine's device, so it is set after CreateMainWindow has started the
    // engine.
    SetDeviceCursor(QV.device, app.SetCursorKind(0));
    // An existing pause survives only on a campaign map with the campaign open and not able to
    // resume; in every other case the game starts unpaused.
    const bool held = ActiveGuiServices().IsCampaignMap() && ActiveFrameServices().CampaignOpen() &&
                      !ActiveFrameServices().CampaignCanResume();
    if (!held) {
        app.paused = false;
    }
    return true;
}

bool CreateMainWindow(GameApp& app) {
    // CreateWindowExA sends messages to MainWndProc before it returns, so the window object is
    // made first; its handle is filled in only afterwards.
    app.mainWindow = std::make_unique<CMainWnd>();
    const bool fullScreen = OptionValue("Full Screen") != 0;
    QV.config.windowed = fullScreen ? 0 : 1;
    SetCursor(nullptr);
    QV.EnumerateMonitors();
    // This default size must be set before ReadWindowSwitches, which overwrites only the values
    // given on the command line.
    app.width = 1024;
    app.height = 768;
    int32_t displayMode = OptionValue("Screen Res");
    ReadWindowSwitches(app, displayMode);
    // A WS_POPUP window has no frame, so the size asked for is also the client size. Full screen
    // ignores winX and winY and sits topmost at 0, 0.
    HWND window = CreateWindowExA(fullScreen ? WS_EX_TOPMOST : 0, kClassName, kWindowTitle,
                                  WS_POPUP, fullScreen ? 0 : app.winX, fullScreen ? 0 : app.winY,
                                  app.width, app.height, nullptr, nullptr, app.hInstance, nullptr);
    if (!window) {
        Log("The main window could not be made");
        return false;
    }
    app.mainWnd = window;
    app.mainWindow->window = window;
    LoadKeyBindings(*app.mainWindow);
    // The link's callbacks are in place before the engine is given the window they work on.
    LinkEngineToWindows();
    QV.SetWindow(window);
    QV.hInstance = app.hInstance;
    BringWindowToTop(window);
    SetFocus(window);
    // A full-screen window starts hidden; the engine can show it through the link's showAndFocus
    // callback.
    ShowWindow(window, fullScreen ? SW_HIDE : SW_SHOW);
    UpdateWindow(window);
    QV.appActive = 1;
    StartEngine(displayMode, app);
    CheckDeviceLimits(app);
    if (!fullScreen) {
        // Uses the size as it stands after StartEngine, which receives app and may change it.
        MoveWindow(window, app.winX, app.winY, app.width, app.height, TRUE);
    }
    return true;
}
