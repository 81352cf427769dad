/*
 * Finds the units nearest to a point without measuring every corner. Rebuild registers the
 * roster's corners, picks those of units that are in play and not routed, and splits them
 * recursively into nodes. Nearest then descends from the root, near side first, and TestPoint
 * enters corners into the query, whose farthest entry lets Search skip whole branches. The points
 * hold addresses inside the units, so ForgetUnits has to run before units are deleted, and Rebuild
 * has to run before the first search and again after units move.
 */
#include "game/battle/UnitSpatialIndex.h"

#include "game/foundation/kdtree/KdSplit.h"
#include "game/units/CUnit.h"

#include <algorithm>
#include <climits>

namespace {

constexpr size_t kCorners = 4;

FixedPos Saturated(__int128 raw) {
    return FixedPos::FromRaw(raw > INT64_MAX ? INT64_MAX : static_cast<int64_t>(raw));
}

// (a - b)^2 exactly, as a raw fixed-point value before saturation.
__int128 SquaredGapRaw(int64_t a, int64_t b) {
    // The gap of two 64-bit values can need 65 bits and its square 128, hence the wide types. The
    // shift removes the second scale factor: with F fraction bits a gap of 3 is 3 * 2^F, and its
    // square shifted by F is 9 * 2^F.
    const __int128 gap = __int128{a} - b;
    const auto magnitude = static_cast<unsigned __int128>(gap < 0 ? -gap : gap);
    const unsigned __int128 square = (magnitude * magnitude) >> FixedPos::FractionBits;
    const auto cap = static_cast<unsigned __int128>(INT64_MAX);
    return static_cast<__int128>(square > cap ? cap : square);
}

FixedPos SquaredGap(FixedPos a, FixedPos b) {
    return Saturated(SquaredGapRaw(a.raw, b.raw));
}

FixedPos SaturatedSum(FixedPos a, FixedPos b) {
    return Saturated(__int128{a.raw} + b.raw);
}

// The commander test comes first, so a commander counts as headquarters whatever his branch.
uint16_t KindOf(const CUnit& unit) {
    if (unit.IsCommander())
        return kSpatialHeadquarters;
    switch (unit.BranchType()) {
    case kBranchCavalry:
        return kSpatialCavalry;
    case kBranchArtillery:
        return kSpatialArtillery;
    case kBranchInfantry:
        return kSpatialInfantry;
    case kBranchAmmunition:
        return kSpatialAmmunition;
    case kBranchCourier:
        return kSpatialCourier;
    default:
        return 0;
    }
}

bool Indexable(const CUnit* unit) {
    return unit && unit->IsInPlay() && !unit->IsRouted();
}

int64_t Coord(const FixedVec2& point, int axis) {
    return axis == 0 ? point.x.raw : point.y.raw;
}

} // namespace

// The extra entry gives Insert room to shift a full list by one. A negative capacity still
// allocates that single entry, and Nearest then returns 0.
SpatialQuery::SpatialQuery(int32_t capacity)
    : capacity(capacity), entries(static_cast<size_t>(std::max(capacity, 0)) + 1) {}

FixedPos SpatialQuery::Farthest() const {
    return count >= capacity && capacity > 0 ? entries[static_cast<size_t>(capacity - 1)].distanceSq
                                             : FixedMax;
}

// The list stays sorted and an equal distance goes behind those present. With capacity 3 and
// distances 4, 9, 16, a new unit at 7 gives 4, 7, 9; the 16 moves to the spare entry and count
// stays 3.
void SpatialQuery::Insert(FixedPos distanceSq, CUnit* unit) {
    if (unit == excluded || capacity < 1)
        return;
    auto first = entries.begin();
    auto end = first + count;
    const auto listed =
        std::find_if(first, end, [unit](const Entry& entry) { return entry.unit == unit; });
    if (listed != end) {
        if (distanceSq >= listed->distanceSq)
            return;
        // The old entry is taken out first, so the unit moves forward to its smaller distance and
        // is not listed twice.
        std::move(listed + 1, end, listed);
        --count;
        end = first + count;
    }
    const auto at = std::find_if(
        first, end, [distanceSq](const Entry& entry) { return entry.distanceSq > distanceSq; });
    std::move_backward(at, end, end + 1);
    *at = Entry{distanceSq, unit};
    count = std::min(count + 1, capacity);
}

