// Path search over the AI tile grid: A* inside a window round the start and
// goal tiles, the found tiles smoothed by straight walks; and the tile walk
// that tells whether a list of way points is still clear.
#include "engine/core/CBench.h"
#include "game/foundation/fixed/FixedTrig.h"
#include "game/map/CHex.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kWindowMargin = 20;
constexpr int32_t kStraightCost = 100;
// About 100 times the square root of 2, so costs stay whole numbers.
constexpr int32_t kDiagonalCost = 141;

struct Step {
    int32_t dx;
    int32_t dy;
};
constexpr Step kSteps[8] = {{0, 1}, {0, -1}, {-1, 1}, {-1, -1}, {1, 1}, {1, -1}, {-1, 0}, {1, 0}};

int32_t StepCost(HexXY a, HexXY b) {
    return a.x == b.x || a.y == b.y ? kStraightCost : kDiagonalCost;
}

// Heap order: the least g + h on top, then the least h, then the least index.
bool Worse(const HexTile* a, const HexTile* b) {
    const int32_t fa = a->g + a->h;
    const int32_t fb = b->g + b->h;
    if (fa != fb) {
        return fa > fb;
    }
    if (a->h != b->h) {
        return a->h > b->h;
    }
    return a->index > b->index;
}

HexXY XY(int32_t x, int32_t y) {
    return {static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

int32_t Toward(int32_t from, int32_t to) {
    return from < to ? from + 1 : from > to ? from - 1 : from;
}

} // namespace

// What stays fixed during one search, plus its outcome. The window is half-open: x0 and y0 belong
// to it, x1 and y1 do not. A goalNode still null at the end means that the goal was not reached.
struct CHex::Search {
    int32_t id = 0;
    int32_t side = 0;
    bool isCommander = false;
    const HexTileList* tiles = nullptr;
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    HexXY start;
    HexXY goal;
    HexTile* goalNode = nullptr;

    bool InWindow(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

HexXY CHex::XYOf(const HexTile& tile) const {
    const auto index = static_cast<int32_t>(&tile - tiles.data());
    return XY(index / side, index % side);
}

int32_t CHex::Heuristic(HexXY at, HexXY goal) const {
    const int32_t dx = std::abs(goal.x - at.x);
    const int32_t dy = std::abs(goal.y - at.y);
    if (dx == dy) {
        return kDiagonalCost * dx;
    }
    // The cost of the shortest way on an empty grid: for dx = 3 and dy = 1 that is 300 + 41 = 341,
    // the same as one diagonal and two straight steps. It never exceeds the real cost, as a
    // best-first search needs.
    return kStraightCost * std::max(dx, dy) + 41 * std::min(dx, dy);
}

HexTile* CHex::PopBest(Search&) {
    if (heap_.empty()) {
        return nullptr;
    }
    // Lowered costs only set the flag, so several changes between two pops cost one rebuild.
    // Popping from an unordered heap could return a tile that is not the best.
    if (heapDirty_) {
        std::make_heap(heap_.begin(), heap_.end(), Worse);
        heapDirty_ = false;
    }
    std::pop_heap(heap_.begin(), heap_.end(), Worse);
    HexTile* best = heap_.back();
    heap_.pop_back();
    // The tile moves from open to closed in one go, so Relax finds a tile it has met in exactly
    // one of the two maps.
    open_.erase(best->index);
    closed_[best->index] = best;
    return best;
}

// Offers `next` a route through `from`. An open tile takes it if it is cheaper, a closed tile also
// passes the gain on to the tiles linked from it, and a tile not met before is set up and opened.
// The tiles are reused between searches, so their g and parent mean something only once the tile
// is in one of the two maps.
void CHex::Relax(Search& search, HexTile& from, HexTile& next, int slot, int32_t cost) {
    // Linked even when the route is no better, because a later gain is spread along these links.
    from.neighbours[slot] = &next;
    const int32_t g = from.g + cost;
    const int32_t index = static_cast<int32_t>(&next - tiles.data());
    if (open_.count(index)) {
        if (g < next.g) {
            next.g = g;
            next.parent = &from;
            heapDirty_ = true;
        }
        return;
    }
    if (closed_.count(index)) {
        if (g < next.g) {
            next.g = g;
            next.parent = &from;
            // Works through the links with a list instead of recursion. A tile is queued again
            // only when its g drops, and step costs are positive, so the loop ends.
            std::vector<HexTile*> work{&next};
            while (!work.empty()) {
                HexTile* tile = work.back();
                work.pop_back();
                for (HexTile* n : tile->neighbours) {
                    if (!n) {
                        continue;
                    }
                    const int32_t via = tile->g + StepCost(XYOf(*tile), XYOf(*n));
                    if (n->g > via) {
                        n->g = via;
                        n->parent = tile;
                        work.push_back(n);
                    }
                }
            }
            heapDirty_ = true;
        }
        return;
    }
    next.parent = &from;
    next.g = g;
    next.index = index;
    next.h = Heuristic(XYOf(next), search.goal);
    // Links left by an earlier search would otherwise lead the spreading of costs to tiles outside
    // this one.
    std::fill(std::begin(next.neighbours), std::end(next.neighbours), nullptr);
    open_[index] = &next;
    heap_.push_back(&next);
    // push_heap needs the rest to be a valid heap already, so after a lowered cost the whole heap
    // is rebuilt, the new tile included.
    if (heapDirty_) {
        std::make_heap(heap_.begin(), heap_.end(), Worse);
    } else {
        std::push_heap(heap_.begin(), heap_.end(), Worse);
    }
    heapDirty_ = false;
}

// False when the search has ended (goalNode set when it reached the goal).
bool CHex::SearchStep(Search& search) {
    HexTile* tile = PopBest(search);
    if (!tile) {
        return false;
    }
    const HexXY at = XYOf(*tile);
    if (at == search.goal) {
        search.goalNode = tile;
        return false;
    }
    for (int slot = 0; slot < 8; ++slot) {
        const int32_t x = at.x + kSteps[slot].dx;
        const int32_t y = at.y + kSteps[slot].dy;
        if (!search.InWindow(x, y)) {
            continue;
        }
        // The goal is exempt from the walk test, so a route can end at a tile that is itself not
        // walkable.
        const bool isGoal = XY(x, y) == search.goal;
        if (!isGoal && !Walkable(x, y, search.id, search.side, search.isCommander, *search.tiles)) {
            continue;
        }
        Relax(search, *tile, *Tile(x, y), slot, StepCost(at, XY(x, y)));
    }
    return true;
}

// Walks from the centre of `a` in steps of one tile length and tests the tile under each point.
// From (0, 0) to (3, 3) the length 4.24 gives four steps, through the tiles (1, 1), (1, 1), (2, 2)
// and (3, 3). Tile `a` itself is not tested, and the goal is skipped as in SearchStep.
bool CHex::StraightWalkClear(const Search& search, HexXY a, HexXY b) const {
    const FixedPos half = FixedPos::DivInt(FixedPos::FromInt(1), 2);
    const FixedVec2 from{FixedPos::FromInt(a.x) + half, FixedPos::FromInt(a.y) + half};
    FixedPos length;
    FixedPos angle;
    FixedAtan2(FixedPos::FromInt(b.x - a.x), FixedPos::FromInt(b.y - a.y), &length, &angle);
    FixedPos sine;
    FixedPos cosine;
    FixedSinCos(angle, &sine, &cosine);
    const int64_t steps =
        FixedPos::ToInt(FixedVec2::Length(FixedVec2::FromInts(b.x - a.x, b.y - a.y)));
    for (int32_t k = 1; k <= steps; ++k) {
        const int32_t x =
            static_cast<int32_t>(FixedPos::ToInt(from.x + FixedPos::MulInt(cosine, k)));
        const int32_t y = static_cast<int32_t>(FixedPos::ToInt(from.y + FixedPos::MulInt(sine, k)));
        if (XY(x, y) == search.goal) {
            continue;
        }
        if (!Walkable(x, y, search.id, search.side, search.isCommander, *search.tiles)) {
            return false;
        }
    }
    return true;
}

void CHex::SmoothInto(const Search& search, std::vector<FixedVec2>& waypoints) {
    std::vector<HexXY> route;
    for (const HexTile* t = search.goalNode; t; t = t->parent) {
        route.push_back(XYOf(*t));
    }
    std::reverse(route.begin(), route.end());
    std::vector<HexXY> kept{route.front()};
    // A tile is kept only when the walk from the last kept tile to the one after it is blocked. On
    // the route A, B, C, D, a clear walk A to C drops B, and a blocked walk A to D then keeps C.
    for (size_t i = 1; i + 1 < route.size(); ++i) {
        if (!StraightWalkClear(search, kept.back(), route[i + 1])) {
            kept.push_back(route[i]);
        }
    }
    kept.push_back(route.back());
    // Start and goal tiles are not way points, so a route that is straight all the way leaves the
    // list empty.
    if (kept.front() == search.start) {
        kept.erase(kept.begin());
    }
    if (!kept.empty() && kept.back() == search.goal) {
        kept.pop_back();
    }
    waypoints.clear();
    for (const HexXY xy : kept) {
        waypoints.push_back(TileCentre(xy));
    }
}

// The open and closed maps and the heap are members, as are the tiles' costs, so one grid can run
// only one search at a time. On failure `waypoints` is left as it was.
bool CHex::BuildPath(std::vector<FixedVec2>& waypoints, FixedVec2 from, FixedVec2 to, int32_t id,
                     int32_t side, bool isCommander, const HexTileList& list) {
    CBench bench("CHex,BuildPath");
    open_.clear();
    closed_.clear();
    heap_.clear();
    heapDirty_ = false;
    Search search;
    search.id = id;
    search.side = side;
    search.isCommander = isCommander;
    search.tiles = &list;
    HexTile* start = TileAt(from, &search.start);
    if (!start || !TileAt(to, &search.goal)) {
        return false;
    }
    // With start x 10, goal x 30 and a grid 100 wide, x runs from 0 to 49. Here this->side is the
    // grid's width in tiles, while the parameter `side` is only handed on to the walk test.
    search.x0 = std::max(std::min(search.start.x, search.goal.x) - kWindowMargin, 0);
    search.x1 = std::min(std::max(search.start.x, search.goal.x) + kWindowMargin, this->side);
    search.y0 = std::max(std::min(search.start.y, search.goal.y) - kWindowMargin, 0);
    search.y1 = std::min(std::max(search.start.y, search.goal.y) + kWindowMargin, this->side);
    // PopBest files the tile under its index, so the start needs it set by hand; other tiles get
    // theirs in Relax.
    start->index = static_cast<int32_t>(start - tiles.data());
    start->g = 0;
    start->h = Heuristic(search.start, search.goal);
    start->parent = nullptr;
    std::fill(std::begin(start->neighbours), std::end(start->neighbours), nullptr);
    open_[start->index] = start;
    heap_.push_back(start);
    while (SearchStep(search)) {
    }
    // A goal without a parent is the start tile itself, so a request within one tile returns
    // false.
    if (!search.goalNode || !search.goalNode->parent) {
        return false;
    }
    SmoothInto(search, waypoints);
    return true;
}

bool CHex::IsPathClear(FixedVec2 from, FixedVec2 to, std::vector<FixedVec2>& waypoints, int32_t id,
                       int32_t side, bool isCommander, const HexTileList& list) const {
    if (!CanStandAt(to, id, side, list)) {
        return false;
    }
    // The destination is appended only for the walk and removed again before returning, whether or
    // not the way is clear. The caller's list must not be read elsewhere meanwhile.
    waypoints.push_back(to);
    int32_t x = static_cast<int32_t>(FixedPos::ToInt(FixedPos::DivInt(from.x, tileSize)));
    int32_t y = static_cast<int32_t>(FixedPos::ToInt(FixedPos::DivInt(from.y, tileSize)));
    bool clear = true;
    for (size_t i = 0; i < waypoints.size() && clear; ++i) {
        const int32_t tx =
            static_cast<int32_t>(FixedPos::ToInt(FixedPos::DivInt(waypoints[i].x, tileSize)));
        const int32_t ty =
            static_cast<int32_t>(FixedPos::ToInt(FixedPos::DivInt(waypoints[i].y, tileSize)));
        // Both coordinates move at once, so the walk goes diagonally first and then straight: (0,
        // 0) to (3, 1) enters (1, 1), (2, 1) and (3, 1). The tile it starts from is not tested,
        // and each way point continues from the last.
        while (clear && (x != tx || y != ty)) {
            x = Toward(x, tx);
            y = Toward(y, ty);
            clear = Enterable(x, y, id, side, isCommander);
        }
    }
    waypoints.pop_back();
    return clear;
}
