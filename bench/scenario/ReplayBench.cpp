// Replay playback and loading. A playback frame holding its snapshot (every
// unit's recorded state applied) over 4N units against the same frame over
// N; loading a recording of N units over three
// snapshots against reading its lines.
#include "bench/PairedTiming.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/scenario/Replay.h"
#include "game/scenario/ReplayFile.h"
#include "game/units/UnitList.h"
#include "tests/support/DemoRuleTables.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes synthetic recordings to a temporary folder and times two things on them: stepping a
// replay frame for a full and a quarter roster, and loading a recording beside reading its lines.
// Units gives the roster, Recording turns it into text, and ReplayFolderSetup stores the file and
// loads it into the global unit list. Since that list and the playback file are global, Load
// begins by clearing the list, and the setup's destructor clears it at the end.
constexpr int kReplayUnits = 500;
constexpr int kBrigadeSize = 8;
constexpr int kBrigadesPerDivision = 10;

struct BenchUnit {
    std::string key;
    const char* unitClass;
};

// A corps of divisions of ten brigades of eight regiments, in roster order, so that
// every unit finds its commander a few places before it.
std::vector<BenchUnit> Units(int count) {
    std::vector<BenchUnit> units{{"1,1,0,0,0,0,", "CORPSHQ"}};
    const auto key = [](int d, int b, int r) {
        return "1,1," + std::to_string(d) + "," + std::to_string(b) + "," + std::to_string(r) +
               ",0,";
    };
    // The size is tested once per division of 91 units, so the list runs over and is trimmed
    // below. For 500 units, six divisions give 547. Trimming from the end can't part a unit from
    // its commander, who comes earlier.
    for (int d = 1; static_cast<int>(units.size()) < count; ++d) {
        units.push_back({key(d, 0, 0), "DIVISIONHQ"});
        for (int b = 1; b <= kBrigadesPerDivision; ++b) {
            units.push_back({key(d, b, 0), "BRIGADEHQ"});
            for (int r = 1; r <= kBrigadeSize; ++r)
                units.push_back({key(d, b, r), "LINEINF"});
        }
    }
    units.resize(static_cast<size_t>(count));
    return units;
}

// A recording of `count` units over three snapshots.
std::string Recording(int count) {
    const std::vector<BenchUnit> units = Units(count);
    std::string text = "1.00\nBench\ndemo\n0\n2\n";
    // Three snapshots, at 1800, 3600 and 5400.
    for (int time = 1800; time <= 5400; time += 1800) {
        for (int i = 0; i < count; ++i) {
            const BenchUnit& unit = units[static_cast<size_t>(i)];
            text += std::to_string(time) + "," + unit.key + std::to_string(i) + ",";
            // Only the first snapshot carries the class, name and other fixed details; later rows
            // have just a 1 in their place.
            text += time == 1800 ? std::string("0,") + unit.unitClass +
                                       ",\"Unit\",\"n2\",500,Smoothbore,FLAG_SIDE1,3,"
                                 : "1,";
            // One field varies with the unit and the next with the time, so the state differs
            // between snapshots: unit 3 has 1003 in both later ones, followed by 1360 at 3600 and
            // 1540 at 5400.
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
        // Ends in a slash because Write joins the file name straight onto it.
        ReplayFolder = dir_.path() + "/";
    }
    ~ReplayFolderSetup() {
        TheUnitList.Clear();
        ReplayFolder.clear();
    }
    void Write(const std::string& name, int units) {
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement and can be loaded at once.
        std::ofstream(ReplayFolder + name) << Recording(units);
    }
    static bool Load(const std::string& name) {
        // Emptied first so that repeated loads don't pile up units from earlier runs.
        TheUnitList.Clear();
        ReplayPlaybackFile() = OpenReplayFile(name);
        std::string line;
        // Moves past the opening lines, so LoadReplayUnits starts further into the file.
        for (int i = 0; i < 3; ++i)
            NextReplayLine(*ReplayPlaybackFile(), line);
        return LoadReplayUnits(App);
    }

private:
    TempDir dir_;
};

void BM_ReplayFrame4NAgainstN(benchmark::State& state) {
    ReplayFolderSetup setup;
    setup.Write("frame.rep", 4 * kReplayUnits);
    if (!ReplayFolderSetup::Load("frame.rep")) {
        state.SkipWithError("recording not loaded");
        return;
    }
    const std::vector<CUnit*> all = TheUnitList.roster;
    // The first 500 units of the same roster; commanders come first, so theirs are among them.
    const std::vector<CUnit*> quarter(all.begin(), all.begin() + kReplayUnits);
    const auto frame = [](const std::vector<CUnit*>& units) {
        // Keeps a reference to the vector, so `all` and `quarter` must outlive the timing. The
        // step and snapshot are reset on each call so that each run plays the same frame. Copying
        // the roster is timed too, and grows with the unit count like the frame's own work.
        return [&units] {
            TheUnitList.roster = units;
            TheUnitList.replayStep = 0;
            TheUnitList.replaySnapshot = 1;
            TheUnitList.StepReplay(1);
        };
    };
    // Work that grows in line with the units gives a ratio near 4, while quadratic work would tend
    // towards 16.
    TimeAgainstBaseline(state, "four_n", "n", frame(all), frame(quarter));
    // Puts the full roster back before the setup's destructor clears the list.
    TheUnitList.roster = all;
}
BENCHMARK(BM_ReplayFrame4NAgainstN)->Unit(benchmark::kMillisecond);

void BM_ReplayLoadAgainstReadingLines(benchmark::State& state) {
    ReplayFolderSetup setup;
    setup.Write("load.rep", kReplayUnits);
    TimeAgainstBaseline(
        state, "load", "lines",
        [] { benchmark::DoNotOptimize(ReplayFolderSetup::Load("load.rep")); },
        [] {
            // Opens its own file object, so the baseline leaves the global playback file and the
            // unit list alone. For 500 units the recording has 5 opening lines and 1500 rows.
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
