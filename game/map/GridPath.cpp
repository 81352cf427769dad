/*
 * Finds a way across the map grid by best-first search, where a diagonal step costs 1 just like a
 * straight one. Start must run first: it clears the finder and opens the start cell. FindPath then
 * repeats Step, which closes the best open cell and links its neighbours, until the goal is popped
 * or no open cell is left. WayPointWalk follows the parent links back from the goal and thins the
 * cells into way points. FindRoad stands apart and only moves a position to a cell that the mover
 * can use.
 */
#include "game/map/GridPath.h"

#include "game/app/shared/MapSettings.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/BattleMap.h"

#include <algorithm>

namespace {

// Neighbour offsets in linking order, with the child slot each fills.
struct Neighbour {
    int32_t dx;
    int32_t dy;
    int slot;
};
// Diagonals fill slots 0 to 3 and straight steps 4 to 7. The order decides which cells enter the
// heap first, so changing it can change which of several equally long paths is found.
constexpr Neighbour kNeighbours[8] = {{-1, -1, 0}, {0, -1, 4}, {1, -1, 1}, {-1, 1, 2},
                                      {0, 1, 5},   {1, 1, 3},  {-1, 0, 6}, {1, 0, 7}};

int32_t CellIndex(CellXY cell) {
    // Column by column, as TheMap.cells is indexed: with a GridWidth of 100, cell (3, 7) is 307.
    // It is unique only for cells that pass OnGrid.
    return cell.x * GridWidth + cell.y;
}

bool OnGrid(CellXY cell) {
    return cell.x >= 0 && cell.y >= 0 && cell.x < GridWidth && cell.y < GridWidth;
}

bool SameCell(CellXY a, CellXY b) {
    return a.x == b.x && a.y == b.y;
}

// Least f on top; ties keep the heap's own order.
bool HeapAbove(const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) {
    // The standard heap functions put the greatest element on top, so the comparison is turned
    // round.
    return a.second > b.second;
}

FixedPos Whole(int32_t n) {
    return FixedPos::FromInt(n);
}

// Walks the parents from the cell before the goal to the start, putting the
// way points in front of the result so that it runs start to goal.
class WayPointWalk {
public:
    WayPointWalk(std::vector<FixedVec2>& out, uint32_t* steps, VisitedCells* visited)
        : out_(out), steps_(steps), visited_(visited) {}

    void Run(const PathNode& last) {
        // FindPath passes the goal's parent, so the goal cell is neither counted nor given a way
        // point. This first point is the CellToPos position; the later ones are cell centres.
        Walked(last);
        FixedVec2 corner;
        CellToPos(corner, last.cell);
        Insert(corner, last.cell);
        const PathNode* kept = &last;
        int count = 0;
        for (const PathNode* n = last.parent; n; n = n->parent) {
            Walked(*n);
            // Only the start has no parent. Its centre closes the run still open, so the kept cell
            // of that run needs no point of its own.
            if (!n->parent) {
                if (!SameCell(n->cell, inserted_)) {
                    InsertCentre(n->cell);
                }
                return;
            }
            // A refused node ends the run at the kept cell and is offered again with count 0,
            // which always accepts, so the loop body runs at most once per node.
            while (!Extend(kept, count, *n)) {
                InsertCentre(kept->cell);
                count = 0;
            }
        }
    }

private:
    // True when the node was taken into the run (as its second cell or on
    // its line); false when the run ends before it.
    bool Extend(const PathNode*& kept, int& count, const PathNode& n) {
        const FixedPos nx = Whole(n.cell.x);
        const FixedPos ny = Whole(n.cell.y);
        if (count == 0) {
            // Two cells fix the line of the run: (10, 4) and then (9, 3) give slope 1 and offset 4
            // - 10 = -6.
            slope_ = FixedDiv(Whole(kept->cell.y) - ny, Whole(kept->cell.x) - nx);
            offset_ = Whole(kept->cell.y) - FixedMul(slope_, Whole(kept->cell.x));
            kept = &n;
            count = 1;
            return true;
        }
        const int32_t divisor = n.cell.x * n.cell.x + n.cell.y * n.cell.y;
        // The divisor is zero only at cell (0, 0). The limit ends a run after ten nodes beyond its
        // first cell, however straight it is.
        if (divisor == 0 || count >= 10) {
            return false;
        }
        FixedPos t = FixedMul(slope_, nx) - ny + offset_;
        t = FixedMul(t, t);
        if (FixedPos::DivInt(t, divisor) >= Whole(25)) {
            return false;
        }
        kept = &n;
        ++count;
        return true;
    }

