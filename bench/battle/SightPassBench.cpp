// The sight pass of a 2,000-unit battle (two armies of 1,000 regiments a few
// hundred yards apart over ground with cover): the whole pass on eight
// workers against one, and twenty unit sight jobs through RunAll against the
// same twenty run inline, each pair timed in one run with its ratio.
#include "bench/PairedTiming.h"
#include "bench/units/BenchRoster.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/threads/ThreadPool.h"
#include "game/map/BattleMap.h"
#include "game/map/LineOfSight.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace benchunits;

// With 50 regiments to a brigade, each side has 20 brigades.
constexpr int kPerSide = 1000;
constexpr int kPerBrigade = 50;
constexpr int kCell = 100;

// Each side stands in ten lines of 100 regiments, the lines stacking away from the enemy. Regiment
// 250 of side 1 is regiment 1 of brigade 6, at x = 200 + 50 * 76 = 4000 and y = 3400 - 2 * 40 =
// 3320. The largest x is 7724, inside the 8000-unit map, and the front lines are 800 units apart.
std::vector<std::string> Armies() {
    std::vector<std::string> rows;
    for (int side = 1; side <= 2; ++side) {
        for (int i = 0; i < kPerSide; ++i) {
            const int brigade = i / kPerBrigade + 1;
            const int regiment = i % kPerBrigade + 1;
            const int x = 200 + (i % 100) * 76;
            const int y = (side == 1 ? 3400 : 4200) + (i / 100) * 40 * (side == 1 ? -1 : 1);
            rows.push_back(std::to_string(side) + ",1,1,1," + std::to_string(brigade) + "," +
                           std::to_string(regiment) + ",,R" + std::to_string(side) + "_" +
                           std::to_string(i) + ",,,LINEINF,(0-0),Smoothbore,40,0,1," +
                           std::to_string(x) + "," + std::to_string(y) + ",FLAG_SIDE" +
                           std::to_string(side) + ",,Line,500,3,3,3,3,2,5,9,8,3,3");
        }
    }
    return rows;
}

// The battle once: units with 20-unit footprints, a grid of cells with cover
// in every seventh, a 600-yard visibility.
bool BuildBattle(benchmark::State& state) {
    if (!LoadRules(state))
        return false;
    // Neither benchmark here clears the roster, so whichever runs second reuses the battle of the
    // first. The test is on the roster's size alone.
    if (TheUnitList.roster.size() == 2 * kPerSide)
        return true;
    MapSize = 8000;
    // 8000 / 100 gives 80 cells a side, 6,400 in all.
    GridWidth = MapSize / kCell;
    GridCellSize = FixedPos::FromInt(kCell);
    TheMap.cells.assign(static_cast<size_t>(GridWidth * GridWidth), MapCell{});
    // As 80 is not a multiple of 7, the covered cells shift from one line of the grid to the next
    // instead of forming straight strips: the first line has cover at 0, 7, 14, the second at 4,
    // 11, 18.
    for (size_t i = 0; i < TheMap.cells.size(); i += 7) {
        TheMap.cells[i].coverHeight = 20;
        TheMap.cells[i].sightCost = 900;
    }
    BuildRoster(Armies());
    for (CUnit* unit : TheUnitList.roster) {
        unit->m_moraleLevel = 5;
        const FixedVec2 at = unit->Location();
        const FixedVec2 d[4] = {FixedVec2::FromInts(-10, -10), FixedVec2::FromInts(10, -10),
                                FixedVec2::FromInts(10, 10), FixedVec2::FromInts(-10, 10)};
        for (size_t c = 0; c < 4; ++c)
            unit->m_extremes[c] = at + d[c];
    }
    // The limit is stored squared, 360,000 for 600.
    TheUnitList.visibilitySq = FixedPos::FromInt(600 * 600);
    // False if the roster came out short of 2,000 units; the callers then return without timing
    // anything.
    return TheUnitList.roster.size() == 2 * kPerSide;
}

// The two data slots are the list and the unit, in that order, the same layout the inline jobs
// below use. They hold plain addresses, so the unit must stay alive until the job has run.
void Queue(ThreadPool& pool, CUnit& unit) {
    PoolJob* job = pool.NewJob();
    job->data[0] = reinterpret_cast<uintptr_t>(&TheUnitList);
    job->data[1] = reinterpret_cast<uintptr_t>(&unit);
    job->function = &UnitList::UnitSightJob;
}

// Each unit's seen flag is copied to m_seenByPlayer before its own job is queued. Queueing is part
// of the timed pass as well as the sight work.
void PassOn(ThreadPool& pool) {
    for (CUnit* unit : TheUnitList.roster) {
        unit->m_seenByPlayer = unit->m_seen;
        Queue(pool, *unit);
    }
    pool.RunAll(false);
}

void BM_SightPassEightWorkersAgainstOne(benchmark::State& state) {
    if (!BuildBattle(state))
        return;
    ThreadPool eight;
    eight.Start(8);
    ThreadPool one;
    one.Start(1);
    // One untimed pass comes first, so work done only on the first pass over a new battle is
    // charged to neither side. Both pools are started before the timing and stopped after it.
    PassOn(one);
    TimeAgainstBaseline(
        state, "eight_workers", "one_worker", [&] { PassOn(eight); }, [&] { PassOn(one); });
    eight.Stop();
    one.Stop();
}
BENCHMARK(BM_SightPassEightWorkersAgainstOne)->Unit(benchmark::kMillisecond);

void BM_TwentySightJobsPooledAgainstInline(benchmark::State& state) {
    if (!BuildBattle(state))
        return;
    ThreadPool pool;
    pool.Start(8);
    std::vector<CUnit*> twenty;
    // The stride of 97 spreads the picks through the roster; the last index, 19 * 97 = 1843, stays
    // below 2,000.
    for (size_t i = 0; i < 20; ++i)
        twenty.push_back(TheUnitList.roster[i * 97]);
    // Calls the same job function with the same two addresses, but on a job on the stack and in
    // the calling thread, so the pool's queueing and waking are the difference measured.
    const auto inlineJobs = [&] {
        for (CUnit* unit : twenty) {
            PoolJob job;
            job.data[0] = reinterpret_cast<uintptr_t>(&TheUnitList);
            job.data[1] = reinterpret_cast<uintptr_t>(unit);
            UnitList::UnitSightJob(&job);
        }
    };
    inlineJobs();
    TimeAgainstBaseline(
        state, "pooled", "inline",
        [&] {
            for (CUnit* unit : twenty)
                Queue(pool, *unit);
            pool.RunAll(false);
        },
        inlineJobs);
    pool.Stop();
}
BENCHMARK(BM_TwentySightJobsPooledAgainstInline)->Unit(benchmark::kMicrosecond);

} // namespace
