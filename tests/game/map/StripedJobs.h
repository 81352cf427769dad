// Runs eight jobs over one probe on a started worker pool, job j taking the
// items j, j + 8, ..., while the calling thread does its own work beside
// them, as the sight pass does.
#pragma once

#include "game/foundation/threads/ThreadPool.h"

#include <cstdint>

template <class Probe, class Alongside>
void RunStripedJobs(Probe& probe, void (*function)(PoolJob*), Alongside alongside) {
    ThreadPool pool;
    pool.Start();
    constexpr uintptr_t kJobs = 8;
    for (uintptr_t j = 0; j < kJobs; ++j) {
        PoolJob* job = pool.NewJob();
        job->data[0] = reinterpret_cast<uintptr_t>(&probe);
        job->data[1] = j;
        job->data[2] = kJobs;
        job->function = function;
    }
    alongside();
    pool.RunAll(false);
    pool.Stop();
}
