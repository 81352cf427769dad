/*
 * Chains jobs behind a dummy node, so the list is never without a node and Push and Pop work at
 * different ends.
 */
#include "game/foundation/threads/JobQueue.h"

JobQueue::JobQueue() : head_(new Node), tail_(head_) {}

JobQueue::~JobQueue() {
    while (head_) {
        Node* next = head_->next.load();
        delete head_;
        head_ = next;
    }
}

void JobQueue::Push(PoolJob* job) {
    Node* node = new Node;
    node->value = job;
    std::lock_guard<std::mutex> guard(tailLock_);
    // Pairs with the acquire in Pop, which holds the other lock, so a visible node has its value
    // filled.
    tail_->next.store(node, std::memory_order_release);
    tail_ = node;
}

PoolJob* JobQueue::Pop() {
    std::lock_guard<std::mutex> guard(headLock_);
    Node* first = head_->next.load(std::memory_order_acquire);
    if (!first) {
        return nullptr;
    }
    PoolJob* job = first->value;
    // The old dummy goes and the popped node takes its place, so tail_ stays valid when the last
    // job leaves.
    delete head_;
    head_ = first;
    first->value = nullptr;
    return job;
}

bool JobQueue::HasItems() const {
    // Under the head lock: a pop may free the node that head_ points to.
    std::lock_guard<std::mutex> guard(headLock_);
    return head_->next.load(std::memory_order_acquire) != nullptr;
}
