#include "game/foundation/threads/WorkerThread.h"

#include "game/foundation/threads/ThreadPool.h"

#include <mutex>
#include <system_error>

bool WorkerThread::Start() {
    running_.store(true);
    try {
        thread_ = std::thread(&WorkerThread::Run, this);
    } catch (const std::system_error&) {
        running_.store(false);
    }
    return running_.load();
}

void WorkerThread::Stop() {
    {
        // Under the pool's wait lock, so that a worker about to wait cannot
        // miss the wake-up.
        std::lock_guard<std::mutex> guard(pool_.waitLock_);
        running_.store(false);
    }
    pool_.workReady_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void WorkerThread::Run() {
    while (PoolJob* job = pool_.WaitForJob(*this)) {
        pool_.RunJob(*this, job);
    }
}