UnitSpatialIndex::UnitSpatialIndex(const std::vector<CUnit*>* roster) : roster_(roster) {}

UnitSpatialIndex::~UnitSpatialIndex() = default;

// Without a root Nearest returns 0 until the next Rebuild, so no search follows the addresses of
// deleted units.
void UnitSpatialIndex::ForgetUnits() {
    root_.reset();
    index_.clear();
    points_.clear();
}

// Units are registered in roster order; a roster entry that is no longer the
// unit registered for it (the roster was refilled) is registered again.
void UnitSpatialIndex::RegisterNewUnits() {
    const std::vector<CUnit*>& roster = *roster_;
    // Corner c of roster entry i sits at i * 4 + c. If ten units are registered and entry 6 now
    // differs, kept stops at 6, the points are cut to 24 and entries 6 to 9 are added anew.
    size_t kept = 0;
    while (kept < roster.size() && kept * kCorners < points_.size() &&
           points_[kept * kCorners].unit == roster[kept])
        ++kept;
    points_.resize(kept * kCorners);
    for (size_t i = kept; i < roster.size(); ++i) {
        CUnit* unit = roster[i];
        // A null roster entry still gets four empty points, or the positions of all later units
        // would shift.
        for (size_t c = 0; c < kCorners; ++c) {
            IndexedPoint point;
            if (unit)
                point = IndexedPoint{&unit->m_extremes[c], unit, KindOf(*unit)};
            points_.push_back(point);
        }
    }
}

// Registered units that are not indexed count too. This can only widen the box, so the distance to
// it never exceeds that of an indexed point within it.
void UnitSpatialIndex::ComputeBounds() {
    bounds_ = {FixedMax, FixedMax, FixedPos::FromRaw(INT64_MIN), FixedPos::FromRaw(INT64_MIN)};
    bool any = false;
    for (const IndexedPoint& p : points_) {
        if (!p.point)
            continue;
        any = true;
        bounds_[0] = std::min(bounds_[0], p.point->x);
        bounds_[1] = std::min(bounds_[1], p.point->y);
        bounds_[2] = std::max(bounds_[2], p.point->x);
        bounds_[3] = std::max(bounds_[3], p.point->y);
    }
    if (!any)
        bounds_ = {};
}

const SpatialNode* UnitSpatialIndex::Rebuild() {
    root_.reset();
    index_.clear();
    index_.reserve(roster_->size() * kCorners);
    RegisterNewUnits();
    for (size_t i = 0; i < points_.size(); ++i) {
        if (Indexable(points_[i].unit))
            index_.push_back(static_cast<int32_t>(i));
    }
    ComputeBounds();
    if (!index_.empty()) {
        int64_t low[2] = {bounds_[0].raw, bounds_[1].raw};
        int64_t high[2] = {bounds_[2].raw, bounds_[3].raw};
        root_ = Build(0, static_cast<int>(index_.size()), low, high);
    }
    return root_.get();
}

// Works on the n entries of index_ from first on; after the split the low side's entries lead the
// range. A side with one point is stored in the node itself, so recursion goes on only for two or
// more.
std::unique_ptr<SpatialNode> UnitSpatialIndex::Build(int first, int n, int64_t* low,
                                                     int64_t* high) {
    auto coordOf = [this](int32_t item, int axis) {
        return Coord(*points_[static_cast<size_t>(item)].point, axis);
    };
    const KdSplitChoice<int64_t> split =
        KdChooseSplit(index_.data() + first, n, low, high, coordOf);
    const int axis = split.axis;
    auto node = std::make_unique<SpatialNode>();
    node->axis = axis;
    node->split = FixedPos::FromRaw(split.cut);
    node->owner = this;
    node->low = FixedPos::FromRaw(low[axis]);
    node->high = FixedPos::FromRaw(high[axis]);

    const int leftCount = split.lowCount, rightCount = n - split.lowCount;
    // Both recursions share the low and high arrays, so each side narrows one bound to the cut and
    // puts it back afterwards for the sibling and the caller.
    const int64_t oldHigh = std::exchange(high[axis], split.cut);
    if (leftCount == 1)
        node->leftItem = index_[static_cast<size_t>(first)];
    else if (leftCount > 1)
        node->left = Build(first, leftCount, low, high);
    high[axis] = oldHigh;

    const int64_t oldLow = std::exchange(low[axis], split.cut);
    if (rightCount == 1)
        node->rightItem = index_[static_cast<size_t>(first + leftCount)];
    else if (rightCount > 1)
        node->right = Build(first + leftCount, rightCount, low, high);
    low[axis] = oldLow;
    return node;
}

