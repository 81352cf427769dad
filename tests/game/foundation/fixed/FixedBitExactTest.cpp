// FixedMul, FixedDiv and FixedSqrt against the word-by-word product and the
// bit-by-bit loops that define them: saved games, replays and lockstep peers
// depend on every bit, so the fast forms must agree with these on every input
// tried.
#include "game/foundation/fixed/FixedMath.h"
#include "game/foundation/fixed/FixedPos.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Negating in unsigned arithmetic also covers INT64_MIN, whose magnitude 2^63 does not fit
// int64_t.
uint64_t Magnitude(int64_t v) {
    const uint64_t u = static_cast<uint64_t>(v);
    return v < 0 ? 0 - u : u;
}

int64_t WithSign(uint64_t magnitude, bool negative) {
    return static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
}

// Multiplies the magnitudes and shifts right by the 28 fraction bits. A factor of 2^32 from a high
// word becomes a left shift by 4, so only al * bl loses bits. The sign goes on last, which
// truncates toward zero: 3 units times 0.5 (2^27) gives 1. Bits above 64 are dropped.
int64_t ReferenceFixedMul(int64_t a, int64_t b) {
    const uint64_t A = Magnitude(a);
    const uint64_t B = Magnitude(b);
    const uint64_t ah = A >> 32, al = A & 0xFFFFFFFFu;
    const uint64_t bh = B >> 32, bl = B & 0xFFFFFFFFu;
    const uint64_t product = ((ah * B) << 4) + ((al * bl) >> 28) + ((al * bh) << 4);
    return WithSign(product, (a < 0) != (b < 0));
}

// A shift by 64 or more is undefined for a 64-bit value, so such a bit is given as 0 here.
uint64_t ReferenceBit(int k) {
    return k >= 64 ? 0 : uint64_t{1} << k;
}

// Shift-and-subtract division, with k as the place of the current quotient bit. D must not be 0,
// or the first loop may never end. Halving D drops its low bits, so the result can differ from the
// exact quotient: for 1 unit by 3 units D goes from 3 to 1, R reaches 0, and Q is 2^27, which is
// 0.5.
uint64_t ReferenceDivide(uint64_t N, uint64_t D) {
    int k = FixedPos::FractionBits;
    uint64_t bit, Q = 0, R;
    if (N > D) {
        // Lines D up with the top of N. Each doubling raises k, and a first bit at place 64 or
        // above stays 0 through all the later shifts.
        while (D < (N >> 1)) {
            D <<= 1;
            ++k;
        }
        bit = ReferenceBit(k);
        Q = bit;
        R = N - D;
    } else {
        bit = ReferenceBit(FixedPos::FractionBits);
        R = N;
    }
    while (R != 0 && D != 0 && k != 0) {
        int i = 0;
        while (i < k && D > R) {
            D >>= 1;
            ++i;
        }
        // If k runs out while D is still above R, the subtraction wraps, but k is then 0 and the
        // loop ends after adding the last bit.
        k -= i;
        R -= D;
        bit = i >= 64 ? 0 : bit >> i;
        // Added rather than or-ed, since the same place can come up twice: for N = 7 and D = 3 the
        // first bit leaves R = 4, which still holds D.
        Q += bit;
    }
    return Q;
}

int64_t ReferenceFixedDiv(int64_t n, int64_t d) {
    if (d == 0) {
        return INT64_MAX;
    }
    return WithSign(ReferenceDivide(Magnitude(n), Magnitude(d)), (n < 0) != (d < 0));
}

int64_t ReferenceFixedSqrt(int64_t x) {
    if (x < 0) {
        return FixedSqrtMax.raw;
    }
    uint64_t X = static_cast<uint64_t>(x);
    // R is the root of B in raw units: the root of raw x is sqrt(x) * 2^14, so 2^62 gives 2^45.
    // Both shrink together until B fits into X. For x = 1 this ends at R = 2^14; for x = 0, B
    // drops to 0 and R is 2^13, not 0.
    uint64_t R = uint64_t{1} << 45;
    uint64_t B = uint64_t{1} << 62;
    int n = 45;
    while (B > X && n > 0) {
        R >>= 1;
        B >>= 2;
        --n;
    }
    X -= B;
    --n;
    while (X != 0 && n != 0) {
        // T and S are what setting bit n adds to the square, scaled down by 2^28: T is the bit
        // squared, S is twice R times the bit. Below n = 14, T is 0.
        uint64_t T = 2 * n >= 28 ? uint64_t{1} << (2 * n - 28) : 0;
        uint64_t S = n >= 27 ? R << (n - 27) : R >> (27 - n);
        while (X < S + T) {
            T >>= 2;
            S >>= 1;
            if (--n == 0) {
                break;
            }
        }
        const uint64_t U = S + T;
        // When n has run out, X may be smaller than U. The last bit is then set if X is more than
        // half of U.
        if (2 * X > U) {
            R += uint64_t{1} << n;
            X -= U;
            if (n != 0) {
                --n;
            }
        }
    }
    return static_cast<int64_t>(R);
}

