// Zero-filled arrays from the engine allocator, sized by a signed count: a
// size that does not fit the allocator's argument is refused as a failed
// allocation (logged) instead of wrapping around.
#pragma once

#include "engine/core/QVEngine.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace Quorvane {

template <class T> T* AllocArray(int32_t count) {
    if (count < 0 || static_cast<uint64_t>(count) * sizeof(T) >
                         static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        QV.LogMessage(QV_LOG_FATAL, "%s", kAllocationFailureText);
        return nullptr;
    }
    void* block = QV.malloc(static_cast<int32_t>(static_cast<size_t>(count) * sizeof(T)));
    if (!block) {
        return nullptr;
    }
    T* items = static_cast<T*>(block);
    std::uninitialized_default_construct_n(items, count);
    return items;
}

} // namespace Quorvane
