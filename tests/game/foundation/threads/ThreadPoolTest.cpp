/*
 * Drives the worker pool through whole rounds, then tries its queue and its lock alone. A job is a
 * record from NewJob whose data words and function the test fills in; RunAll either runs the
 * pending records or discards them, and returns them for reuse. Because RunAll comes back only
 * after the jobs are done, the tests read plain locals afterwards without a lock. The data words
 * hold addresses of those locals, so the locals must stay alive until RunAll or Stop has dealt
 * with the jobs.
 */
#include "game/foundation/threads/ThreadPool.h"
#include "game/foundation/threads/CritSection.h"
#include "game/foundation/threads/JobQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// data[0]: a std::atomic<int> to count calls; data[1]: where to store the
// id of the thread that ran the job (std::thread::id*), or 0.
void CountCall(PoolJob* job) {
    reinterpret_cast<std::atomic<int>*>(job->data[0])->fetch_add(1);
    if (job->data[1]) {
        *reinterpret_cast<std::thread::id*>(job->data[1]) = std::this_thread::get_id();
    }
}

// The record is pending from NewJob onwards, with no separate call to queue it, so it must be
// filled in before the next RunAll.
PoolJob* Submit(ThreadPool& pool, std::atomic<int>& calls, std::thread::id* ranOn = nullptr) {
    PoolJob* job = pool.NewJob();
    job->data[0] = reinterpret_cast<uintptr_t>(&calls);
    job->data[1] = reinterpret_cast<uintptr_t>(ranOn);
    job->function = CountCall;
    return job;
}

TEST(ThreadPool, WorkerCount) {
    // The target has a floor of two: 0, which hardware_concurrency gives when it cannot tell, and
    // 1 both become 2, while 8 stays 8.
    EXPECT_EQ(ThreadPool::WorkerTarget(0), 2);
    EXPECT_EQ(ThreadPool::WorkerTarget(1), 2);
    EXPECT_EQ(ThreadPool::WorkerTarget(2), 2);
    EXPECT_EQ(ThreadPool::WorkerTarget(8), 8);
    ThreadPool pool;
    pool.Start();
    EXPECT_EQ(pool.WorkerCount(), ThreadPool::WorkerTarget(std::thread::hardware_concurrency()));
    // Checked straight after Start without waiting, so a worker must count as idle as soon as
    // Start returns.
    EXPECT_EQ(pool.CountIdle(), pool.WorkerCount());
    pool.RunAll(false);
    EXPECT_FALSE(pool.IsBusy());
    pool.Stop();
    EXPECT_EQ(pool.WorkerCount(), 0);
}

TEST(ThreadPool, RunsJobsAndReusesRecords) {
    ThreadPool pool;
    pool.Start();
    std::atomic<int> calls{0};
    std::thread::id ranOn;
    std::set<PoolJob*> first;
    for (int i = 0; i < 3; ++i) {
        // Only the first job gets ranOn. The three may run at the same time, and the id is a plain
        // variable that several threads must not write.
        first.insert(Submit(pool, calls, i == 0 ? &ranOn : nullptr));
    }
    pool.RunAll(false);
    EXPECT_EQ(calls.load(), 3);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    std::set<PoolJob*> again;
    for (int i = 0; i < 3; ++i) {
        PoolJob* job = pool.NewJob();
        EXPECT_EQ(job->function, nullptr) << "reused records come back without a function";
        // A reused record still carries the last job's words, so whoever fills it must set every
        // word its function reads.
        EXPECT_EQ(job->data[0], reinterpret_cast<uintptr_t>(&calls)) << "and keep their data";
        again.insert(job);
    }
    // Compared as sets, since several workers may finish in any order.
    EXPECT_EQ(again, first);
    // The three finished records are all taken again by now, so this one has to be new, and a new
    // record starts with zeroed data.
    PoolJob* fresh = pool.NewJob();
    EXPECT_EQ(first.count(fresh), 0u);
    EXPECT_TRUE(std::all_of(std::begin(fresh->data), std::end(fresh->data),
                            [](uintptr_t w) { return w == 0; }));
    // Jobs without a function are handed back without a call.
    pool.RunAll(false);
    EXPECT_EQ(calls.load(), 3);
    pool.Stop();
}

TEST(ThreadPool, DiscardKeepsSubmissionOrder) {
    ThreadPool pool;
    pool.Start();
    std::atomic<int> calls{0};
    std::vector<PoolJob*> jobs;
    for (int i = 0; i < 5; ++i) {
        jobs.push_back(Submit(pool, calls));
    }
    pool.RunAll(true);
    EXPECT_EQ(calls.load(), 0);
    // Discarded records return in the order they were submitted, so the first NewJob gives
    // jobs[0], the second jobs[1] and so on.
    for (PoolJob* job : jobs) {
        PoolJob* reused = pool.NewJob();
        EXPECT_EQ(reused, job);
        EXPECT_EQ(reused->function, nullptr);
    }
    pool.RunAll(true);
}

TEST(ThreadPool, StopFreesPendingJobsWithoutRunningThem) {
    ThreadPool pool;
    pool.Start();
    std::atomic<int> calls{0};
    for (int i = 0; i < 10; ++i) {
        Submit(pool, calls);
    }
    // The ten jobs are still pending here, as no RunAll has released them to the workers.
    pool.Stop();
    EXPECT_EQ(calls.load(), 0);
    pool.Stop();
}

