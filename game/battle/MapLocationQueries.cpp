/*
 * Finds open objectives, marks those inside an area and works out what each is worth to an army.
 * ObjectiveValue is the core: it adds up importance, kind, minutes left and points, shifts the sum
 * by the men of the holder and runner-up that UpdateObjectiveHold recorded, and scales it by a
 * table factor. The distance and area queries build on that result. App.unitAttributes must be
 * loaded before a worth is asked for.
 */
#include "game/battle/MapLocationQueries.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/LocationPhrase.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/GameTime.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/StateTables.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kAttrMajorWeight = 3;

// An index past the end reads as 0, so a short or empty row of values is allowed.
int64_t Value(std::span<const int16_t> values, size_t index) {
    return index < values.size() ? values[index] : 0;
}

int64_t Quotient(int64_t n, int64_t d) {
    return d == 0 ? 0 : n / d;
}

// Uses whole-number division: a top of 100 and a value of 40 give 100 / 40 = 2, plus 1, times
// 50000 = 150000. A value of 0 gives no bonus and also avoids dividing by zero.
int64_t MajorBonus(const MapLocation& location, std::span<const int16_t> values) {
    if (location.minor != kLocationMajor)
        return 0;
    const int64_t top = App.unitAttributes->LevelValue(kAttrMajorWeight, kTopLevel);
    const int64_t v3 = Value(values, kAttrMajorWeight);
    return v3 == 0 ? 0 : (top / v3 + 1) * 50000;
}

int64_t KindTerm(const MapLocation& location, int64_t daring) {
    const int64_t half = App.unitAttributes->LevelValue(kAttrStyle, kTopLevel) / 2;
    if (location.kind == kLocationHold && daring < half)
        return Quotient(half - daring, half) * 1000;
    if (location.kind == kLocationWaypoint && daring > half)
        return Quotient(daring - half, half) * 1000;
    return 0;
}

// w moved by the army's men near the location, weighted by the share.
int32_t Adjust(int32_t w, int32_t men, double share, bool add) {
    // The float 0.01 lies slightly below one hundredth, and the result is truncated: 500 men at
    // share 1 take a w of 100 up to 104, or down to 95.
    const double step = men * static_cast<double>(0.01f) * share;
    return TruncSaturated(add ? w + step : w - step);
}

// The asking army's own men raise the worth and another army's men lower it. If army 1 holds and
// army 2 is runner-up, asking for army 1 adds the first and subtracts the second; asking for army
// 2 swaps the signs.
int32_t HolderTerms(const MapLocation& location, int32_t w, int32_t army, int64_t share) {
    const double s = static_cast<double>(share);
    if (location.holderArmy != 0)
        w = Adjust(w, location.holderMen, s, location.holderArmy == army);
    else if (army == 0)
        w = TruncSaturated(location.holderMen * static_cast<double>(0.01f) * s + w);
    if (location.runnerUpArmy == army)
        w = Adjust(w, location.runnerUpMen, s, true);
    else if (location.runnerUpArmy != 0)
        w = Adjust(w, location.runnerUpMen, s, false);
    return w;
}

int32_t Saturate32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool InBox(const MapLocation& location, const FixedPos (&box)[4]) {
    return FixedBoxContains(box, location.pose.position);
}

} // namespace

MapLocation* FirstOpenMajorObjective(const MapLocationSet& set) {
    for (const auto& location : set.locations) {
        if (location->IsOpen() && location->minor == kLocationMajor)
            return location.get();
    }
    return nullptr;
}

// Slot n belongs to the n-th open major objective, so the slots shift when an earlier one closes.
// A slot at -1 becomes 0 once its objective is looked at, and a 1 is not taken back, so calls with
// several boxes add up: {-1, -1, 1} with only the second inside becomes {0, 1, 1}.
bool MarkMajorObjectivesInArea(const MapLocationSet& set, const FixedPos (&box)[4],
                               std::span<int32_t> slots) {
    bool any = false;
    size_t slot = 0;
    for (const auto& location : set.locations) {
        if (!location->IsOpen() || location->minor != kLocationMajor)
            continue;
        // Objectives beyond the last slot are not tested and do not affect the result.
        if (slot >= slots.size())
            break;
        int32_t& mark = slots[slot++];
        if (mark == -1)
            mark = 0;
        if (InBox(*location, box)) {
            mark = 1;
            any = true;
        }
    }
    return any;
}

int32_t ObjectiveValue(const MapLocation& location, std::span<const int16_t> values, int32_t army) {
    const int64_t daring = Value(values, kAttrStyle);
    // The time left counts in whole minutes and turns negative, lowering the worth, once the end
    // has passed.
    const int64_t sum = MajorBonus(location, values) + KindTerm(location, daring) +
                        (int64_t{location.end} - CurrentGameTime) / kTicksPerMinute;
    int32_t w = TruncSaturated(static_cast<double>(static_cast<float>(sum) + location.points));
    const int64_t top = App.unitAttributes->LevelValue(kAttrStyle, kTopLevel);
    w = HolderTerms(location, w, army, 1 - Quotient(daring, top));
    const int row = App.unitAttributes->LevelOf(kAttrStyle, static_cast<int32_t>(daring));
    const FixedPos f =
        StateTables::RandomTableFactor(row, location.minor == kLocationMajor ? 1 : 0);
    // The product is formed in 128 bits and clamped only after the division, so a large worth
    // cannot wrap. A raw factor of half FixedPos::One turns 300 into 150.
    const __int128 scaled = static_cast<__int128>(w) * f.raw / FixedPos::One;
    return static_cast<int32_t>(std::clamp<__int128>(scaled, INT32_MIN, INT32_MAX));
}

// Each whole yard of distance costs one point: a worth of 900 at 250.7 yards gives 650.
int32_t ObjectiveValueAtDistance(int32_t army, std::span<const int16_t> values,
                                 const MapLocation& location, FixedVec2 point) {
    const FixedPos yards =
        FixedDiv(FixedVec2::Distance(point, location.pose.position), UnitsPerYard);
    const int32_t distance = TruncSaturated(FixedPos::ToFloat(yards));
    return Saturate32(int64_t{ObjectiveValue(location, values, army)} - distance);
}

// The sum takes in minor objectives, but only major ones compete for best, and ties keep the
// earlier. With no major one in the box, bestWorth and bestLocation stay as passed in, so the
// caller must set them beforehand.
int32_t SumObjectiveValuesInArea(const MapLocationSet& set, const FixedPos (&box)[4],
                                 std::span<const int16_t> values, int32_t army, int32_t& bestWorth,
                                 MapLocation*& bestLocation) {
    int64_t sum = 0;
    bool haveBest = false;
    for (const auto& location : set.locations) {
        if (!location->IsOpen() || !InBox(*location, box))
            continue;
        const int32_t worth = ObjectiveValue(*location, values, army);
        sum += worth;
        // The first major objective is taken whatever bestWorth held on entry, so a negative worth
        // can still be the best.
        if (location->minor == kLocationMajor && (!haveBest || worth > bestWorth)) {
            haveBest = true;
            bestWorth = worth;
            bestLocation = location.get();
        }
    }
    return Saturate32(sum);
}
