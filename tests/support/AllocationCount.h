// Counts the heap allocations a stretch of code makes, through the address
// sanitizer's allocation hooks (other builds cannot count; Available says
// so). Allocations made inside the OpenGL driver are left out; with a
// library named, only allocations with a frame in that library count.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <execinfo.h>

// The sanitizer runtime's hook installer (its header is not shipped with
// every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

namespace allocation_count {

inline std::atomic<bool> counting{false};
inline std::atomic<uint64_t> allocations{0};
inline const char* library = nullptr;

#if defined(__SANITIZE_ADDRESS__)
// Which of the stack's frames lie in a library whose file name holds one of
// the texts.
inline bool InLibrary(void* const* frames, int count, const char* const* names, size_t n) {
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        if (!dladdr(frames[i], &info) || !info.dli_fname) {
            continue;
        }
        for (size_t k = 0; k < n; ++k) {
            if (std::strstr(info.dli_fname, names[k])) {
                return true;
            }
        }
    }
    return false;
}

inline void Count(const volatile void*, size_t) {
    // The unwinder may allocate while the stack is read: those are its own.
    static thread_local bool unwinding = false;
    if (!counting.load(std::memory_order_relaxed) || unwinding) {
        return;
    }
    unwinding = true;
    static constexpr const char* kDriver[] = {"_dri.so", "libGL",   "libOpenGL",
                                              "libEGL",  "libLLVM", "libglapi"};
    void* frames[64];
    const int count = backtrace(frames, 64);
    const bool counted = !InLibrary(frames, count, kDriver, std::size(kDriver)) &&
                         (!library || InLibrary(frames, count, &library, 1));
    if (counted) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    unwinding = false;
}

inline void IgnoreFree(const volatile void*) {}
#endif

inline constexpr bool Available() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

// Starts counting the allocations with a frame in `inLibrary` (a text of
// its file name), or all when null; false when the hooks cannot be had.
inline bool Start(const char* inLibrary = nullptr) {
#if defined(__SANITIZE_ADDRESS__)
    void* warm[4];
    backtrace(warm, 4); // loads the unwinder before the hooks run
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(Count, IgnoreFree) != 0;
    library = inLibrary;
    allocations = 0;
    counting = installed;
    return installed;
#else
    (void)inLibrary;
    return false;
#endif
}

// Stops counting; the allocations counted since Start.
inline uint64_t Stop() {
    counting = false;
    return allocations.load();
}

} // namespace allocation_count
