// One thread of the worker pool: it polls every millisecond, runs the job it
// holds and takes the next pending job while the pool is busy.
#pragma once

#include <atomic>
#include <thread>

struct PoolJob;
class ThreadPool;

class WorkerThread {
public:
    explicit WorkerThread(ThreadPool& pool) : pool_(pool) {}
    ~WorkerThread() { Stop(); }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the thread; false when it could not be created.
    bool Start();
    // Clears the run flag and waits for the thread to end.
    void Stop();

    bool IsRunning() const { return running_.load(); }
    bool IsIdle() const { return idle_.load(); }
    void SetJob(PoolJob* job) { job_ = job; }
    void SetIdle() { idle_.store(true); }
    void ClearIdle() { idle_.store(false); }

private:
    void Run();

    ThreadPool& pool_;
    std::thread thread_;
    // Touched only by the worker's own thread.
    PoolJob* job_ = nullptr;
    std::atomic<bool> running_{false};
    std::atomic<bool> idle_{false};
};
