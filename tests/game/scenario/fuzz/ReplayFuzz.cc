// Reads arbitrary text as a replay file: as a list entry, as a replay to
// start and as the rest of an open replay read by the level load. A load
// that succeeds has at least one snapshot whose states name roster units,
// and playback at any speed keeps the index on a snapshot and the links on
// roster units; one that fails leaves no unit.
#include "game/foundation/env/StartupEnvironment.h"
#include "game/scenario/Replay.h"
#include "game/scenario/ReplayFile.h"
#include "game/scenario/save/SavedGame.h"
#include "tests/game/scenario/fuzz/FuzzBattle.h"

#include <climits>
#include <cstdio>

namespace {

bool Setup() {
    LoadDemoRuleTables(VUX_CONTENT_DIR);
    fuzzbattle::MakeMap();
    ReplayFolder = fuzzbattle::TempFolder("/tmp/vuxfuzz-replay-XXXXXX");
    SavedGameServices.startScenario = [](const std::string&, int32_t) {
        TheUnitList.Clear();
        return LoadReplayUnits(App);
    };
    return true;
}

void CheckPlayback() {
    for (const auto& snapshot : TheUnitList.snapshots)
        for (const auto& [id, state] : snapshot->states)
            if (!TheUnitList.GetUnit(id) || !state)
                std::abort();
    const int32_t last = static_cast<int32_t>(TheUnitList.snapshots.size()) - 1;
    for (int32_t step : {1, 4, -3, INT32_MAX, INT32_MIN}) {
        TheUnitList.replayStep = step;
        TheUnitList.StepReplay(360);
        if (TheUnitList.replaySnapshot < 0 || TheUnitList.replaySnapshot > last)
            std::abort();
        fuzzbattle::CheckLinks();
    }
}

void Load(bool started) {
    if (started) {
        if (TheUnitList.snapshots.empty())
            std::abort();
        CheckPlayback();
    } else if (!TheUnitList.roster.empty() || ReplayPlaybackFile()) {
        std::abort();
    }
    TheUnitList.Clear();
    App.replayMode = false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    FILE* file = std::fopen((ReplayFolder + "fuzz.rep").c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    std::string scenario, map;
    ReadReplayInfo("fuzz.rep", scenario, map);
    TheUnitList.Clear();
    Load(PlayReplay(App, "fuzz.rep"));
    ReplayPlaybackFile() = OpenReplayFile("fuzz.rep");
    Load(LoadReplayUnits(App));
    return 0;
}