// splitmix64: a fixed stream, the same on every run.
struct Stream {
    uint64_t state = 0x9E3779B97F4A7C15u;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // Any bit length, some with many low zero bits, either sign.
    int64_t Value() {
        // The first draw picks the shape: the low six bits the right shift, bit 8 whether to shift
        // left again, bits 9 to 13 by how much, and bit 14 the sign.
        const uint64_t bits = Next();
        uint64_t v = Next() >> (bits & 63);
        if (bits & 0x100) {
            v <<= (bits >> 9) & 31;
        }
        const int64_t s = static_cast<int64_t>(v);
        return (bits & 0x4000) ? -s : s;
    }
};

// Around zero, the unit, the powers of two and both ends of the range.
std::vector<int64_t> EdgeValues() {
    std::vector<int64_t> values = {0, INT64_MAX, INT64_MIN, INT64_MIN + 1};
    for (int k = 0; k < 63; ++k) {
        const uint64_t p = uint64_t{1} << k;
        for (const uint64_t v : {p - 1, p, p + 1, 3 * p}) {
            values.push_back(static_cast<int64_t>(v));
            // Negated as unsigned, so no value of v can overflow.
            values.push_back(static_cast<int64_t>(0 - v));
        }
    }
    return values;
}

// Each pair both ways round: a product and a quotient.
void ExpectSameProductAndQuotient(int64_t a, int64_t b) {
    const FixedPos x = FixedPos::FromRaw(a);
    const FixedPos y = FixedPos::FromRaw(b);
    ASSERT_EQ(FixedDiv(x, y).raw, ReferenceFixedDiv(a, b)) << a << " / " << b;
    ASSERT_EQ(FixedMul(x, y).raw, ReferenceFixedMul(a, b)) << a << " * " << b;
}

TEST(FixedBitExact, ProductsAndQuotientsMatchTheReference) {
    const std::vector<int64_t> edges = EdgeValues();
    for (const int64_t a : edges) {
        for (const int64_t b : edges) {
            // An ASSERT only leaves the helper it stands in; this wrapper also stops the loops at
            // the first mismatch.
            ASSERT_NO_FATAL_FAILURE(ExpectSameProductAndQuotient(a, b));
        }
    }
    Stream stream;
    for (int i = 0; i < 1200000; ++i) {
        // Drawn in a statement of its own because C++ does not fix the order in which arguments
        // are evaluated, and the pairs must be the same on every run.
        const int64_t a = stream.Value();
        ASSERT_NO_FATAL_FAILURE(ExpectSameProductAndQuotient(a, stream.Value()));
    }
}

TEST(FixedBitExact, SquareRootsMatchTheBitLoop) {
    for (const int64_t x : EdgeValues()) {
        ASSERT_EQ(FixedSqrt(FixedPos::FromRaw(x)).raw, ReferenceFixedSqrt(x)) << x;
    }
    for (int64_t r = 0; r < 3000; ++r) {
        // Values around a perfect square and around the midpoint to the next one: for r = 3, 12
        // and 13 lie on either side of 3.5 squared = 12.25. With r = 0 the first value is -1, the
        // negative case.
        for (const int64_t x : {r * r - 1, r * r, r * r + 1, r * r + r, r * r + r + 1}) {
            ASSERT_EQ(FixedSqrt(FixedPos::FromRaw(x)).raw, ReferenceFixedSqrt(x)) << x;
        }
    }
    Stream stream;
    for (int i = 0; i < 1000000; ++i) {
        const int64_t x = stream.Value();
        ASSERT_EQ(FixedSqrt(FixedPos::FromRaw(x)).raw, ReferenceFixedSqrt(x)) << x;
    }
}

} // namespace
