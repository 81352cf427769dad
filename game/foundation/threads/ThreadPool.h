// The worker pool of the battle tick: one worker thread per processor, at
// least two. The tick asks for job records, fills them, and RunAll runs them
// on the workers and returns when all have finished. Job records are kept
// for reuse in the finished queue until the pool stops.
#pragma once

#include "game/foundation/threads/JobQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>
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

    // Worker side: hands a finished job back, and takes the next one while
    // the pool is busy.
    void Finish(PoolJob* job);
    void TakeJob(WorkerThread& worker);
    void SetBusy(bool busy);
    void RunHere();
    void Discard();

    JobQueue pending_;
    JobQueue finished_;
    std::vector<std::unique_ptr<WorkerThread>> workers_;
    int started_ = 0;
    std::atomic<bool> busy_{false};
};

// The game's one pool, started before the main loop and stopped after it.
extern ThreadPool WorkerPool;