    void InsertCentre(CellXY cell) {
        FixedVec2 centre;
        CellCentre(centre, cell);
        Insert(centre, cell);
    }
    void Insert(FixedVec2 point, CellXY cell) {
        out_.insert(out_.begin() + static_cast<std::ptrdiff_t>(first_), point);
        inserted_ = cell;
    }
    void Walked(const PathNode& n) {
        if (steps_) {
            // Added to and never reset, so the caller must give the counter its starting value.
            ++*steps_;
        }
        if (visited_) {
            (*visited_)[CellIndex(n.cell)] = 1;
        }
    }

    std::vector<FixedVec2>& out_;
    // Way points go in front of the ones of this walk, behind the caller's.
    size_t first_ = out_.size();
    uint32_t* steps_;
    VisitedCells* visited_;
    CellXY inserted_;
    FixedPos slope_;
    FixedPos offset_;
};

} // namespace

GridPathFinder::GridPathFinder(int32_t kind) : moverKind(kind), blocked(&RoadTable) {}

GridPathFinder::~GridPathFinder() = default;

void GridPathFinder::Start(FixedVec2 from, std::vector<FixedVec2>* out, FixedVec2 to) {
    PosToCell(start, from);
    PosToCell(goal, to);
    blocked = &RoadTable;
    result = out;
    // Must come before NewNode, since it would otherwise destroy the first node.
    Reset();
    PathNode* first = NewNode(start, 0, nullptr);
    // A link back to the start has a g of at least 2, so with an h that is not negative it never
    // beats this f. The start thus keeps its null parent, on which the way point walk relies to
    // stop.
    first->f = 1;
    open_[CellIndex(start)] = first;
    heap_.emplace_back(CellIndex(start), first->f);
}

void GridPathFinder::Reset() {
    // The heap, both maps and goalNode refer to nodes that nodes_ owns, so they have to be emptied
    // together with it.
    heap_.clear();
    open_.clear();
    closed_.clear();
    nodes_.clear();
    goalNode = nullptr;
}

bool GridPathFinder::CellUsable(CellXY cell) const {
    if (!OnGrid(cell)) {
        return false;
    }
    const size_t index = static_cast<size_t>(CellIndex(cell));
    // The cell array may be smaller than the grid, so being on the grid is not enough to index it.
    if (index >= TheMap.cells.size()) {
        return false;
    }
    const uint8_t brush = TheMap.cells[index].brush;
    // A zero in the table marks a brush as passable. Kind 0 needs that, kind 1 also takes water,
    // and other kinds may enter any cell that exists.
    const bool road = (*blocked)[brush] == 0;
    switch (moverKind) {
    case 0:
        return road;
    case 1:
        return road || brush == kWaterBrush;
    default:
        return true;
    }
}

PathNode* GridPathFinder::NewNode(CellXY cell, int32_t g, PathNode* parent) {
    // Each node is allocated on its own, so the pointers in the maps, parents and children stay
    // valid while the vector grows.
    nodes_.push_back(std::make_unique<PathNode>());
    PathNode* node = nodes_.back().get();
    node->cell = cell;
    node->g = g;
    node->f = g + node->h;
    node->parent = parent;
    return node;
}

PathNode* GridPathFinder::PopBest() {
    if (open_.empty() || heap_.empty()) {
        return nullptr;
    }
    std::pop_heap(heap_.begin(), heap_.end(), HeapAbove);
    const int32_t index = heap_.back().first;
    heap_.pop_back();
    const auto found = open_.find(index);
    // Link pushes a cell only when it is in neither map, so each is in the heap once and should
    // still be open here; if not, Step reports failure.
    if (found == open_.end()) {
        return nullptr;
    }
    PathNode* node = found->second;
    open_.erase(found);
    closed_[index] = node;
    return node;
}

