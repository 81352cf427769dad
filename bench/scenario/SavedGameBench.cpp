// Storing and loading a saved game of N and of 4N regiments, each against one
// plain write or read of as many bytes, so that the ratios show what the
// archive's item-by-item path costs over the bare file and how it grows.
#include "bench/PairedTiming.h"
#include "bench/units/BenchRoster.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/battle/MapLocation.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"
#include "game/map/MapDecor.h"
#include "game/scenario/save/SavedGame.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace benchunits;

constexpr int kSavedUnits = 100;
// Sixteen cells of 1000 units give a side of 16000, so the last of 400 regiments, at x 4990, still
// stands on the map.
constexpr int kSavedCells = 16;

// Sides alternate, and after each hundred rows the fifth field goes up by one while the sixth
// starts again at 1. For i = 101 the row gets army 2, fifth field 2, sixth field 2 and x 2010, so
// no two rows share a place.
std::vector<std::string> SavedRegiments(int count) {
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i) {
        const int army = i % 2 + 1;
        rows.push_back(std::to_string(army) + ",1,1,1," + std::to_string(i / 100 + 1) + "," +
                       std::to_string(i % 100 + 1) + ",,R" + std::to_string(i) +
                       ",,,LINEINF,(0-0),Smoothbore,40,0,1," + std::to_string(1000 + 10 * i) +
                       ",2000,FLAG_SIDE" + std::to_string(army) + ",,Line,300,3,3,3,3,2,5,9,8,3,3");
    }
    return rows;
}

void MakeMap() {
    MapSize = kSavedCells * 1000;
    GridWidth = kSavedCells;
    GridCellSize = FixedPos::FromInt(1000);
    TheMap.cells.assign(static_cast<size_t>(kSavedCells * kSavedCells), MapCell{});
    TheMap.brushes.clear();
    TheMap.brushes.push_back(std::make_unique<MapBrush>());
    TheMap.skyMode = 4;
    CoarseGridSize = 1;
    BuildCoarseGrid(TheMap);
}

// A saved game of `count` regiments in the folder, and its size.
size_t WriteBattle(const TempDir& dir, const std::string& name, int count) {
    // BuildRoster empties the list first, so units of an earlier run do not reach this save.
    BuildRoster(SavedRegiments(count));
    TheUnitList.mapDecor = std::make_unique<MapDecor>();
    SerializeSavedGame(App, name, true);
    // The size is read back from disk so that the plain file can be given the same length; the
    // file is found here because SaveBench pointed SavedGamesFolder at this directory.
    return dir.Read("Saves/" + name + ".SAV").size();
}

void WritePlain(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Fills a buffer the caller has already sized, since fread asks for bytes.size() bytes and does
// not grow it.
void ReadPlain(const std::string& path, std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
}

struct SaveBench {
    SaveBench() {
        dir.Write("Saves/.keep", "");
        SavedGamesFolder = dir.path() + "/Saves/";
        CurrentScenarioName = "Bench";
        MakeMap();
        // The hook ignores the name and number it is handed and goes straight to the game state,
        // so no scenario start is counted in the load.
        SavedGameServices.startScenario = [](const std::string&, int32_t) {
            return SerializeGameState(App);
        };
    }
    // The body runs before the members are destroyed, so the globals let go of the folder while it
    // still exists.
    ~SaveBench() {
        ResetSavedGameServices();
        TheUnitList.Clear();
        SavedGamesFolder.clear();
    }
    TempDir dir;
    MapLocationSet locations;
};

void TimeSave(benchmark::State& state, int count) {
    if (!LoadRules(state))
        return;
    SaveBench bench;
    const std::string name = "save" + std::to_string(count);
    // Only the length matters here: zero bytes, as many as the archive holds. The same call leaves
    // the roster that the timed save writes out.
    const std::string bytes(WriteBattle(bench.dir, name, count), '\0');
    const std::string plain = bench.dir.path() + "/plain.bin";
    TimeAgainstBaseline(
        state, "save", "plain_write", [&] { SerializeSavedGame(App, name, true); },
        [&] { WritePlain(plain, bytes); });
    state.counters["units"] = count;
}

void TimeLoad(benchmark::State& state, int count) {
    if (!LoadRules(state))
        return;
    SaveBench bench;
    const std::string name = "load" + std::to_string(count);
    // Not const, because ReadPlain writes into it; it has the size of the .SAV file that both
    // sides then read.
    std::string bytes(WriteBattle(bench.dir, name, count), '\0');
    const std::string path = bench.dir.path() + "/Saves/" + name + ".SAV";
    TimeAgainstBaseline(
        state, "load", "plain_read", [&] { SerializeSavedGame(App, name, false); },
        [&] { ReadPlain(path, bytes); });
    state.counters["units"] = count;
}

void BM_SaveN(benchmark::State& state) {
    TimeSave(state, kSavedUnits);
}
void BM_SaveFourN(benchmark::State& state) {
    TimeSave(state, 4 * kSavedUnits);
}
void BM_LoadN(benchmark::State& state) {
    TimeLoad(state, kSavedUnits);
}
void BM_LoadFourN(benchmark::State& state) {
    TimeLoad(state, 4 * kSavedUnits);
}

} // namespace

BENCHMARK(BM_SaveN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFourN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFourN)->Unit(benchmark::kMillisecond);
