/*
 * Builds a 2D tree over a point list and answers nearest-point queries on it. Build permutes an
 * index array, never the points themselves, so results are indices into points. Each node owns a
 * contiguous range of that array, and its two sides own the parts before and after the split. A
 * query descends to the side holding the query position first, filling the caller's NearestList,
 * whose worst distance then prunes the far sides.
 */
#include "game/foundation/kdtree/KdTree.h"

#include "game/foundation/kdtree/KdSplit.h"

#include "game/foundation/log/GameLog.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

// a*a - b*b with 32-bit wrap-around.
int32_t SquareDiff32(int32_t a, int32_t b) {
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    return static_cast<int32_t>(ua * ua - ub * ub);
}

FixedPos SquaredGap(int32_t a, int32_t b) {
    return FixedPos::FromInt(SquareDiff32(Sub32(a, b), 0));
}

} // namespace

void KdTree::Build() {
    indices_.resize(points.size());
    std::iota(indices_.begin(), indices_.end(), 0);
    if (points.empty()) {
        return;
    }
    ComputeBounds();
    // A working copy that BuildNode narrows and restores during the recursion; it starts as the
    // tight box around all points.
    KdBounds cell = bounds_;
    root_ = BuildNode(0, static_cast<int>(points.size()), cell);
}

void KdTree::ComputeBounds() {
    const KdPoint& first = points.front();
    bounds_ = KdBounds{{first.x, first.y, first.tag}, {first.x, first.y, first.tag}};
    for (const KdPoint& p : points) {
        bounds_.low[0] = std::min(bounds_.low[0], p.x);
        bounds_.low[1] = std::min(bounds_.low[1], p.y);
        bounds_.high[0] = std::max(bounds_.high[0], p.x);
        bounds_.high[1] = std::max(bounds_.high[1], p.y);
    }
}

// Builds the node for indices_[first, first + n), with cell as its box; cell is back to its entry
// value on return. For two or more points the split leaves at least one on each side, so the
// recursion ends. A tree of a single point gets a lowCount of 0, which makes that point the root's
// highLeaf and leaves the low side empty.
std::unique_ptr<KdNode> KdTree::BuildNode(int first, int n, KdBounds& cell) {
    auto coordOf = [this](int32_t index, int axis) {
        const KdPoint& p = points[static_cast<size_t>(index)];
        return axis == 0 ? p.x : p.y;
    };
    const KdSplitChoice<int32_t> split =
        KdChooseSplit(indices_.data() + first, n, cell.low, cell.high, coordOf);
    const int axis = split.axis;
    auto node = std::make_unique<KdNode>();
    node->axis = axis;
    node->cut = split.cut;
    node->cellLow = cell.low[axis];
    node->cellHigh = cell.high[axis];

    const int lowCount = split.lowCount, highCount = n - split.lowCount;
    // Shrinks the shared cell to the low side for the recursion. It must be restored before the
    // high side is narrowed, or that side would see an empty box.
    const int32_t high = std::exchange(cell.high[axis], split.cut);
    if (lowCount == 1) {
        node->lowLeaf = indices_[first];
    } else if (lowCount > 1) {
        node->lowChild = BuildNode(first, lowCount, cell);
    }
    cell.high[axis] = high;

    const int32_t low = std::exchange(cell.low[axis], split.cut);
    if (highCount == 1) {
        node->highLeaf = indices_[first + lowCount];
    } else if (highCount > 1) {
        node->highChild = BuildNode(first + lowCount, highCount, cell);
    }
    cell.low[axis] = low;
    return node;
}

// Adds the squared gap of each axis on which the position lies outside the bounds; this is the
// starting distance that SearchNode then adjusts step by step.
FixedPos KdTree::DistSqToBounds(int32_t x, int32_t y) const {
    const int32_t q[2] = {x, y};
    FixedPos sum;
    for (int axis = 0; axis < 2; ++axis) {
        int32_t gap = 0;
        if (q[axis] < bounds_.low[axis]) {
            gap = Sub32(bounds_.low[axis], q[axis]);
        } else if (q[axis] > bounds_.high[axis]) {
            gap = Sub32(q[axis], bounds_.high[axis]);
        } else {
            continue;
        }
        const FixedPos g = FixedPos::FromInt(gap);
        sum += FixedMul(g, g);
    }
    return sum;
}

