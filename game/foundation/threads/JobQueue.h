// First-in-first-out list of pool jobs with two locks: push takes only the
// tail lock and pop only the head lock, so one producer and one consumer never
// contend. A dummy node always sits at the head; null is never queued.
#pragma once

#include <atomic>
#include <mutex>

struct PoolJob;

class JobQueue {
public:
    JobQueue();
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    void Push(PoolJob* job);
    // The oldest job, or null when the queue is empty.
    PoolJob* Pop();
    bool HasItems() const;

private:
    struct Node {
        PoolJob* value = nullptr;
        std::atomic<Node*> next{nullptr};
    };

    Node* head_;
    Node* tail_;
    mutable std::mutex headLock_;
    std::mutex tailLock_;
};
