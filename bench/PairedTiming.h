// Times two frames of work in turn within one benchmark run, the measured one
// and its baseline, and reports both per-frame times and their ratio, so the
// ratio holds on any machine.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

template <class Measured, class Baseline>
void TimeAgainstBaseline(benchmark::State& state, const std::string& measuredName,
                         const std::string& baselineName, Measured measured, Baseline baseline) {
    using Clock = std::chrono::steady_clock;
    Clock::duration measuredTotal{};
    Clock::duration baselineTotal{};
    for (auto _ : state) {
        const auto start = Clock::now();
        measured();
        const auto middle = Clock::now();
        baseline();
        baselineTotal += Clock::now() - middle;
        measuredTotal += middle - start;
    }
    const auto perFrame = [&](Clock::duration total) {
        return std::chrono::duration<double, std::milli>(total).count() /
               static_cast<double>(state.iterations());
    };
    state.counters[measuredName + "_ms_per_frame"] = perFrame(measuredTotal);
    state.counters[baselineName + "_ms_per_frame"] = perFrame(baselineTotal);
    state.counters["ratio"] = perFrame(measuredTotal) / perFrame(baselineTotal);
}
