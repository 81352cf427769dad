// The classic C runtime generator of the original platform, kept bit for bit
// because the simulation and its logs depend on the exact sequence. Each thread
// has its own state.
#pragma once

#include <cstdint>

namespace plat {

constexpr int RAND_MAX_VALUE = 0x7FFF;

void srand(uint32_t seed);
// Next value in 0..0x7FFF: state = state * 214013 + 2531011; (state >> 16) & 0x7FFF.
int rand();
// The calling thread's generator state (what the next rand() steps from).
uint32_t randState();
// The seed that the environment setting VUX_RANDOM_SEED fixes for the
// engine's random table (a decimal number); false when it is unset or not a
// number, and the table is then seeded from the clock.
bool FixedRandomSeed(uint32_t& seed);

} // namespace plat
