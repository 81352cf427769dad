// The worker pool of the battle tick: one worker thread per processor, at
// least two. The tick asks for job records, fills them, and RunAll runs them
// on the workers and returns when all have finished. Job records are kept
// for reuse in the finished queue until the pool stops. Idle workers sleep on
// a condition variable; a waiting RunAll watches the count of unfinished jobs
// for a short while before it sleeps too, since a sleeper's wake-up costs
// about as long as the jobs of a tick take.
#pragma once

#include "game/foundation/threads/JobQueue.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct PoolJob {
    // Filled by the submitter; pointers are stored as uintptr_t.
    uintptr_t data[5] = {};
    // Called with the job on a worker; may be null.
    void (*function)(PoolJob* job) = nullptr;
};

class WorkerThread;

class ThreadPool {
public:
    ThreadPool();
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // The number of workers for a machine with this many processors (0 when unknown).
    static int WorkerTarget(unsigned processors);

    // Starts one worker per processor, at least two; with `workers` above 0
    // that many (tests and benchmarks choose).
    void Start(int workers = 0);
    // Stops and frees every worker and frees every queued job, run or not.
    void Stop();
    // A finished record for reuse (its function reset to null, its data words
    // kept) or a new zeroed one; it is queued at once, to be filled before RunAll.
    PoolJob* NewJob();
    // Runs every queued job and returns when all have finished. With discard
    // set the jobs (already run by the caller) only go back for reuse. With no
    // started worker the jobs run on the calling thread.
    void RunAll(bool discard);

    int CountIdle() const;
    int WorkerCount() const { return static_cast<int>(workers_.size()); }
    bool IsBusy() const { return busy_.load(); }

private:
    friend class WorkerThread;

    // Worker side: sleeps until a job of the running RunAll is free to take
    // (null once the worker is stopped), and runs a taken job and hands it back.
    PoolJob* WaitForJob(WorkerThread& worker);
    void RunJob(WorkerThread& worker, PoolJob* job);
    void Finish(PoolJob* job);
    void RunHere();
    void Discard();
    // Watches, without sleeping, for the last job to finish, for at most a
    // few hundred microseconds.
    void WatchForTheEnd() const;

    JobQueue pending_;
    JobQueue finished_;
    std::vector<std::unique_ptr<WorkerThread>> workers_;
    int started_ = 0;
    std::atomic<bool> busy_{false};
    // Jobs queued since the last RunAll; the submitting thread's own count.
    int queued_ = 0;
    // Under waitLock_: jobs of the running RunAll not yet taken, and not yet
    // handed back.
    std::mutex waitLock_;
    int untaken_ = 0;
    // Also read without the lock while RunAll watches it.
    std::atomic<int> outstanding_{0};
    std::condition_variable workReady_;
    std::condition_variable allDone_;
};

// The game's one pool, started before the main loop and stopped after it.
extern ThreadPool WorkerPool;
