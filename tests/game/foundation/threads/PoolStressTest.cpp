// Many jobs through the worker pool, for the thread checker: every job writes
// its own slot without a lock and a shared total under a CritSection.
#include "game/foundation/threads/CritSection.h"
#include "game/foundation/threads/ThreadPool.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

struct Shared {
    std::vector<int> slots;
    CritSection lock;
    long total = 0;
};

void Work(PoolJob* job) {
    Shared& shared = *reinterpret_cast<Shared*>(job->data[3]);
    const size_t slot = job->data[4];
    shared.slots[slot] += 1;
    shared.lock.Enter();
    shared.total += static_cast<long>(slot);
    shared.lock.Leave();
}

std::set<PoolJob*> Submit(ThreadPool& pool, Shared& shared) {
    std::set<PoolJob*> records;
    for (size_t i = 0; i < shared.slots.size(); ++i) {
        PoolJob* job = pool.NewJob();
        job->data[3] = reinterpret_cast<uintptr_t>(&shared);
        job->data[4] = i;
        job->function = Work;
        records.insert(job);
    }
    return records;
}

TEST(PoolStress, RunsReusesDiscardsAndStops) {
    constexpr int Jobs = 2000, Runs = 3;
    constexpr long SlotSum = long{Jobs} * (Jobs - 1) / 2;
    ThreadPool pool;
    pool.Start();
    Shared shared;
    shared.slots.assign(Jobs, 0);
    std::set<PoolJob*> records;
    for (int run = 1; run <= Runs; ++run) {
        const std::set<PoolJob*> used = Submit(pool, shared);
        if (run > 1) {
            EXPECT_EQ(used, records) << "run " << run << " reuses the first run's records";
        }
        records = used;
        pool.RunAll(false);
        for (int slot : shared.slots) {
            ASSERT_EQ(slot, run);
        }
        EXPECT_EQ(shared.total, SlotSum * run);
    }
    // Discard mode: the caller runs each job itself as it fills it.
    for (size_t i = 0; i < shared.slots.size(); ++i) {
        PoolJob* job = pool.NewJob();
        job->data[3] = reinterpret_cast<uintptr_t>(&shared);
        job->data[4] = i;
        Work(job);
    }
    pool.RunAll(true);
    EXPECT_EQ(shared.total, SlotSum * (Runs + 1));
    // Stopping with jobs pending frees them unrun.
    Submit(pool, shared);
    pool.Stop();
    EXPECT_EQ(shared.total, SlotSum * (Runs + 1));
}

TEST(PoolStress, ManyShortRoundsComeBackWhole) {
    // Rounds of zero to three jobs: each RunAll must wake the workers and be
    // woken by the last job back, however the threads interleave.
    ThreadPool pool;
    pool.Start(3);
    Shared shared;
    shared.slots.assign(3, 0);
    long expected = 0;
    for (int round = 0; round < 2000; ++round) {
        const size_t jobs = static_cast<size_t>(round % 4);
        for (size_t i = 0; i < jobs; ++i) {
            PoolJob* job = pool.NewJob();
            job->data[3] = reinterpret_cast<uintptr_t>(&shared);
            job->data[4] = i;
            job->function = Work;
            expected += static_cast<long>(i);
        }
        pool.RunAll(false);
        ASSERT_EQ(shared.total, expected) << "round " << round;
    }
    pool.Stop();
}

} // namespace
