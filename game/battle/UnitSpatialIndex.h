// A 2D tree over the four footprint corners of the battle's units, asked for
// the units nearest to a point. Each registered point refers to the unit's
// own corner, so the tree sees where the units stand now; since the order of
// the points in the tree is only right until they move, the owner rebuilds
// it. Squared distances are raw FixedPos values and stop at FixedMax.
#pragma once

#include "game/foundation/fixed/FixedVec.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CUnit;
class UnitSpatialIndex;

// Kind bits of an indexed point.
enum SpatialKind : uint16_t {
    kSpatialInfantry = 1,
    kSpatialArtillery = 2,
    kSpatialCavalry = 4,
    kSpatialHeadquarters = 8,
    kSpatialAmmunition = 16,
    kSpatialCourier = 32,
};

struct IndexedPoint {
    const FixedVec2* point = nullptr;
    CUnit* unit = nullptr;
    uint16_t kind = 0;
};

// A side holds a child (two or more points), one point's number (item) or
// nothing (-1).
struct SpatialNode {
    int axis = 0;
    FixedPos split;
    const UnitSpatialIndex* owner = nullptr;
    // The node's box on its axis.
    FixedPos low;
    FixedPos high;
    std::unique_ptr<SpatialNode> left;
    std::unique_ptr<SpatialNode> right;
    int32_t leftItem = -1;
    int32_t rightItem = -1;
};

// A nearest-units query and its result: up to `capacity` units in ascending
// squared distance, each unit once; distances must be below `limit`.
struct SpatialQuery {
    struct Entry {
        FixedPos distanceSq;
        CUnit* unit = nullptr;
    };

    explicit SpatialQuery(int32_t capacity);
    // The farthest distance of a full list, else FixedMax.
    FixedPos Farthest() const;
    // Enters the unit (not the excluded one) at the distance; a unit already
    // listed keeps the smaller of its two distances.
    void Insert(FixedPos distanceSq, CUnit* unit);

    FixedVec2 point;
    FixedPos limit = FixedMax;
    const CUnit* excluded = nullptr;
    int32_t tested = 0;
    int32_t capacity = 0;
    int32_t count = 0;
    // capacity + 1 entries; the last is scratch.
    std::vector<Entry> entries;
};

class UnitSpatialIndex {
public:
    explicit UnitSpatialIndex(const std::vector<CUnit*>* roster);
    ~UnitSpatialIndex();
    UnitSpatialIndex(const UnitSpatialIndex&) = delete;
    UnitSpatialIndex& operator=(const UnitSpatialIndex&) = delete;

    // Registers the units new since the last rebuild and builds the tree
    // over the corners of every unit in play, not hidden and not routed; the
    // root, null when no unit qualifies.
    const SpatialNode* Rebuild();
    // Fills the query; its count.
    int32_t Nearest(SpatialQuery& query) const;
    // Forgets every registered point and the tree: the roster's units are
    // about to be deleted.
    void ForgetUnits();

    // Squared distance from the point to the box (min x, min y, max x, max
    // y); 0 inside.
    static FixedPos BoxDistanceSq(const std::array<FixedPos, 4>& box, FixedVec2 point);

    const SpatialNode* Root() const { return root_.get(); }
    const std::array<FixedPos, 4>& Bounds() const { return bounds_; }
    const std::vector<IndexedPoint>& Points() const { return points_; }

private:
    void RegisterNewUnits();
    void ComputeBounds();
    std::unique_ptr<SpatialNode> Build(int first, int n, int64_t* low, int64_t* high);
    void Search(const SpatialNode& node, SpatialQuery& query, FixedPos boxDistance) const;
    void SearchSide(const std::unique_ptr<SpatialNode>& child, int32_t item, SpatialQuery& query,
                    FixedPos boxDistance) const;
    void TestPoint(SpatialQuery& query, int32_t item) const;

    std::unique_ptr<SpatialNode> root_;
    std::array<FixedPos, 4> bounds_{};
    const std::vector<CUnit*>* roster_;
    std::vector<int32_t> index_;
    std::vector<IndexedPoint> points_;
};
