// Cost of the fixed-point operations the simulation runs for every unit each tick.
#include "game/foundation/fixed/FixedMath.h"
#include "game/foundation/fixed/FixedPos.h"
#include "game/foundation/fixed/FixedTrig.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Times fixed-point multiply, divide, square root and sine-cosine on operands made before the
// timed loop. The generator is always seeded with 7, so each run sees the same inputs, and
// RunPairs hands neighbouring values to one operation per iteration.
std::vector<FixedPos> Operands(int64_t low, int64_t high) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int64_t> raw(low, high);
    std::vector<FixedPos> values(1024);
    for (FixedPos& v : values) {
        v = FixedPos::FromRaw(raw(random));
    }
    return values;
}

template <class Op> void RunPairs(benchmark::State& state, const std::vector<FixedPos>& v, Op op) {
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index because there are 1,024 operands: at i = 1023 the pair is
        // v[1023] and v[0].
        benchmark::DoNotOptimize(op(v[i & 1023], v[(i + 1) & 1023]));
        ++i;
    }
}

void BM_FixedMul(benchmark::State& state) {
    RunPairs(state, Operands(-(int64_t{1} << 44), int64_t{1} << 44), FixedMul);
}

void BM_FixedDiv(benchmark::State& state) {
    // The lower bound keeps the divisors above zero.
    RunPairs(state, Operands(int64_t{1} << 20, int64_t{1} << 44), FixedDiv);
}

void BM_FixedSqrt(benchmark::State& state) {
    RunPairs(state, Operands(0, int64_t{1} << 50),
             [](FixedPos a, FixedPos) { return FixedSqrt(a); });
}

void BM_FixedSinCos(benchmark::State& state) {
    RunPairs(state, Operands(-(int64_t{20} << 28), int64_t{20} << 28), [](FixedPos a, FixedPos) {
        FixedPos s, c;
        FixedSinCos(a, &s, &c);
        // Returning the sum makes both results count as used.
        return s + c;
    });
}

} // namespace

BENCHMARK(BM_FixedMul);
BENCHMARK(BM_FixedDiv);
BENCHMARK(BM_FixedSqrt);
BENCHMARK(BM_FixedSinCos);
