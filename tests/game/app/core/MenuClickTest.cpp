// The main menu used with the mouse through the main window, as a player
// uses it: a move over a button highlights it, a click on Quit ends the game
// with 0. Once in-process on the memory device (the start without a display),
// with the mouse events in SDL's queue; once as the game program on the
// OpenGL device in an X display, with X test events (the ctest entry
// test_game_app_gl_clicks runs it under xvfb-run).
#include "game/app/core/Startup.h"
#include "game/foundation/system/CommandLine.h"
#include "platform/win32/WindowRegistry.h"
#include "tests/game/app/core/AppFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestChild.h"

#include <MyGUI_VertexData.h>
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Where the main menu's buttons lie in a 1024 x 768 window: the menu panel
// is centred, the buttons placed in it by content/Base/Layout/mainmenu.layout.
struct MenuButton {
    int left, top, width, height;
    int CentreX() const { return left + width / 2; }
    int CentreY() const { return top + height / 2; }
};
constexpr MenuButton kSandbox{412, 274, 200, 36};
constexpr MenuButton kQuit{412, 544, 200, 36};
// The button skin's colours (VUXKT_Skin.tga): normal, and highlighted under
// the mouse; in texture coordinates the highlighted picture is the right half.
constexpr uint32_t kButtonNormal = 0x28345A;
constexpr uint32_t kButtonHighlighted = 0x46588C;

// --- memory device -------------------------------------------------------

void PushMouse(Uint32 window, Uint32 type, const MenuButton& button) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = window;
        event.motion.x = button.CentreX();
        event.motion.y = button.CentreY();
    } else {
        event.button.windowID = window;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.clicks = 1;
        event.button.x = button.CentreX();
        event.button.y = button.CentreY();
    }
    SDL_PushEvent(&event);
}

// The smallest horizontal texture coordinate of the GUI quad drawn over the
// whole of `button` (the button's skin, not its caption's glyphs); -1 when none.
float SkinU(const plat::memd3d::CallLog& log, const MenuButton& button) {
    for (const plat::memd3d::DeviceCall& call : log.Calls()) {
        if (call.name != "DrawPrimitive" || call.stride != sizeof(MyGUI::Vertex)) {
            continue;
        }
        std::vector<MyGUI::Vertex> v(call.vertices.size() / sizeof(MyGUI::Vertex));
        std::memcpy(v.data(), call.vertices.data(), v.size() * sizeof(MyGUI::Vertex));
        for (size_t first = 0; first + 6 <= v.size(); first += 6) {
            float left = 2.0f, right = -2.0f, top = -2.0f, bottom = 2.0f, u = 1.0f;
            for (size_t i = first; i < first + 6; ++i) {
                left = std::min(left, v[i].x);
                right = std::max(right, v[i].x);
                top = std::max(top, v[i].y);
                bottom = std::min(bottom, v[i].y);
                u = std::min(u, v[i].u);
            }
            // Back from the view's -1..1 to pixels (half a pixel off, as drawn).
            const long x0 = std::lround((left + 1.0f) * 512.0f + 0.5f);
            const long x1 = std::lround((right + 1.0f) * 512.0f + 0.5f);
            const long y0 = std::lround((1.0f - top) * 384.0f + 0.5f);
            const long y1 = std::lround((1.0f - bottom) * 384.0f + 0.5f);
            if (x0 == button.left && y0 == button.top && x1 == button.left + button.width &&
                y1 == button.top + button.height) {
                return u;
            }
        }
    }
    return -1.0f;
}

using MenuClickTest = AppTest;

TEST_F(MenuClickTest, OnTheMemoryDeviceAButtonHighlightsUnderTheMouseAndQuitEndsTheLoop) {
    if (!InOwnProcess("MenuClickTest.*", dir.path()))
        return;
    ASSERT_NO_FATAL_FAILURE(StartGame());
    SDL_Window* sdl = plat::SdlWindowOf(App.mainWnd);
    ASSERT_NE(sdl, nullptr);
    const Uint32 window = SDL_GetWindowID(sdl);

    plat::memd3d::CallLog& log = Memory().Log();
    ASSERT_TRUE(App.RunPass());
    EXPECT_EQ(SkinU(log, kSandbox), 0.0f) << "no highlight before the mouse comes";
    PushMouse(window, SDL_MOUSEMOTION, kSandbox);
    log.Clear();
    ASSERT_TRUE(App.RunPass());
    EXPECT_EQ(SkinU(log, kSandbox), 0.5f) << "highlighted under the mouse";
    EXPECT_EQ(SkinU(log, kQuit), 0.0f);

    PushMouse(window, SDL_MOUSEMOTION, kQuit);
    PushMouse(window, SDL_MOUSEBUTTONDOWN, kQuit);
    PushMouse(window, SDL_MOUSEBUTTONUP, kQuit);
    int passes = 0;
    while (passes < 5 && App.RunPass()) {
        ++passes;
    }
    EXPECT_TRUE(App.quitRequested);
    EXPECT_EQ(passes, 0) << "the click ends the very next pass";
    EXPECT_EQ(App.exitCode, 0);
    App.Shutdown();
    ShutdownGameEnvironment();
    CommandLineText.clear();
    CommandLineArgs.clear();
}

// --- OpenGL device in an X display ----------------------------------------

