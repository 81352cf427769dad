/*
 * Keeps compile results in one process-wide map behind a mutex. Lookups return copies, so a
 * caller's result survives a later clear. The lock is not held between a miss and the store that
 * follows it, so two threads may compile the same text and the later store replaces the earlier.
 */
#include "platform/d3dx9/ShaderCompileCache.h"

#include <map>
#include <mutex>
#include <tuple>

namespace plat::d3dx9 {

namespace {

constexpr size_t kLimit = 512;

using Key = std::tuple<std::string, std::string, DWORD>;

struct Cache {
    std::mutex mutex;
    std::map<Key, CachedCompile> results;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

} // namespace

std::optional<CachedCompile> FindCompiled(const std::string& text, const std::string& entry,
                                          DWORD version) {
    Cache& cache = TheCache();
    const std::lock_guard lock(cache.mutex);
    const auto found = cache.results.find(Key{text, entry, version});
    if (found == cache.results.end()) {
        return std::nullopt;
    }
    return found->second;
}

void KeepCompiled(const std::string& text, const std::string& entry, DWORD version,
                  const CachedCompile& result) {
    Cache& cache = TheCache();
    const std::lock_guard lock(cache.mutex);
    // Nothing is evicted singly: a store that finds 512 entries empties the map first and leaves
    // one.
    if (cache.results.size() >= kLimit) {
        cache.results.clear();
    }
    cache.results.insert_or_assign(Key{text, entry, version}, result);
}

void ForgetCompiledShaders() {
    Cache& cache = TheCache();
    const std::lock_guard lock(cache.mutex);
    cache.results.clear();
}

} // namespace plat::d3dx9
