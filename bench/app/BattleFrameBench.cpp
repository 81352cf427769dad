// A frame of the demo battle on screen against a headless frame of it. The
// game starts in a process of its own on the OpenGL device (1024x768, SDL's
// offscreen driver) and in another on the memory device (its headless run),
// loads the demo, selects the first unit under the commander, opens its unit
// panel under the battle bar and shows five messages; then the same frames of
// a held clock that moves 16 ms a frame are timed in both. The counter
// "ratio" is the OpenGL frame's time over the headless frame's.
#include "game/app/shared/CommandParser.h"
#include "game/screens/ScreenManager.h"
#include "game/screens/fonts/MessagePanel.h"
#include "game/screens/widgets/ScrScreen.h"
#include "game/units/UnitList.h"
#include "platform/win32/Clock.h"
#include "tests/support/InProcessGame.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kLoadPasses = 2000;
constexpr int kSettlePasses = 10;
constexpr int kTimedFrames = 30;

DWORD heldClock = 100000;

bool Pass() {
    heldClock += 16;
    plat::HoldTickCount(heldClock);
    return App.RunPass();
}

// Runs the command as a click of the layouts runs it: a scenario load through
// the application's queue, the others through the unit list.
void RunCommand(const std::string& text) {
    GameCommand command{};
    ParseCommand(command, text, -1, -1);
    if (text.starts_with("loadscen:")) {
        App.QueueCommands(1, &command);
    } else {
        TheUnitList.HandleUserCommand(command, true);
    }
}

// Takes the started game into the demo battle with the unit panel open and
// the messages shown; false when it did not get there.
bool ToBattle() {
    RunCommand("loadscen:Demo");
    for (int pass = 0; pass < kLoadPasses && !App.levelReady; ++pass) {
        if (!Pass()) {
            return false;
        }
    }
    RunCommand("rankdown");
    RunCommand("loadscreen:UnitPanel");
    for (int i = 1; i <= 5; ++i) {
        AddMessage("Courier", "Message " + std::to_string(i) + " from the front");
    }
    for (int pass = 0; pass < kSettlePasses; ++pass) {
        Pass();
    }
    const ScrScreen* screen = TheScreens.Current();
    return App.levelReady && screen && strcasecmp(screen->name.c_str(), "UnitPanel") == 0;
}

// Seconds a battle frame takes on the device in this process; negative when
// the battle did not start.
double FrameSeconds(const char* device) {
    setenv("VUX_DEVICE", device, 1);
    TempDir dir;
    plat::HoldTickCount(heldClock);
    if (!StartGame(VUX_CONTENT_DIR, dir.path()) || !ToBattle()) {
        return -1.0;
    }
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kTimedFrames; ++frame) {
        Pass();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EndGame();
    return seconds / kTimedFrames;
}

// The same in a child process, since the GUI takes the first main window of a
// process only.
double FrameSecondsApart(const char* device) {
    int ends[2];
    if (pipe(ends) != 0) {
        return -1.0;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const double seconds = FrameSeconds(device);
        const bool written = write(ends[1], &seconds, sizeof seconds) == sizeof seconds;
        _exit(written ? 0 : 1);
    }
    close(ends[1]);
    double seconds = -1.0;
    if (child < 0 || read(ends[0], &seconds, sizeof seconds) != sizeof seconds) {
        seconds = -1.0;
    }
    close(ends[0]);
    if (child > 0) {
        waitpid(child, nullptr, 0);
    }
    return seconds;
}

void DemoBattleFrameOnScreen(benchmark::State& state) {
    double headless = -1.0;
    double gl = -1.0;
    for (auto _ : state) {
        headless = FrameSecondsApart("memory");
        gl = FrameSecondsApart("gl");
    }
    if (headless <= 0.0 || gl <= 0.0) {
        state.SkipWithError("the demo battle did not start on both devices");
        return;
    }
    state.counters["headless_frame_ms"] = headless * 1e3;
    state.counters["gl_frame_ms"] = gl * 1e3;
    state.counters["ratio"] = gl / headless;
}
BENCHMARK(DemoBattleFrameOnScreen)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