// The game program started as a player starts it, in the game folder with
// its own user folder, on the OpenGL device of the display; killed when the
// object goes while it still runs.
class GameProcess {
public:
    explicit GameProcess(const std::string& userFolder) {
        // Mesa's llvmpipe and the desktop bus keep memory to the end of the
        // process, so a sanitizer build checks no leaks here.
        std::string sanitizer = "ASAN_OPTIONS=detect_leaks=0";
        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (text.starts_with("ASAN_OPTIONS=")) {
                sanitizer = text + ":detect_leaks=0";
            } else if (!text.starts_with("SDL_VIDEODRIVER=") &&
                       !text.starts_with("VUX_HEADLESS=") && !text.starts_with("VUX_DEVICE=")) {
                env.push_back(text);
            }
        }
        env.push_back(sanitizer);
        env.push_back("VUX_DEVICE=gl");
        env.push_back("ALSOFT_DRIVERS=null");
        std::vector<char*> envp;
        for (std::string& entry : env) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::string program = VUX_GAME_PROGRAM;
        std::string user = "-P\"" + userFolder + "\"";
        char* argv[] = {program.data(), user.data(), nullptr};
        const std::string output = userFolder + "/output.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, VUX_CONTENT_DIR);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        if (pid_ > 0) {
            pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
        }
    }
    ~GameProcess() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            Ended();
        }
        if (pidfd_ >= 0) {
            close(pidfd_);
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool Started() const { return pidfd_ >= 0; }
    // Readable once the process has ended.
    int EndFd() const { return pidfd_; }
    // The wait status once the process has ended (it is reaped then).
    std::optional<int> Ended() {
        int status = 0;
        if (!status_ && pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    std::optional<int> status_;
};

// The X display the test runs in: the game's main window once it is mapped,
// its pixels, the pointer and its button driven through the test extension.
class XDriver {
public:
    XDriver() : display_(XOpenDisplay(nullptr)) {
        int error = 0;
        int major = 0;
        int minor = 0;
        if (display_ && XTestQueryExtension(display_, &error, &error, &major, &minor) &&
            XDamageQueryExtension(display_, &damageEvent_, &error)) {
            XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
            usable_ = true;
        }
    }
    // The damage record goes with the window or the connection.
    ~XDriver() {
        if (display_) {
            XCloseDisplay(display_);
        }
    }
    XDriver(const XDriver&) = delete;
    XDriver& operator=(const XDriver&) = delete;

    bool Usable() const { return usable_; }

    // Handles X events and the game's end until `done` answers true (after
    // the window's contents changed, the game ended or at once) or a minute
    // passes; the last answer of `done`.
    bool Await(GameProcess& game, const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (true) {
            while (XPending(display_) > 0) {
                XEvent event{};
                XNextEvent(display_, &event);
                Handle(event);
            }
            if (done() || game.Ended()) {
                return done();
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {game.EndFd(), POLLIN, 0}};
            if (left.count() <= 0 || poll(fds, 2, static_cast<int>(left.count())) == 0) {
                return done();
            }
        }
    }

    bool HasWindow() const { return window_ != 0; }

    // Whether every pixel of the button's plain part (inside its border, left
    // of its caption) has the colour.
    bool ButtonIs(const MenuButton& button, uint32_t colour) const {
        constexpr int kInset = 8;
        constexpr int kWidth = 20;
        XImage* image = XGetImage(display_, window_, button.left + kInset, button.top + kInset,
                                  kWidth, button.height - 2 * kInset, AllPlanes, ZPixmap);
        if (!image) {
            return false;
        }
        bool same = true;
        for (int y = 0; y < image->height && same; ++y) {
            for (int x = 0; x < image->width && same; ++x) {
                same = (XGetPixel(image, x, y) & 0xFFFFFF) == colour;
            }
        }
        XDestroyImage(image);
        return same;
    }

    void MoveTo(const MenuButton& button) {
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), button.CentreX(),
                              button.CentreY(), &x, &y, &child);
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XFlush(display_);
    }

    void Click() {
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XFlush(display_);
    }

private:
    // The main window is the one of 1024 x 768 mapped on the root; its
    // drawing is then watched.
    void Handle(const XEvent& event) {
        if (event.type == MapNotify && !window_) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display_, event.xmap.window, &attributes) &&
                attributes.width == 1024 && attributes.height == 768) {
                window_ = event.xmap.window;
                damage_ = XDamageCreate(display_, window_, XDamageReportNonEmpty);
            }
        } else if (event.type == damageEvent_ + XDamageNotify) {
            XDamageSubtract(display_, damage_, None, None);
        }
    }

    Display* display_;
    bool usable_ = false;
    int damageEvent_ = 0;
    Window window_ = 0;
    Damage damage_ = 0;
};

TEST(GlWindowClickTest, AButtonHighlightsUnderThePointerAndAClickOnQuitEndsTheGame) {
    if (!std::getenv("DISPLAY")) {
        GTEST_SKIP() << "needs an X display: the test_game_app_gl_clicks entry gives it one";
    }
    XDriver x;
    ASSERT_TRUE(x.Usable()) << "the display needs the XTEST and DAMAGE extensions";
    TempDir user;
    GameProcess game(user.path());
    ASSERT_TRUE(game.Started());

    ASSERT_TRUE(x.Await(game, [&] {
        return x.HasWindow() && x.ButtonIs(kSandbox, kButtonNormal) &&
               x.ButtonIs(kQuit, kButtonNormal);
    })) << "the main menu was not shown";
    x.MoveTo(kSandbox);
    EXPECT_TRUE(x.Await(game, [&] {
        return x.ButtonIs(kSandbox, kButtonHighlighted) && x.ButtonIs(kQuit, kButtonNormal);
    })) << "the button under the pointer is not highlighted";
    x.MoveTo(kQuit);
    x.Click();
    ASSERT_TRUE(x.Await(game, [&] { return game.Ended().has_value(); }))
        << "the game still runs after the click on Quit";
    const int status = *game.Ended();
    std::ifstream output(user.path() + "/output.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "wait status " << status << "; the game's output:\n"
        << output.rdbuf();
}

} // namespace
