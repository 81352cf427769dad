// The unit spatial index: the nearest units to every corner of every unit of
// a battle against a brute-force scan of the same corners, and a rebuild of
// four times the units against a rebuild of the units (growth).
#include "bench/PairedTiming.h"
#include "game/battle/UnitSpatialIndex.h"
#include "game/units/CUnit.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int32_t kNearest = 8;

// Present units with square footprints scattered over a 20000-unit field.
struct Battle {
    // The seed is fixed and x and y are drawn unit by unit, so a larger battle begins with exactly
    // the units of a smaller one. The field does not grow with the count: four times the units
    // means four times the density.
    explicit Battle(size_t count) {
        std::mt19937 random(7);
        std::uniform_int_distribution<int32_t> coordinate(0, 20000);
        for (size_t i = 0; i < count; ++i) {
            owned.push_back(std::make_unique<CUnit>());
            CUnit& unit = *owned.back();
            unit.m_moraleLevel = 5;
            const int32_t x = coordinate(random), y = coordinate(random);
            // Corners go round a footprint 40 wide and 20 deep: a unit at 100,50 gets 80,40, then
            // 120,40, 120,60 and 80,60. Units near the edge can reach up to 20 outside the field.
            const int32_t dx[4] = {-20, 20, 20, -20}, dy[4] = {-10, -10, 10, 10};
            for (size_t c = 0; c < 4; ++c)
                unit.m_extremes[c] =
                    FixedVec2{FixedPos::FromInt(x + dx[c]), FixedPos::FromInt(y + dy[c])};
            roster.push_back(&unit);
        }
    }
    // Owns the units; roster holds plain pointers to them in the same order. The index is given
    // the roster's address, so the battle must outlive any index built on it.
    std::vector<std::unique_ptr<CUnit>> owned;
    std::vector<CUnit*> roster;
};

FixedPos DistanceSq(FixedVec2 a, FixedVec2 b) {
    return FixedVec2::DistanceSq(a, b);
}

// Every corner starts with a fresh query, since a query carries its results. The unit itself is
// named as excluded, as its own corners would otherwise be the nearest.
void AllCornersByIndex(const Battle& battle, const UnitSpatialIndex& index) {
    for (CUnit* unit : battle.roster) {
        for (const FixedVec2& corner : unit->m_extremes) {
            SpatialQuery query(kNearest);
            query.point = corner;
            query.excluded = unit;
            benchmark::DoNotOptimize(index.Nearest(query));
        }
    }
}

// Compares every corner with every corner: for 2,000 units that is 8,000 * 8,000, or 64 million
// distances per run, which is why a few iterations are enough.
void AllCornersByScan(const Battle& battle) {
    for (CUnit* unit : battle.roster) {
        for (const FixedVec2& corner : unit->m_extremes) {
            SpatialQuery query(kNearest);
            query.point = corner;
            query.excluded = unit;
            for (CUnit* other : battle.roster) {
                for (const FixedVec2& point : other->m_extremes) {
                    const FixedPos d = DistanceSq(corner, point);
                    // Farthest is the cut-off, and the comparison is strict, so a point at exactly
                    // that distance is passed over.
                    if (d < query.Farthest())
                        query.Insert(d, other);
                }
            }
            benchmark::DoNotOptimize(query.count);
        }
    }
}

void BM_SpatialIndexNearestAllCorners(benchmark::State& state) {
    const Battle battle(static_cast<size_t>(state.range(0)));
    UnitSpatialIndex index(&battle.roster);
    // Built once before the timing, so only the lookups are measured against the scan.
    index.Rebuild();
    TimeAgainstBaseline(
        state, "index", "scan", [&] { AllCornersByIndex(battle, index); },
        [&] { AllCornersByScan(battle); });
}
BENCHMARK(BM_SpatialIndexNearestAllCorners)->Arg(2000)->Iterations(3);

// Both indexes are rebuilt over rosters that do not change, 8,000 units against 2,000 here. A
// ratio near 4 means the cost grows in line with the units; a higher one means it grows faster.
void BM_SpatialIndexRebuildFourTimesTheUnits(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    const Battle small(n);
    const Battle large(4 * n);
    UnitSpatialIndex smallIndex(&small.roster);
    UnitSpatialIndex largeIndex(&large.roster);
    TimeAgainstBaseline(
        state, "rebuild_4n", "rebuild_n", [&] { largeIndex.Rebuild(); },
        [&] { smallIndex.Rebuild(); });
}
BENCHMARK(BM_SpatialIndexRebuildFourTimesTheUnits)->Arg(2000);

} // namespace
