// Road routes over the terrain grid: a breadth-first search in which only
// road cells may be crossed, the way points of a found route, and the road
// cell nearest to a position.
#pragma once

#include "game/foundation/fixed/FixedVec.h"
#include "game/map/MapCells.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// One searched cell; g counts steps from the start, h is always 1.
struct PathNode {
    int32_t g = 0;
    int32_t h = 1;
    int32_t f = 1;
    CellXY cell;
    PathNode* parent = nullptr;
    // Neighbour slots in the order the search links them.
    PathNode* children[8] = {};
};

enum class PathStep { Searching, Found, Failed };

// Mover kind 0 crosses road cells only; kind 1 also the water brush 25;
// other kinds cross everything. One finder per search, owned by its caller.
class GridPathFinder {
public:
    explicit GridPathFinder(int32_t moverKind);
    ~GridPathFinder();
    GridPathFinder(const GridPathFinder&) = delete;
    GridPathFinder& operator=(const GridPathFinder&) = delete;

    // Cells of both positions; the way points go to the back of `result`.
    void Start(FixedVec2 start, std::vector<FixedVec2>* result, FixedVec2 goal);
    // Frees every node and empties the sets.
    void Reset();
    // Takes the best open cell and links its neighbours.
    PathStep Step();
    // Whether the mover may cross the cell (a cell off the grid: no).
    bool CellUsable(CellXY cell) const;

    int32_t moverKind = 0;
    // Per brush id; 0 = road.
    const std::array<int32_t, 256>* blocked = nullptr;
    CellXY start;
    CellXY goal;
    std::vector<FixedVec2>* result = nullptr;
    PathNode* goalNode = nullptr;

private:
    PathNode* PopBest();
    void LinkNeighbours(PathNode& node);
    void Link(PathNode& parent, CellXY cell, int slot);
    void PropagateDown(PathNode& node);
    PathNode* NewNode(CellXY cell, int32_t g, PathNode* parent);

    // (cell index, f) with the least f on top.
    std::vector<std::pair<int32_t, int32_t>> heap_;
    std::unordered_map<int32_t, PathNode*> open_;
    std::unordered_map<int32_t, PathNode*> closed_;
    std::vector<std::unique_ptr<PathNode>> nodes_;
};

using VisitedCells = std::unordered_map<int32_t, int32_t>;

// Runs the search and appends the way points from the start toward the goal:
// where the route leaves a straight run and at least every tenth cell, from
// the start cell's centre to the corner of the cell before the goal (callers
// add their exact destination). `steps` counts and `visited` records the
// cells walked back from the goal. Same cell: true with no way point.
bool FindPath(GridPathFinder& finder, uint32_t* steps = nullptr, VisitedCells* visited = nullptr);
// The corner of the position's cell when the mover may cross it, else of the
// nearest road point (filter 3 for mover 1, else 1).
bool FindRoad(GridPathFinder& finder, FixedVec2 position, FixedVec2& out);
// The "-pathcheck" run over the road points; 0 when the road network is
// connected, 1 after a failed search or with road points left unchecked.
int CheckRoadPaths();
