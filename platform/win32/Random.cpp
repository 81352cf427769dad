/*
 * Steps a linear congruential generator held per thread and reads an optional fixed seed from the
 * environment.
 */
#include "platform/win32/Random.h"

#include <cerrno>
#include <cstdlib>

namespace plat {
namespace {

thread_local uint32_t tState = 1;

} // namespace

void srand(uint32_t seed) {
    tState = seed;
}

uint32_t randState() {
    return tState;
}

int rand() {
    // Unsigned arithmetic wraps modulo 2^32. From state 1 the new state is 2745024, and 2745024 >>
    // 16 returns 41.
    tState = tState * 214013u + 2531011u;
    return static_cast<int>((tState >> 16) & 0x7FFFu);
}

bool FixedRandomSeed(uint32_t& seed) {
    const char* setting = std::getenv("VUX_RANDOM_SEED");
    if (setting == nullptr || *setting == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(setting, &end, 10);
    // strtoull negates "-5" instead of failing, hence the sign test; `seed` stays untouched on
    // failure.
    if (*end != '\0' || errno != 0 || value > UINT32_MAX || *setting == '-')
        return false;
    seed = static_cast<uint32_t>(value);
    return true;
}

} // namespace plat
