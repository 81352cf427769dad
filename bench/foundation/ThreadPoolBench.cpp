// What one job costs in the worker pool, with its polling workers, per tick of
// a given number of empty jobs.
#include "game/foundation/threads/ThreadPool.h"

#include <benchmark/benchmark.h>

namespace {

void Empty(PoolJob*) {}

void BM_ThreadPoolRunAll(benchmark::State& state) {
    ThreadPool pool;
    pool.Start();
    const int64_t jobs = state.range(0);
    for (auto _ : state) {
        for (int64_t i = 0; i < jobs; ++i) {
            pool.NewJob()->function = Empty;
        }
        pool.RunAll(false);
    }
    state.SetItemsProcessed(state.iterations() * jobs);
    pool.Stop();
}

} // namespace

BENCHMARK(BM_ThreadPoolRunAll)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
