// Replay playback and loading. A playback frame that changes the shown
// snapshot (states applied, chain of command relinked) over 4N units against
// the same frame over N; loading a recording of N units over three
// snapshots against reading its lines.
#include "bench/PairedTiming.h"
#include "game/battle/UnitList.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/scenario/Replay.h"
#include "game/scenario/ReplayFile.h"
#include "tests/support/DemoRuleTables.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

constexpr int kUnits = 2000;
constexpr int kBrigadeSize = 8;

std::string Key(int unit) {
    const int brigade = unit / (kBrigadeSize + 1);
    const int place = unit % (kBrigadeSize + 1);
    return "1,1," + std::to_string(1 + brigade / 200) + "," + std::to_string(1 + brigade % 200) +
           "," + std::to_string(place) + ",0,";
}

// A recording of `units` units: brigades of eight regiments, three
// snapshots.
std::string Recording(int units) {
    std::string text = "1.00\nBench\ndemo\n0\n2\n";
    for (int time = 1800; time <= 5400; time += 1800) {
        for (int i = 0; i < units; ++i) {
            const bool hq = i % (kBrigadeSize + 1) == 0;
            text += std::to_string(time) + "," + Key(i) + std::to_string(i) + ",";
            text += time == 1800 ? std::string("0,") + (hq ? "BRIGADEHQ" : "LINEINF") +
                                       ",\"Unit\",\"n2\",500,Smoothbore,FLAG_SIDE1,3,"
                                 : "1,";
            text += "100,0.0000,1.0000," + std::to_string(1000 + i) + "," +
                    std::to_string(1000 + time / 10) + ",1,480,2,3,0,5,6,Line\n";
        }
    }
    return text;
}

class ReplayFolderSetup {
public:
    ReplayFolderSetup() {
        LoadDemoRuleTables(VUX_CONTENT_DIR);
        ReplayFolder = dir_.path() + "/";
    }
    ~ReplayFolderSetup() {
        TheUnitList.Clear();
        ReplayFolder.clear();
    }
    void Write(const std::string& name, int units) {
        std::ofstream(ReplayFolder + name) << Recording(units);
    }
    static bool Load(const std::string& name) {
        TheUnitList.Clear();
        ReplayPlaybackFile() = OpenReplayFile(name);
        std::string line;
        for (int i = 0; i < 3; ++i)
            NextReplayLine(*ReplayPlaybackFile(), line);
        return LoadReplayUnits(App);
    }

private:
    TempDir dir_;
};

void BM_ReplayFrame4NAgainstN(benchmark::State& state) {
    ReplayFolderSetup setup;
    setup.Write("frame.rep", 4 * kUnits);
    if (!ReplayFolderSetup::Load("frame.rep")) {
        state.SkipWithError("recording not loaded");
        return;
    }
    const std::vector<CUnit*> all = TheUnitList.roster;
    const std::vector<CUnit*> quarter(all.begin(), all.begin() + kUnits);
    const auto frame = [](const std::vector<CUnit*>& units) {
        return [&units] {
            TheUnitList.roster = units;
            TheUnitList.replayStep = 0;
            TheUnitList.replaySnapshot = TheUnitList.replaySnapshot == 1 ? 2 : 1;
            TheUnitList.StepReplay(1);
        };
    };
    TimeAgainstBaseline(state, "four_n", "n", frame(all), frame(quarter));
    TheUnitList.roster = all;
}
BENCHMARK(BM_ReplayFrame4NAgainstN)->Unit(benchmark::kMillisecond);

void BM_ReplayLoadAgainstReadingLines(benchmark::State& state) {
    ReplayFolderSetup setup;
    setup.Write("load.rep", kUnits);
    TimeAgainstBaseline(
        state, "load", "lines",
        [] { benchmark::DoNotOptimize(ReplayFolderSetup::Load("load.rep")); },
        [] {
            const std::unique_ptr<CWFile> file = OpenReplayFile("load.rep");
            std::string line;
            size_t total = 0;
            while (NextReplayLine(*file, line))
                total += line.size();
            benchmark::DoNotOptimize(total);
        });
}
BENCHMARK(BM_ReplayLoadAgainstReadingLines)->Unit(benchmark::kMillisecond);

} // namespace
