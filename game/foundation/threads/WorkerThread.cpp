#include "game/foundation/threads/WorkerThread.h"

#include "game/foundation/threads/ThreadPool.h"

#include <chrono>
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
    running_.store(false);
    if (thread_.joinable()) {
        thread_.join();
    }
}

void WorkerThread::Run() {
    while (running_.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (job_) {
            if (job_->function) {
                job_->function(job_);
            }
            pool_.Finish(job_);
            job_ = nullptr;
            // Idle only once the job is back in the finished queue, so that
            // RunAll cannot return while this worker still touches it.
            SetIdle();
        }
        pool_.TakeJob(*this);
    }
}
