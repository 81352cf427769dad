// A lock for state that pool jobs share. Like the critical section it stands
// in for, the thread that holds it may enter it again.
#pragma once

#include <mutex>

class CritSection {
public:
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};
