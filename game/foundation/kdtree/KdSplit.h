// The sliding-midpoint split shared by the game's 2D trees, for any integer
// coordinate type: a range of point indices is cut across the longer side of
// its box at the middle, the cut sliding onto the points when they all lie on
// one side, and the range is permuted three ways around the cut.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

// A type wide enough for sums and differences of two coordinates.
template <typename Coord> struct KdWide;
template <> struct KdWide<int32_t> { using Type = int64_t; };
template <> struct KdWide<int64_t> { using Type = __int128; };

template <typename Coord> struct KdSplitChoice {
    int axis = 0;
    Coord cut{};
    // Points that go to the low side.
    int lowCount = 0;
};

// Permutes indices[0, n) into coordinates below the cut (ending at below),
// equal to it (ending at belowOrEqual) and above it. `coordOf` (point index,
// axis) gives a coordinate.
template <typename Coord, typename CoordOf>
void KdPartition(int32_t* indices, int n, int axis, Coord cut, const CoordOf& coordOf, int& below,
                 int& belowOrEqual) {
    auto at = [&](int i) { return coordOf(indices[i], axis); };
    int l = 0, r = n - 1;
    for (;;) {
        while (l < n && at(l) < cut)
            ++l;
        while (r >= 0 && at(r) >= cut)
            --r;
        if (l > r)
            break;
        std::swap(indices[l++], indices[r--]);
    }
    below = l;
    r = n - 1;
    for (;;) {
        while (l < n && at(l) <= cut)
            ++l;
        while (r >= below && at(r) > cut)
            --r;
        if (l > r)
            break;
        std::swap(indices[l++], indices[r--]);
    }
    belowOrEqual = l;
}

template <typename Coord, typename CoordOf>
void KdMinMax(const int32_t* indices, int n, int axis, const CoordOf& coordOf, Coord& min,
              Coord& max) {
    min = max = coordOf(indices[0], axis);
    for (int i = 1; i < n; ++i) {
        const Coord c = coordOf(indices[i], axis);
        min = std::min(min, c);
        max = std::max(max, c);
    }
}

// Chooses the split of indices[0, n) (n >= 2) inside the box low..high and
// partitions the range around it. Of the axes whose box side is at least
// 0.999 of the longer side, the one along which the points spread most is
// cut (x on a tie); points equal to the cut balance the two sides.
template <typename Coord, typename CoordOf>
KdSplitChoice<Coord> KdChooseSplit(int32_t* indices, int n, const Coord* low, const Coord* high,
                                   const CoordOf& coordOf) {
    using Wide = typename KdWide<Coord>::Type;
    const Wide sides[2] = {Wide{high[0]} - low[0], Wide{high[1]} - low[1]};
    const double longest = static_cast<double>(std::max(sides[0], sides[1]));
    KdSplitChoice<Coord> choice;
    Wide widest = -1;
    Coord min{}, max{};
    for (int a = 0; a < 2; ++a) {
        if (static_cast<double>(sides[a]) < 0.999 * longest)
            continue;
        Coord axisMin, axisMax;
        KdMinMax(indices, n, a, coordOf, axisMin, axisMax);
        const Wide spread = Wide{axisMax} - axisMin;
        if (spread > widest) {
            widest = spread;
            choice.axis = a;
            min = axisMin;
            max = axisMax;
        }
    }
    const Coord middle = static_cast<Coord>((Wide{low[choice.axis]} + high[choice.axis]) / 2);
    choice.cut = std::clamp(middle, min, max);
    int below = 0, belowOrEqual = 0;
    KdPartition(indices, n, choice.axis, choice.cut, coordOf, below, belowOrEqual);
    if (middle < min)
        choice.lowCount = 1;
    else if (middle > max)
        choice.lowCount = n - 1;
    else if (below > n / 2)
        choice.lowCount = below;
    else
        choice.lowCount = std::min(belowOrEqual, n / 2);
    return choice;
}
