// The sandbox officer list ("&listallofficers") over the demo's master order
// of battle against loading that order of battle alone: the list adds the
// leader filter, a unit-type registry of its own and the row texts.
#include "bench/PairedTiming.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/OrderOfBattle.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_AllOfficersAgainstLoadingTheOrderOfBattle(benchmark::State& state) {
    TempDir dir;
    OpenGameLog(dir.path() + "/game.log");
    GameFolder = std::string(VUX_CONTENT_DIR) + "/";
    UserDataFolder = dir.path() + "/";
    ScanContentSources(false, true);
    VariableStore store;
    store.SetLocal("$oob", "OOB_SB_Demo");
    std::vector<std::string> texts;
    std::vector<std::string> values;
    size_t rows = 0;
    TimeAgainstBaseline(
        state, "officer_list", "oob_load",
        [&] {
            store.BuildList("&listallofficers", {"$oob"}, texts, values, -1);
            rows = texts.size();
        },
        [] {
            OrderOfBattle oob =
                OrderOfBattle::OrderOfBattleFromFile("OOBs\\", "OOB_SB_Demo.csv", "");
            benchmark::DoNotOptimize(oob.rows.data());
        });
    state.counters["rows"] = static_cast<double>(rows);
    ContentSources.clear();
    GameFolder.clear();
    UserDataFolder.clear();
    GameLogFile.Close();
}
BENCHMARK(BM_AllOfficersAgainstLoadingTheOrderOfBattle)->Unit(benchmark::kMillisecond);

} // namespace
