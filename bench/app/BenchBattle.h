// The headless game for the battle benchmarks: a stand-in window, a user
// folder of its own and the demo's scenarios, repeated when asked.
#pragma once

#include "tests/support/HeadlessGame.h"
#include "tests/support/StandInWindow.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <cstdlib>
#include <string>

class BenchBattle {
public:
    using Clock = std::chrono::steady_clock;

    BenchBattle() {
        UseStandInWindow();
        session_.Open(dir_.path() + "/");
    }
    ~BenchBattle() {
        session_.Close();
        QV.Shutdown();
        Quorvane::WindowLink() = Quorvane::QVWindowLink{};
    }
    // Writes the demo with every brigade repeated k times into the user
    // folder's scenarios.
    bool WriteRepeated(const std::string& name, int k) const {
        const std::string command = std::string(VUX_REPEAT_TOOL) + " '" + VUX_CONTENT_DIR +
                                    "/Base/Scenarios/Demo' '" + dir_.path() + "/Scenarios/" + name +
                                    "' " + std::to_string(k);
        const bool written = std::system(command.c_str()) == 0;
        ScanContentSources(false, true);
        return written;
    }
    // Seconds of real time for the game ticks of the scenario just started.
    static double TimeRun(int32_t ticks) {
        const Clock::time_point start = Clock::now();
        HeadlessSession::Run(ticks);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

private:
    TempDir dir_;
    HeadlessSession session_;
};