PathStep GridPathFinder::Step() {
    PathNode* node = PopBest();
    if (!node) {
        return PathStep::Failed;
    }
    // The goal counts as found when it is popped, not when it is first linked.
    if (SameCell(node->cell, goal)) {
        goalNode = node;
        return PathStep::Found;
    }
    LinkNeighbours(*node);
    return PathStep::Searching;
}

void GridPathFinder::LinkNeighbours(PathNode& node) {
    for (const Neighbour& n : kNeighbours) {
        const CellXY cell{node.cell.x + n.dx, node.cell.y + n.dy};
        if (CellUsable(cell)) {
            Link(node, cell, n.slot);
        }
    }
}

void GridPathFinder::Link(PathNode& parent, CellXY cell, int slot) {
    const int32_t index = CellIndex(cell);
    const int32_t g = parent.g + 1;
    // A cell is in at most one of the two maps. If it is known, it is only linked and perhaps
    // improved, and no second node is made.
    for (auto* set : {&open_, &closed_}) {
        const auto found = set->find(index);
        if (found == set->end()) {
            continue;
        }
        PathNode& node = *found->second;
        parent.children[slot] = &node;
        if (node.h + g < node.f) {
            node.parent = &parent;
            node.g = g;
            node.f = node.h + g;
            // Only a closed node has had its neighbours linked, so only there can a lower g matter
            // to children.
            if (set == &closed_) {
                PropagateDown(node);
            }
        }
        return;
    }
    PathNode* node = NewNode(cell, g, &parent);
    parent.children[slot] = node;
    open_[index] = node;
    heap_.emplace_back(index, node->f);
    std::push_heap(heap_.begin(), heap_.end(), HeapAbove);
}

void GridPathFinder::PropagateDown(PathNode& from) {
    std::vector<PathNode*> stack{&from};
    while (!stack.empty()) {
        PathNode* node = stack.back();
        stack.pop_back();
        for (PathNode* child : node->children) {
            // Each push strictly lowers a child's f, so the walk ends even though the links form
            // cycles. If the node's g falls from 7 to 5, a child with h 0 and g 8 gets 6 and is
            // pushed in turn.
            if (child && child->h + node->g + 1 < child->f) {
                child->parent = node;
                child->g = node->g + 1;
                child->f = child->h + child->g;
                stack.push_back(child);
            }
        }
    }
}

bool FindPath(GridPathFinder& finder, uint32_t* steps, VisitedCells* visited) {
    // Succeeds without adding any way point or touching the counters.
    if (SameCell(finder.start, finder.goal)) {
        return true;
    }
    PathStep state = PathStep::Searching;
    while (state == PathStep::Searching) {
        state = finder.Step();
    }
    // The state is tested first because goalNode is still null after a failed search.
    if (state == PathStep::Failed || !finder.goalNode->parent) {
        finder.goalNode = nullptr;
        Log("Path Failed (%d,%d) to (%d,%d)", finder.start.x, finder.start.y, finder.goal.x,
            finder.goal.y);
        return false;
    }
    std::vector<FixedVec2> scratch;
    // Without a result list the walk still runs on a scratch one, so that the steps and visited
    // cells are recorded.
    WayPointWalk(finder.result ? *finder.result : scratch, steps, visited)
        .Run(*finder.goalNode->parent);
    return true;
}

bool FindRoad(GridPathFinder& finder, FixedVec2 position, FixedVec2& out) {
    CellXY cell;
    PosToCell(cell, position);
    // Start becomes the cell of the given position and is not moved when a nearby road cell is
    // used instead.
    finder.start = cell;
    if (finder.CellUsable(cell)) {
        CellToPos(out, cell);
        return true;
    }
    const uint8_t filter = finder.moverKind == 1 ? kPointRoad | kPointWater : kPointRoad;
    const FixedPos bound = FixedPos::FromInt(GridWidth * GridWidth);
    // On failure out is left unwritten.
    if (!FindNearestRoadPoint(TheMap, cell, filter, -1, bound)) {
        Log("Find Road Failed: %d,%d", cell.x, cell.y);
        return false;
    }
    CellToPos(out, cell);
    return true;
}
