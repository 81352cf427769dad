// One thread of the worker pool: it sleeps on the pool's condition variable
// until a RunAll hands out work or the pool stops it, runs the jobs it takes
// and hands each back to the pool.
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
    // Clears the run flag, wakes the thread and waits for it to end.
    void Stop();

    bool IsRunning() const { return running_.load(); }
    bool IsIdle() const { return idle_.load(); }
    void SetIdle() { idle_.store(true); }
    void ClearIdle() { idle_.store(false); }

private:
    void Run();

    ThreadPool& pool_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> idle_{false};
};