// Entries already in the list are kept and compete with the new ones, since only visited is reset;
// an unbuilt tree adds nothing.
int32_t KdTree::FindNearest(NearestList& list) const {
    list.visited = 0;
    if (!root_) {
        return list.count;
    }
    const FixedPos d = DistSqToBounds(list.x, list.y);
    if (d <= list.limit) {
        SearchNode(*root_, list, d);
    }
    return list.count;
}

void KdTree::SearchSide(const std::unique_ptr<KdNode>& child, int32_t leaf, NearestList& list,
                        FixedPos d) const {
    if (child) {
        SearchNode(*child, list, d);
    } else if (leaf >= 0) {
        VisitPoint(list, leaf);
    }
}

// The near side first with the node's distance, then the far side unless the
// distance to its cell already rules it out; the far side is followed in a
// loop rather than by recursion.
void KdTree::SearchNode(const KdNode& start, NearestList& list, FixedPos d) const {
    const KdNode* node = &start;
    while (node) {
        const int32_t q = node->axis == 0 ? list.x : list.y;
        const int32_t c = Sub32(q, node->cut);
        const bool nearLow = c < 0;
        if (nearLow) {
            // The near side takes d unchanged: cutting the cell on the far side of the query does
            // not move its closest point.
            SearchSide(node->lowChild, node->lowLeaf, list, d);
        } else {
            SearchSide(node->highChild, node->highLeaf, list, d);
        }
        // How far the query lies outside the cell on this axis, 0 when within it. The square of
        // this gap is already part of d.
        int32_t b = nearLow ? Sub32(node->cellLow, q) : Sub32(q, node->cellHigh);
        b = std::max(b, 0);
        // Swaps this axis's share of d from the cell's edge to the cut. With a cell of 0..10, a
        // cut at 6 and a query at 12, c is 6 and b is 2, so a d of 4 becomes 4 + 36 - 4 = 36, the
        // distance to the far side.
        d += FixedPos::FromInt(SquareDiff32(c, b));
        if (d >= list.WorstDistance() || d > list.limit) {
            return;
        }
        const std::unique_ptr<KdNode>& farChild = nearLow ? node->highChild : node->lowChild;
        const int32_t farLeaf = nearLow ? node->highLeaf : node->lowLeaf;
        if (!farChild && farLeaf >= 0) {
            VisitPoint(list, farLeaf);
        }
        node = farChild.get();
    }
}

// A mask of exactly 8 is a fort query; other masks accept a point that shares a bit with them. A
// fort query needs tag bit 4 and, when ownerId is not negative, a cell held by that owner with
// garrisonMen below capacity.
bool KdTree::TagAccepts(const NearestList& list, const KdPoint& point) const {
    if (list.mask != 8) {
        return (point.tag & list.mask) != 0;
    }
    if ((point.tag & 4) == 0) {
        return false;
    }
    if (list.ownerId < 0) {
        return true;
    }
    if (!terrainAtCell) {
        Log("KdTree: fort query without a terrain lookup; point (%d, %d) refused", point.x,
            point.y);
        return false;
    }
    const KdFortCell fort = terrainAtCell(point.x, point.y);
    return fort.holdingSide == list.ownerId && fort.garrisonMen < fort.capacity;
}

void KdTree::VisitPoint(NearestList& list, int32_t index) const {
    // Counted before the filters, so visited measures the points examined, not those accepted.
    ++list.visited;
    const KdPoint& p = points[index];
    if (!TagAccepts(list, p)) {
        return;
    }
    const FixedPos worst = list.WorstDistance();
    FixedPos s = SquaredGap(list.x, p.x);
    // The x gap alone may already rule the point out, before y is looked at.
    if (s > worst || s > list.limit) {
        return;
    }
    s += SquaredGap(list.y, p.y);
    if (s > worst || s > list.limit) {
        return;
    }
    // Strict on both sides: a point as far away as the worst entry of a full list does not replace
    // it, so among ties the one visited first stays.
    if (s < list.limit && s < worst) {
        list.Insert(s, index);
    }
}
