#include "platform/win32/Random.h"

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
    tState = tState * 214013u + 2531011u;
    return static_cast<int>((tState >> 16) & 0x7FFFu);
}

} // namespace plat
