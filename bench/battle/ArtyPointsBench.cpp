// A division's artillery points: filtering and handing out four times the
// gathered points against the points (growth), each in one run.
#include "bench/PairedTiming.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/HqClasses.h"
#include "game/units/UnitList.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kEnemies = 40;
constexpr int kBatteries = 8;

FixedVec2 RandomPoint(std::mt19937& random) {
    std::uniform_int_distribution<int32_t> coordinate(0, 8000);
    return {FixedPos::FromInt(coordinate(random)), FixedPos::FromInt(coordinate(random))};
}

std::unique_ptr<CUnit> UnitAt(FixedVec2 at) {
    auto unit = std::make_unique<CUnit>();
    unit->m_men.resize(1);
    unit->m_men[0].pose = {at, FixedVec2::FromInts(0, 1)};
    return unit;
}

// A division with one artillery commander and `count` points scattered over
// the field, and enemies of the unit list as its targets.
struct ArtyField {
    explicit ArtyField(size_t count) {
        std::mt19937 random(11);
        guns = UnitAt(RandomPoint(random));
        division.m_artillery.push_back(guns.get());
        for (size_t i = 0; i < count; ++i) {
            ArtyPoint point;
            point.pose = {RandomPoint(random), FixedVec2::FromInts(0, 1)};
            point.value = FixedPos::FromInt(static_cast<int32_t>(i % 50));
            division.m_artyPoints.push_back(point);
        }
        for (int i = 0; i < kEnemies; ++i) {
            const int32_t id = TheUnitList.AddUnit(UnitAt(RandomPoint(random)));
            targets.Add(static_cast<int16_t>(id), FixedPos{});
        }
    }
    void Filter() {
        division.m_lastArtyFilterTime = 0;
        division.FilterArty(targets, true);
    }
    // Every battery asks once; the points come back free afterwards.
    void HandOut() {
        FixedPose pose;
        for (int i = 0; i < kBatteries; ++i)
            benchmark::DoNotOptimize(division.GetArtyPt(*guns, pose));
        for (ArtyPoint& point : division.m_artyPoints)
            point.taken = 0;
    }
    std::unique_ptr<CUnit> guns;
    CUnitDiv division;
    NearUnitList targets;
};

void BM_FilterArtyGrowth(benchmark::State& state) {
    TheUnitList.Clear();
    CurrentGameTime = 1000;
    const auto points = static_cast<size_t>(state.range(0));
    ArtyField small(points);
    ArtyField large(4 * points);
    TimeAgainstBaseline(
        state, "four_times", "points", [&] { large.Filter(); }, [&] { small.Filter(); });
    TheUnitList.Clear();
}
BENCHMARK(BM_FilterArtyGrowth)->Arg(500)->Iterations(20);

void BM_GetArtyPtGrowth(benchmark::State& state) {
    TheUnitList.Clear();
    const auto points = static_cast<size_t>(state.range(0));
    ArtyField small(points);
    ArtyField large(4 * points);
    TimeAgainstBaseline(
        state, "four_times", "points", [&] { large.HandOut(); }, [&] { small.HandOut(); });
    TheUnitList.Clear();
}
BENCHMARK(BM_GetArtyPtGrowth)->Arg(500)->Iterations(20);

} // namespace
