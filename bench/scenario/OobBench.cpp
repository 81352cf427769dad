// Loading a 5,000-row scenario over its 5,000-row master (detection, the
// master map and the merge) against reading both files' lines through the
// same content search.
#include "bench/PairedTiming.h"
#include "game/battle/OobFiles.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/TextLines.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Builds a scenario and its master as files in a temporary folder, then times LoadOOB on them
// beside a plain read of the same two files. OobFolder writes the files and points the game's
// global folders at them, so it must exist for as long as either side runs. Keys supplies the unit
// positions for both files, which is why row i of one matches row i of the other.
constexpr int kRows = 5000;

// Keys in a valid order: two armies of corps, divisions, brigades,
// regiments and four companies each, cut at kRows.
std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    auto add = [&](int a, int c, int d, int b, int r, int k) {
        // The loops would give 5312 keys: a brigade with its regiments and companies is 21, a
        // division 106, a corps 531 and an army 2656, twice over. Later calls add nothing, so the
        // second army is cut short, yet a parent still precedes its children.
        if (static_cast<int>(keys.size()) < kRows)
            keys.push_back(std::to_string(a) + "," + std::to_string(c) + "," + std::to_string(d) +
                           "," + std::to_string(b) + "," + std::to_string(r) + "," +
                           std::to_string(k));
    };
    for (int a = 1; a <= 2; ++a) {
        add(a, 0, 0, 0, 0, 0);
        for (int c = 1; c <= 5; ++c) {
            add(a, c, 0, 0, 0, 0);
            for (int d = 1; d <= 5; ++d) {
                add(a, c, d, 0, 0, 0);
                for (int b = 1; b <= 5; ++b) {
                    add(a, c, d, b, 0, 0);
                    for (int r = 1; r <= 4; ++r) {
                        add(a, c, d, b, r, 0);
                        for (int k = 1; k <= 4; ++k)
                            add(a, c, d, b, r, k);
                    }
                }
            }
        }
    }
    return keys;
}

class OobFolder {
public:
    OobFolder() {
        OpenGameLog(dir_.path() + "/game.log");
        std::string master = "label,ID,NAME1,NAME2,ARMY,CORPS,DIV,BGDE,REG,CMP\n";
        // The second line names the master file that the scenario builds on, and has to match the
        // name written below.
        std::string scenario = "label,ID,ARMY\nMASTER,Bench.csv\n";
        const std::vector<std::string> keys = Keys();
        for (size_t i = 0; i < keys.size(); ++i) {
            const std::string id = "UNIT" + std::to_string(i);
            // Both rows carry the same ID and the same six key columns, so each scenario row has
            // its counterpart in the master.
            master += "u," + id + ",First Name,Second Name," + keys[i] +
                      ",LINEINF,pic,Smoothbore,40,flag,flag2,Line,500,60,60,60,60,500,40,1000,600,"
                      "60,60,60,60,60,60,60,60\n";
            scenario +=
                "s," + id + "," + keys[i] + ",0,40,0.0,1.0,1000.5,2000.25,Line,480,900,500\n";
        }
        dir_.Write("Game/Base/OOBs/Bench.csv", master);
        dir_.Write("Game/Base/Scenarios/Bench/scenario.csv", scenario);
        // The folders are set before the scan, which takes no path of its own.
        GameFolder = dir_.path() + "/Game/";
        UserDataFolder = dir_.path() + "/User/";
        ScanContentSources(false, true);
    }
    // Runs before dir_ is destroyed, so the log is closed and the globals are emptied while the
    // folder still exists.
    ~OobFolder() {
        ContentSources.clear();
        GameFolder.clear();
        UserDataFolder.clear();
        GameLogFile.Close();
    }

private:
    TempDir dir_;
};

// Returns the total length of the lines, a result that depends on having read each of them.
int64_t ReadLines(const char* category, const char* name, const char* subFolder) {
    FileSearch search;
    MakeFileSearch(subFolder, name, search, category, 0);
    CWMemFile file;
    search.NextFile(file, true, nullptr);
    std::string line;
    int64_t count = 0;
    while (!file.AtEnd()) {
        ReadTextLine(line, file, true);
        count += static_cast<int64_t>(line.size());
    }
    return count;
}

void BM_LoadScenarioOverMaster(benchmark::State& state) {
    OobFolder folder;
    size_t rows = 0;
    int64_t characters = 0;
    TimeAgainstBaseline(
        state, "load_oob", "read_lines",
        [&] {
            // A new store for each run, so that rows from an earlier load can't add to the count.
            OrderOfBattle store;
            LoadOOB("Bench", "scenario.csv", store, "Scenarios\\");
            rows = store.rows.size();
        },
        [&] {
            characters = ReadLines("Scenarios\\", "scenario.csv", "Bench") +
                         ReadLines("OOBs\\", "Bench.csv", nullptr);
        });
    // Looks at the last load: one row for each of the 5000 keys, with neither the rows of both
    // files added up nor any lost.
    if (rows != kRows)
        state.SkipWithError("the scenario did not merge whole");
    benchmark::DoNotOptimize(characters);
}
BENCHMARK(BM_LoadScenarioOverMaster)->Unit(benchmark::kMillisecond);

} // namespace
