// The demo battle headless on the memory device, in one run: game time
// against real time (counter "game_per_real", goal at least 50 in the release
// build), and a battle frame with every brigade repeated four times against a
// frame of the demo itself (counter "ratio_4n", goal at most 4.5).
// On the shared eight-processor development machine: game_per_real 41 to 62
// from run to run with the machine's load (31 to 47 in the same minutes
// while every sight pass went to the workers; 22.8 before the clears, the
// fixed-point division and root, the sight cache and the pool's wake-ups
// were made faster), ratio_4n 3.1 to 3.6.
#include "bench/app/BenchBattle.h"
#include "game/foundation/text/GameTime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

constexpr int32_t kMeasuredTicks = 3 * kRecordingInterval;

void DemoBattleSpeed(benchmark::State& state) {
    BenchBattle battle;
    if (!HeadlessSession::Start("Demo", 0, 0)) {
        state.SkipWithError("the demo did not start");
        return;
    }
    double real = 0.0;
    int64_t ticks = 0;
    for (auto _ : state) {
        real += BenchBattle::TimeRun(kMeasuredTicks);
        ticks += kMeasuredTicks;
    }
    state.counters["game_per_real"] =
        real > 0.0 ? static_cast<double>(ticks) / kTicksPerSecond / real : 0.0;
}
BENCHMARK(DemoBattleSpeed)->Unit(benchmark::kMillisecond)->Iterations(10);

void DemoBattleFourTimes(benchmark::State& state) {
    BenchBattle battle;
    if (!battle.WriteRepeated("Demo4", 4)) {
        state.SkipWithError("the repeated demo was not written");
        return;
    }
    double single = 0.0;
    double fourTimes = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        HeadlessSession::Start("Demo", 0, 0);
        state.ResumeTiming();
        single += BenchBattle::TimeRun(kMeasuredTicks);
        state.PauseTiming();
        App.UnloadLevel(false);
        HeadlessSession::Start("Demo4", 0, 0);
        state.ResumeTiming();
        fourTimes += BenchBattle::TimeRun(kMeasuredTicks);
        state.PauseTiming();
        App.UnloadLevel(false);
        state.ResumeTiming();
    }
    state.counters["ratio_4n"] = single > 0.0 ? fourTimes / single : 0.0;
}
BENCHMARK(DemoBattleFourTimes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
