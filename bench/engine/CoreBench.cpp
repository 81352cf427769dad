// The engine core's fast paths: the table square root against the library's,
// the random table, and adding lines to the log list.
#include "engine/core/QVEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_FastSqrt(benchmark::State& state) {
    float x = 1.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QV.math.FastSqrt(x));
        x += 0.37f;
    }
}
BENCHMARK(BM_FastSqrt);

void BM_StdSqrt(benchmark::State& state) {
    float x = 1.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::sqrt(x));
        x += 0.37f;
    }
}
BENCHMARK(BM_StdSqrt);

void BM_InvSqrt(benchmark::State& state) {
    float x = 1.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QV.math.InvSqrt(x));
        x += 0.37f;
    }
}
BENCHMARK(BM_InvSqrt);

void BM_GetRand(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(QV.math.GetRand());
    }
}
BENCHMARK(BM_GetRand)->Threads(1)->Threads(4);

void BM_LogAddString(benchmark::State& state) {
    Quorvane::QVLog log;
    log.logSwitch = 0;
    const std::string line = "QV: (INFO) a line of the engine's log of typical length\n";
    for (auto _ : state) {
        log.AddString(line);
    }
}
BENCHMARK(BM_LogAddString);

} // namespace