// Only axes on which the point lies outside add to the sum: for the box 0, 0, 10, 10 the point
// (13, 14) gives 9 + 16 = 25 and (5, 12) gives 4.
FixedPos UnitSpatialIndex::BoxDistanceSq(const std::array<FixedPos, 4>& box, FixedVec2 point) {
    FixedPos sum;
    const FixedPos coords[2] = {point.x, point.y};
    for (int axis = 0; axis < 2; ++axis) {
        const FixedPos low = box[static_cast<size_t>(axis)];
        const FixedPos high = box[static_cast<size_t>(axis) + 2];
        if (coords[axis] < low)
            sum = SaturatedSum(sum, SquaredGap(low, coords[axis]));
        else if (coords[axis] > high)
            sum = SaturatedSum(sum, SquaredGap(coords[axis], high));
    }
    return sum;
}

int32_t UnitSpatialIndex::Nearest(SpatialQuery& query) const {
    query.tested = 0;
    query.count = 0;
    if (!root_ || query.capacity < 1)
        return 0;
    const FixedPos d = BoxDistanceSq(bounds_, query.point);
    if (d <= query.limit)
        Search(*root_, query, d);
    return query.count;
}

void UnitSpatialIndex::SearchSide(const std::unique_ptr<SpatialNode>& child, int32_t item,
                                  SpatialQuery& query, FixedPos boxDistance) const {
    if (child)
        Search(*child, query, boxDistance);
    else if (item >= 0)
        TestPoint(query, item);
}

// The near side first; the far side only when its box can still hold a point
// nearer than the farthest listed one and within the limit. The far box's
// distance swaps this axis' gap to the near box for the gap to the split.
void UnitSpatialIndex::Search(const SpatialNode& node, SpatialQuery& query,
                              FixedPos boxDistance) const {
    const int64_t q = Coord(query.point, node.axis);
    const bool nearLeft = q < node.split.raw;
    if (nearLeft)
        SearchSide(node.left, node.leftItem, query, boxDistance);
    else
        SearchSide(node.right, node.rightItem, query, boxDistance);
    // Example on one axis: low 6, split 10, query at 4, and a box distance of 13 of which 4
    // belongs to this axis. The far side is then at 13 - 4 + 36 = 45.
    __int128 nearGap = 0;
    if (nearLeft && q < node.low.raw)
        nearGap = SquaredGapRaw(node.low.raw, q);
    else if (!nearLeft && q > node.high.raw)
        nearGap = SquaredGapRaw(q, node.high.raw);
    const FixedPos farDistance =
        Saturated(__int128{boxDistance.raw} - nearGap + SquaredGapRaw(q, node.split.raw));
    if (farDistance >= query.Farthest() || farDistance > query.limit)
        return;
    if (nearLeft)
        SearchSide(node.right, node.rightItem, query, farDistance);
    else
        SearchSide(node.left, node.leftItem, query, farDistance);
}

void UnitSpatialIndex::TestPoint(SpatialQuery& query, int32_t item) const {
    ++query.tested;
    const IndexedPoint& p = points_[static_cast<size_t>(item)];
    const FixedPos farthest = query.Farthest();
    FixedPos sum = SquaredGap(query.point.x, p.point->x);
    // The gap on x alone can rule the corner out before y is measured.
    if (sum > farthest || sum > query.limit)
        return;
    sum = SaturatedSum(sum, SquaredGap(query.point.y, p.point->y));
    if (sum < farthest && sum < query.limit)
        query.Insert(sum, p.unit);
}
