/*
 * Draws random numbers within inclusive bounds, from two sources. RandRange and RandFloatCents use
 * the engine's generator and leave no trace, while LoggedRand uses the platform's, counts its
 * draws and can write them to the sync log. RandFixedRange and ShuffleInts go through LoggedRand,
 * so their draws are counted too.
 */
#include "game/foundation/log/LoggedRand.h"

#include "engine/core/QVEngine.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/FormatString.h"
#include "platform/win32/Random.h"

#include <cmath>
#include <vector>

std::atomic<uint32_t> RandDrawCount{0};
int (*LoggedRandScript)(int low, int high, int tag) = nullptr;

namespace {

constexpr int kShuffleTag = 150;

// low + value mod (high - low + 1), without overflow for any bounds.
int InRange(int low, int high, int value) {
    const int64_t span = int64_t{high} - low + 1;
    return static_cast<int>(low + value % span);
}

} // namespace

int RandRange(int low, int high) {
    if (low >= high)
        return low;
    return InRange(low, high, QV.math.GetRand());
}

float RandFloatCents(float low, float high) {
    if (FixedRandomMode)
        return low;
    // Works in whole hundredths: 0.5 to 1.25 draws from 50 to 125, and 87 comes back as 0.87.
    const int lo = static_cast<int>(std::floor(static_cast<float>(double{low} * 100.0)));
    const int hi = static_cast<int>(std::floor(static_cast<float>(double{high} * 100.0)));
    const int cents = lo >= hi ? lo : InRange(lo, hi, QV.math.GetRand());
    return static_cast<float>(cents / 100.0);
}

int LoggedRand(int low, int high, int tag) {
    // The script takes precedence over the fixed mode, and neither advances the draw count.
    if (LoggedRandScript)
        return LoggedRandScript(low, high, tag);
    if (FixedRandomMode)
        return low;
    int raw = 0;
    int result = low;
    if (low < high) {
        raw = plat::rand();
        result = InRange(low, high, raw);
    }
    // Reached even when low >= high: that call takes no number from the generator but still uses
    // up an index and is logged with raw 0.
    const uint32_t index = RandDrawCount.fetch_add(1);
    if (tag > 0 && MpLogEnabled) {
        std::string line;
        FormatString(line, "%d,RAND,%d,%d,%d,%d,%d,%d\n", static_cast<int>(CurrentGameTime), tag,
                     static_cast<int>(index), result, low, high, raw);
        WriteSyncLogText(line);
    }
    return result;
}

FixedPos RandFixedRange(FixedPos low, FixedPos high, int tag) {
    if (FixedRandomMode)
        return low;
    // The bounds lose their fraction toward zero, so 1.5 to 3.9 yields 1, 2 or 3. The fixed mode
    // above returns low with its fraction intact.
    const int64_t lo = low.raw / FixedPos::One;
    const int64_t hi = high.raw / FixedPos::One;
    FixedPos result;
    result.raw =
        int64_t{LoggedRand(static_cast<int>(lo), static_cast<int>(hi), tag)} * FixedPos::One;
    return result;
}

void ShuffleInts(int* values, int count) {
    if (count <= 1)
        return;
    std::vector<int> remaining(values, values + count);
    // Each step moves a random remaining value to the next place, and the last one needs no draw,
    // so a shuffle takes count - 1 draws. In the fixed mode, with no script set, k is always 0 and
    // the order stays as it was.
    for (int i = 0; i < count - 1; ++i) {
        const int k = LoggedRand(0, static_cast<int>(remaining.size()) - 1, kShuffleTag);
        values[i] = remaining[static_cast<size_t>(k)];
        remaining.erase(remaining.begin() + k);
    }
    values[count - 1] = remaining.front();
}