TEST(ThreadPool, WithoutWorkersJobsRunOnTheCaller) {
    // Start is left out on purpose: with no workers, RunAll has to run the jobs itself on the
    // calling thread.
    ThreadPool pool;
    std::atomic<int> calls{0};
    std::thread::id ranOn;
    Submit(pool, calls, &ranOn);
    Submit(pool, calls);
    pool.RunAll(false);
    EXPECT_EQ(calls.load(), 2);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// The fields need no lock because a single worker writes them and the test reads them after
// RunAll. One false in busyInside sticks. idleInside keeps the highest count seen and starts below
// any real one, so a final 0 shows both that a job ran and that none saw an idle worker.
struct Probe {
    ThreadPool* pool = nullptr;
    std::vector<int> order;
    bool busyInside = true;
    int idleInside = -1;
};

// data[0]: the Probe; data[1]: the job's number.
void Record(PoolJob* job) {
    Probe& probe = *reinterpret_cast<Probe*>(job->data[0]);
    probe.order.push_back(static_cast<int>(job->data[1]));
    probe.busyInside = probe.busyInside && probe.pool->IsBusy();
    probe.idleInside = std::max(probe.idleInside, probe.pool->CountIdle());
}

TEST(ThreadPool, OneWorkerRunsInOrderAndHandsRecordsBackInThatOrder) {
    ThreadPool pool;
    pool.Start(1);
    ASSERT_EQ(pool.WorkerCount(), 1);
    Probe probe;
    probe.pool = &pool;
    std::vector<PoolJob*> jobs;
    for (uintptr_t i = 0; i < 3; ++i) {
        PoolJob* job = pool.NewJob();
        job->data[0] = reinterpret_cast<uintptr_t>(&probe);
        job->data[1] = i;
        job->function = Record;
        jobs.push_back(job);
    }
    pool.RunAll(false);
    EXPECT_EQ(probe.order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(probe.busyInside);
    EXPECT_EQ(probe.idleInside, 0) << "the worker is not idle while it runs a job";
    EXPECT_FALSE(pool.IsBusy());
    EXPECT_EQ(pool.CountIdle(), 1);
    // With one worker the finishing order is the submission order, so the records can be compared
    // one by one.
    for (PoolJob* job : jobs) {
        EXPECT_EQ(pool.NewJob(), job) << "reused in finishing order";
    }
    // This round only clears the three records just taken, which have no function; the next one
    // has nothing pending at all.
    pool.RunAll(false);
    pool.RunAll(false);
    EXPECT_EQ(probe.order.size(), 3u) << "nothing pending: RunAll returns at once";
    pool.Stop();
}

// Jobs that each wait until all of them have started: they finish only if
// one RunAll brings every worker in. (A generous limit turns a lost wake-up
// into a failure rather than a hang.)
struct Gathering {
    std::mutex lock;
    std::condition_variable arrived;
    int started = 0;
    int expected = 0;
    bool allMet = true;
};

// wait_for gives up the lock while it sleeps, which lets the other jobs in to count themselves.
// With four workers, the first three jobs wait until the fourth raises started to 4 and its
// notify_all wakes them.
void WaitForTheOthers(PoolJob* job) {
    auto& gathering = *reinterpret_cast<Gathering*>(job->data[0]);
    std::unique_lock<std::mutex> lock(gathering.lock);
    ++gathering.started;
    gathering.arrived.notify_all();
    if (!gathering.arrived.wait_for(lock, std::chrono::seconds(5),
                                    [&] { return gathering.started >= gathering.expected; })) {
        gathering.allMet = false;
    }
}

TEST(ThreadPool, ARunOfAsManyJobsAsWorkersWakesEveryWorker) {
    ThreadPool pool;
    pool.Start(4);
    // The later rounds check that workers which have gone back to waiting can be woken again.
    for (int round = 0; round < 3; ++round) {
        Gathering gathering;
        // One job per worker is the most that can meet: a waiting job keeps its worker, so a fifth
        // job on four workers could not start.
        gathering.expected = pool.WorkerCount();
        for (int i = 0; i < gathering.expected; ++i) {
            PoolJob* job = pool.NewJob();
            job->data[0] = reinterpret_cast<uintptr_t>(&gathering);
            job->function = WaitForTheOthers;
        }
        pool.RunAll(false);
        ASSERT_TRUE(gathering.allMet) << "round " << round;
    }
    pool.Stop();
}

TEST(JobQueue, FirstInFirstOut) {
    JobQueue queue;
    PoolJob a, b;
    EXPECT_FALSE(queue.HasItems());
    // An empty queue answers with null at once instead of waiting for a push.
    EXPECT_EQ(queue.Pop(), nullptr);
    queue.Push(&a);
    queue.Push(&b);
    EXPECT_TRUE(queue.HasItems());
    EXPECT_EQ(queue.Pop(), &a);
    EXPECT_EQ(queue.Pop(), &b);
    EXPECT_FALSE(queue.HasItems());
    queue.Push(&a);
}

TEST(CritSection, HolderMayEnterAgain) {
    CritSection section;
    section.Enter();
    section.Enter();
    // Each Enter needs its own Leave. If the section were still held after the second one, the
    // other thread would block in Enter and join would not return.
    section.Leave();
    section.Leave();
    int shared = 0;
    std::thread other([&] {
        section.Enter();
        ++shared;
        section.Leave();
    });
    other.join();
    EXPECT_EQ(shared, 1);
}

} // namespace
