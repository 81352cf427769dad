/*
 * Computes sine, cosine, length and angle with shifts and adds, using one table of step angles in
 * two directions. FixedSinCos folds its angle into the first quadrant, lets CordicRotate turn
 * (1.0, 0) by it, and then restores the signs. FixedAtan2 works on magnitudes scaled to fit 32
 * bits, lets CordicVector turn them onto the x axis, and then unfolds the quadrant.
 */
#include "game/foundation/fixed/FixedTrig.h"

constinit const std::array<int32_t, 30> FixedAtanTable = {
    297197971, 210828714, 124459457, 65760959, 33381290, 16755422, 8385879, 4193963,
    2097109,   1048571,   524287,    262144,   131072,   65536,    32768,   16384,
    8192,      4096,      2048,      1024,     512,      256,      128,     64,
    32,        16,        8,         4,        2,        1};

namespace {

constexpr int CordicSteps = 30;

int32_t Add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

} // namespace

int32_t ShiftSigned(int32_t v, int s) {
    if (s < 0) {
        return static_cast<int32_t>(static_cast<uint32_t>(v) << 1);
    }
    return v >> s;
}

int32_t CordicGainScale(int32_t v) {
    // The product needs 64 bits; the shift by 31 then brings it back to the scale of v.
    return static_cast<int32_t>((int64_t{v} * 583195932) >> 31);
}

void CordicRotate(int32_t& x, int32_t& y, int32_t& z) {
    for (int j = 0; j < CordicSteps; ++j) {
        // Both deltas are taken before x or y changes, because each must come from the old pair.
        // Entry j of the table belongs to shift j - 1, so the first step doubles instead of
        // halving.
        const int32_t dx = ShiftSigned(y, j - 1);
        const int32_t dy = ShiftSigned(x, j - 1);
        const int32_t t = FixedAtanTable[j];
        // A step is never skipped, even at z = 0, so the length grows by the same factor for each
        // input and one constant can undo it.
        if (z < 0) {
            x = Add32(x, dx);
            y = Sub32(y, dy);
            z = Add32(z, t);
        } else {
            x = Sub32(x, dx);
            y = Add32(y, dy);
            z = Sub32(z, t);
        }
    }
    x = CordicGainScale(x);
    y = CordicGainScale(y);
}

void CordicVector(int32_t& x, int32_t& y, int32_t& z) {
    z = 0;
    for (int j = 0; j < CordicSteps; ++j) {
        const int32_t dx = ShiftSigned(y, j - 1);
        const int32_t dy = ShiftSigned(x, j - 1);
        const int32_t t = FixedAtanTable[j];
        if (y < 0) {
            y = Add32(y, dy);
            x = Sub32(x, dx);
            z = Sub32(z, t);
        } else {
            y = Sub32(y, dy);
            x = Add32(x, dx);
            z = Add32(z, t);
        }
    }
    // Only x is scaled back: y has been driven close to 0, and z is an angle, which the gain does
    // not touch.
    x = CordicGainScale(x);
}

void FixedSinCos(FixedPos a, FixedPos* sine, FixedPos* cosine) {
    // The remainder takes the sign of a, so a negative one is moved up by a full turn into [0, 2
    // pi).
    int64_t r = a.raw % FixedTwoPi.raw;
    if (r < 0) {
        r += FixedTwoPi.raw;
    }
    bool negateSine = false, negateCosine = false;
    // Two mirrorings bring r to at most pi / 2. For example, 200 degrees becomes 160 with the sine
    // negated, then 20 with the cosine negated.
    if (r > FixedPi.raw) {
        r = FixedTwoPi.raw - r;
        negateSine = true;
    }
    if (r > FixedHalfPi.raw) {
        r = FixedPi.raw - r;
        negateCosine = true;
    }
    int32_t x = static_cast<int32_t>(FixedPos::One), y = 0, z = static_cast<int32_t>(r);
    CordicRotate(x, y, z);
    if (sine) {
        *sine = FixedPos::FromRaw(negateSine ? -int64_t{y} : int64_t{y});
    }
    if (cosine) {
        *cosine = FixedPos::FromRaw(negateCosine ? -int64_t{x} : int64_t{x});
    }
}

FixedPos FixedSin(FixedPos a) {
    FixedPos s;
    FixedSinCos(a, &s, nullptr);
    return s;
}

FixedPos FixedCos(FixedPos a) {
    FixedPos c;
    FixedSinCos(a, nullptr, &c);
    return c;
}

void FixedAtan2(FixedPos x, FixedPos y, FixedPos* magnitude, FixedPos* angle) {
    const bool sx = x.raw < 0, sy = y.raw < 0;
    uint64_t X = static_cast<uint64_t>(FixedAbs(x).raw);
    uint64_t Y = static_cast<uint64_t>(FixedAbs(y).raw);
    int c = 0;
    // Halving both together keeps the angle. Below 2^28 each, the length times the gain of about
    // 3.68 stays under 2^31. For (3.0, 4.0) c is 3, and the length is shifted back up by 3.
    while (X >= uint64_t{1} << 28 || Y >= uint64_t{1} << 28) {
        X >>= 1;
        Y >>= 1;
        ++c;
    }
    int32_t m = static_cast<int32_t>(X), v = static_cast<int32_t>(Y), z = 0;
    CordicVector(m, v, z);
    if (magnitude) {
        *magnitude =
            FixedPos::FromRaw(static_cast<int64_t>(static_cast<uint64_t>(int64_t{m}) << c));
    }
    if (!angle) {
        return;
    }
    const FixedPos turn = FixedPos::FromRaw(z);
    // The turn was measured in the first quadrant, so (-1, 1) gives 45 degrees there and comes out
    // as 135.
    if (sx) {
        *angle = sy ? turn - FixedPi : FixedPi - turn;
    } else {
        *angle = sy ? -turn : turn;
    }
}

FixedPos FixedAtan(FixedPos v) {
    FixedPos angle;
    FixedAtan2(FixedPos::FromInt(1), v, nullptr, &angle);
    return angle;
}
