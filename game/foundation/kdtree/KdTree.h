// A 2D tree over fixed points with whole-number coordinates, queried for the
// k nearest points whose one-byte tag matches a mask. Squared distances are
// FixedPos values whose value is the squared distance in coordinate units.
// Filled and built once on the main thread, then only read.
#pragma once

#include "game/foundation/fixed/FixedPos.h"
#include "game/foundation/kdtree/NearestList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct KdPoint {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t tag = 0;
};

// Low and high corner; the third value is the first point's tag and takes no
// part in any test.
struct KdBounds {
    int32_t low[3] = {};
    int32_t high[3] = {};
};

// A side holds a child (two or more points), a leaf point index (one point)
// or nothing.
struct KdNode {
    int axis = 0;
    int32_t cut = 0;
    int32_t cellLow = 0;
    int32_t cellHigh = 0;
    int32_t lowLeaf = -1;
    int32_t highLeaf = -1;
    std::unique_ptr<KdNode> lowChild;
    std::unique_ptr<KdNode> highChild;
};

// What a fort query reads of the terrain record of a map cell.
struct KdFortCell {
    int32_t holdingSide = -1;
    int32_t garrisonMen = 0;
    int32_t capacity = 0;
};

class KdTree {
public:
    // Filled by the owner before Build.
    std::vector<KdPoint> points;
    // The map's terrain record of a cell, asked for by fort queries (mask 8
    // with an owner); set by the owner of the tree.
    std::function<KdFortCell(int32_t cellX, int32_t cellY)> terrainAtCell;

    // Indexes the points; call once, with at least one point.
    void Build();
    // Adds the nearest points within the list's limit to the list (after
    // resetting its visited count); returns the number of entries it holds.
    int32_t FindNearest(NearestList& list) const;
    // Squared distance from the position to the points' bounds, 0 inside.
    FixedPos DistSqToBounds(int32_t x, int32_t y) const;
    // Searches below node, d being the squared distance to its cell.
    void SearchNode(const KdNode& node, NearestList& list, FixedPos d) const;

    const KdNode* Root() const { return root_.get(); }
    const KdBounds& Bounds() const { return bounds_; }

private:
    void ComputeBounds();
    std::unique_ptr<KdNode> BuildNode(int first, int n, KdBounds& cell);
    void SearchSide(const std::unique_ptr<KdNode>& child, int32_t leaf, NearestList& list,
                    FixedPos d) const;
    void VisitPoint(NearestList& list, int32_t index) const;
    bool TagAccepts(const NearestList& list, const KdPoint& point) const;

    std::unique_ptr<KdNode> root_;
    KdBounds bounds_;
    std::vector<int32_t> indices_;
};
