#include "game/foundation/fixed/FixedMath.h"

#include <cmath>
#include <type_traits>

namespace {

// The whole-number root of X, exact: the floating-point root corrected by
// at most a step or two.
constexpr uint64_t IntegerRoot(uint64_t X) {
    uint64_t r = 0;
    if (std::is_constant_evaluated()) {
        for (uint64_t bit = uint64_t{1} << 31; bit != 0; bit >>= 1) {
            if ((r | bit) * (r | bit) <= X) {
                r |= bit;
            }
        }
    } else {
        r = static_cast<uint64_t>(std::sqrt(static_cast<double>(X)));
    }
    while (r * r > X) {
        --r;
    }
    while ((r + 1) * (r + 1) <= X) {
        ++r;
    }
    return r;
}

// Root bits 13 down to 0 of the root r * 2^14 with the remainder X. The
// growth of the square when bit n is added, in units, is the root shifted
// right by 27 - n, which loses the bits below 14: r >> (13 - n). A bit is
// taken where the remainder holds that growth; bit 0, when bit 1 was not
// taken, where twice the remainder exceeds it, which rounds to the nearest
// unit. A remainder of 0 takes nothing more.
constexpr uint64_t RefineRoot(uint64_t r, uint64_t X) {
    uint64_t R = r << 14;
    bool took = false;
    for (int n = 13; n >= 1; --n) {
        const uint64_t S = r >> (13 - n);
        took = X != 0 && X >= S;
        R += uint64_t{took} << n;
        X -= took ? S : 0;
    }
    return R + (!took && 2 * X > (r >> 13) ? 1 : 0);
}

// The root of X units is built bit by bit from bit 45 down. Down to bit 14
// every comparison is exact, so those bits are the whole-number root of X;
// the bits below are refined. The root of 0 is bit 13.
constexpr uint64_t SqrtMagnitude(uint64_t X) {
    if (X == 0) {
        return uint64_t{1} << 13;
    }
    const uint64_t r = IntegerRoot(X);
    return RefineRoot(r, X - r * r);
}

constexpr FixedPos SqrtMaxValue = FixedPos::FromRaw(static_cast<int64_t>(SqrtMagnitude(INT64_MAX)));

// PowerLog(k) is k x ln 2 in raw units, for k = 1 to 35.
int64_t PowerLog(int k) {
    return FixedPowerLogs[35 - k];
}

int64_t ShiftUp(int64_t y, int k) {
    return static_cast<int64_t>(static_cast<uint64_t>(y) << k);
}

// Walks the power entries (largest first) and then the fine entries, taking
// away each one as often as it fits, multiplying y to match.
int64_t ExpPositive(int64_t x) {
    int64_t y = FixedPos::One;
    for (int k = 35; k >= 1; --k) {
        while (x >= PowerLog(k)) {
            x -= PowerLog(k);
            y = ShiftUp(y, k);
            if (x == 0) {
                return y;
            }
        }
    }
    for (int j = 1; j <= 28; ++j) {
        while (x >= FixedGrowLogs[j - 1]) {
            x -= FixedGrowLogs[j - 1];
            y += y >> j;
            if (x == 0 || j == 28) {
                return y;
            }
        }
    }
    return y;
}

int64_t ExpNegative(int64_t x) {
    int64_t y = FixedPos::One;
    for (int k = 28; k >= 1; --k) {
        while (x <= -PowerLog(k)) {
            x += PowerLog(k);
            y >>= k;
            if (x == 0) {
                return y;
            }
        }
    }
    for (int j = 1; j <= 28; ++j) {
        while (x <= -FixedShrinkLogs[j - 1]) {
            x += FixedShrinkLogs[j - 1];
            y -= y >> j;
            if (x == 0 || j == 28) {
                return y;
            }
        }
    }
    return y;
}

} // namespace

constinit const FixedPos FixedSqrtMax = SqrtMaxValue;

constinit const std::array<int64_t, 35> FixedPowerLogs = {
    6512284782, 6326219503, 6140154223, 5954088944, 5768023664, 5581958385, 5395893105,
    5209827826, 5023762546, 4837697267, 4651631987, 4465566708, 4279501428, 4093436149,
    3907370869, 3721305590, 3535240310, 3349175031, 3163109751, 2977044472, 2790979193,
    2604913913, 2418848633, 2232783354, 2046718075, 1860652795, 1674587515, 1488522236,
    1302456956, 1116391677, 930326397,  744261118,  558195838,  372130559,  186065279};

constinit const std::array<int64_t, 28> FixedGrowLogs = {
    108841211, 59899641, 31617143, 16273798, 8260204, 4161873, 2089002, 1046533, 523777, 262016,
    131040,    65528,    32766,    16384,    8192,    4096,    2048,    1024,    512,    256,
    128,       64,       32,       16,       8,       4,       2,       1};

constinit const std::array<int64_t, 28> FixedShrinkLogs = {
    186065280, 77224068, 35844560, 17324427, 8522476, 4227417, 2105387, 1050629, 524801, 262272,
    131104,    65544,    32770,    16385,    8192,    4096,    2048,    1024,    512,    256,
    128,       64,       32,       16,       8,       4,       2,       1};

FixedPos FixedSqrt(FixedPos x) {
    if (x.raw < 0) {
        return FixedSqrtMax;
    }
    return FixedPos::FromRaw(static_cast<int64_t>(SqrtMagnitude(static_cast<uint64_t>(x.raw))));
}

FixedPos FixedExp(FixedPos x) {
    if (x.raw >= PowerLog(35)) {
        return FixedMax;
    }
    if (x.raw < -PowerLog(28)) {
        return FixedPos::FromRaw(0);
    }
    if (x.raw == 0) {
        return FixedPos::FromInt(1);
    }
    return FixedPos::FromRaw(x.raw > 0 ? ExpPositive(x.raw) : ExpNegative(x.raw));
}

FixedPos FixedLog(FixedPos x) {
    if (x.raw <= 0) {
        return FixedPos::Negate(FixedMax);
    }
    if (x.raw == FixedPos::One) {
        return FixedPos::FromRaw(0);
    }
    uint64_t M = static_cast<uint64_t>(x.raw);
    int i = 0;
    while ((M >> 63) == 0) {
        M <<= 1;
        ++i;
    }
    int64_t L = i <= 34 ? PowerLog(35 - i) : i == 35 ? 0 : -PowerLog(i - 35);
    const uint64_t top = uint64_t{1} << 63;
    int j = 1;
    while (j < 28) {
        if (M >= (M >> j) + top) {
            M -= M >> j;
            L += FixedShrinkLogs[j - 1];
        } else {
            ++j;
        }
    }
    M -= M >> 28;
    L += FixedShrinkLogs[27];
    return FixedPos::FromRaw(L);
}
