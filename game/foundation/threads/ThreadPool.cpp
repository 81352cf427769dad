#include "game/foundation/threads/ThreadPool.h"

#include "game/foundation/threads/WorkerThread.h"

#include <algorithm>
#include <chrono>
#include <thread>

ThreadPool WorkerPool;

namespace {

void Nap() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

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
    SetBusy(false);
    while (!workers_.empty()) {
        workers_.back()->Stop();
        workers_.pop_back();
    }
    started_ = 0;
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
    pending_.Push(job);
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
    SetBusy(true);
    for (auto& worker : workers_) {
        worker->ClearIdle();
    }
    // The queue is checked first: once it is empty, a worker still running a
    // job is not idle until that job is back in the finished queue.
    while (pending_.HasItems() || CountIdle() != started_) {
        Nap();
    }
    SetBusy(false);
    for (auto& worker : workers_) {
        worker->SetIdle();
    }
}

int ThreadPool::CountIdle() const {
    return static_cast<int>(std::count_if(workers_.begin(), workers_.end(), [](const auto& w) {
        return w->IsRunning() && w->IsIdle();
    }));
}

void ThreadPool::Finish(PoolJob* job) {
    job->function = nullptr;
    finished_.Push(job);
}

void ThreadPool::TakeJob(WorkerThread& worker) {
    // The busy flag is read under the head lock that RunAll also takes to
    // clear it, so no job queued after RunAll returned is taken early.
    std::lock_guard<std::mutex> guard(pending_.HeadLock());
    if (!busy_.load()) {
        return;
    }
    PoolJob* job = pending_.PopLocked();
    worker.SetJob(job);
    if (job) {
        worker.ClearIdle();
    } else {
        worker.SetIdle();
    }
}

void ThreadPool::SetBusy(bool busy) {
    std::lock_guard<std::mutex> guard(pending_.HeadLock());
    busy_.store(busy);
}

void ThreadPool::RunHere() {
    while (PoolJob* job = pending_.Pop()) {
        if (job->function) {
            job->function(job);
        }
        Finish(job);
    }
}

void ThreadPool::Discard() {
    while (PoolJob* job = pending_.Pop()) {
        Finish(job);
    }
}
