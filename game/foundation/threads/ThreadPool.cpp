/*
 * Runs batches of queued jobs on worker threads and waits for each batch to end. NewJob puts a
 * record into pending_, the submitter fills it, and RunAll opens the batch; workers take jobs in
 * WaitForJob, and RunJob moves them to finished_, from which NewJob draws again. The counts under
 * waitLock_ gate the workers, so queuing a job does not start it.
 */
#include "game/foundation/threads/ThreadPool.h"

#include "game/foundation/threads/WorkerThread.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

ThreadPool WorkerPool;

namespace {

constexpr std::chrono::microseconds kWatch{300};

} // namespace

ThreadPool::ThreadPool() = default;

ThreadPool::~ThreadPool() {
    Stop();
}

int ThreadPool::WorkerTarget(unsigned processors) {
    return static_cast<int>(std::max(processors, 2u));
}

void ThreadPool::Start(int workers) {
    if (!workers_.empty()) {
        return;
    }
    const int target = workers > 0 ? workers : WorkerTarget(std::thread::hardware_concurrency());
    // The first two workers are kept even if their thread fails to start, so WorkerCount() may
    // exceed started_; a later failure ends the loop.
    const int required = std::min(target, 2);
    for (int i = 0; i < target; ++i) {
        auto worker = std::make_unique<WorkerThread>(*this);
        const bool started = worker->Start();
        if (!started && i >= required) {
            break;
        }
        started_ += started ? 1 : 0;
        workers_.push_back(std::move(worker));
    }
    for (auto& worker : workers_) {
        worker->SetIdle();
    }
}

void ThreadPool::Stop() {
    {
        // With nothing left to take, workers wait only for their run flag to clear. The queues are
        // emptied after the joins, when no worker can touch a record any more.
        std::lock_guard<std::mutex> guard(waitLock_);
        busy_.store(false);
        untaken_ = 0;
        outstanding_ = 0;
    }
    while (!workers_.empty()) {
        workers_.back()->Stop();
        workers_.pop_back();
    }
    started_ = 0;
    queued_ = 0;
    while (PoolJob* job = pending_.Pop()) {
        delete job;
    }
    while (PoolJob* job = finished_.Pop()) {
        delete job;
    }
}

PoolJob* ThreadPool::NewJob() {
    PoolJob* job = finished_.Pop();
    if (!job) {
        job = new PoolJob;
    }
    // The record can be queued unfilled because workers take nothing until RunAll raises untaken_.
    pending_.Push(job);
    ++queued_;
    return job;
}

void ThreadPool::RunAll(bool discard) {
    if (discard) {
        Discard();
        return;
    }
    if (started_ == 0) {
        RunHere();
        return;
    }
    std::unique_lock<std::mutex> lock(waitLock_);
    untaken_ = std::exchange(queued_, 0);
    outstanding_ = untaken_;
    busy_.store(true);
    // One worker is woken here; each worker that takes a job wakes the next
    // while jobs remain, so the wake-ups are not all paid on this thread.
    if (untaken_ > 0) {
        workReady_.notify_one();
    }
    lock.unlock();
    WatchForTheEnd();
    // The count can read 0 while the last worker still holds the lock to notify, so the lock is
    // taken again before returning.
    lock.lock();
    allDone_.wait(lock, [this] { return outstanding_ == 0; });
    busy_.store(false);
}

void ThreadPool::WatchForTheEnd() const {
    const auto until = std::chrono::steady_clock::now() + kWatch;
    while (outstanding_.load() != 0 && std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 32; ++i) {
            __builtin_ia32_pause();
        }
    }
}

int ThreadPool::CountIdle() const {
    return static_cast<int>(std::count_if(workers_.begin(), workers_.end(), [](const auto& w) {
        return w->IsRunning() && w->IsIdle();
    }));
}

PoolJob* ThreadPool::WaitForJob(WorkerThread& worker) {
    std::unique_lock<std::mutex> lock(waitLock_);
    workReady_.wait(lock, [&] { return !worker.IsRunning() || (busy_.load() && untaken_ > 0); });
    if (!worker.IsRunning()) {
        return nullptr;
    }
    // Counted down under the lock before the pop, so each count stands for one queued job. With 3
    // jobs the first taker leaves 2 and wakes another worker; the last leaves 0 and wakes none.
    const bool more = --untaken_ > 0;
    worker.ClearIdle();
    PoolJob* job = pending_.Pop();
    lock.unlock();
    if (more) {
        workReady_.notify_one();
    }
    return job;
}

void ThreadPool::RunJob(WorkerThread& worker, PoolJob* job) {
    if (job->function) {
        job->function(job);
    }
    Finish(job);
    // Idle and counted back only once the job is in the finished queue, so
    // that RunAll cannot return while this worker still touches it.
    worker.SetIdle();
    std::lock_guard<std::mutex> guard(waitLock_);
    if (--outstanding_ == 0) {
        allDone_.notify_one();
    }
}

void ThreadPool::Finish(PoolJob* job) {
    // Cleared so that a reused record which gets no new function runs nothing.
    job->function = nullptr;
    finished_.Push(job);
}

void ThreadPool::RunHere() {
    queued_ = 0;
    while (PoolJob* job = pending_.Pop()) {
        if (job->function) {
            job->function(job);
        }
        Finish(job);
    }
}

void ThreadPool::Discard() {
    queued_ = 0;
    while (PoolJob* job = pending_.Pop()) {
        Finish(job);
    }
}
