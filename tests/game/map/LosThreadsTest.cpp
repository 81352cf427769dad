// The cached sight answers for every pair of 24 units over three passes, the
// units moving between passes, asked by one thread and by eight jobs on the
// worker pool against the one cache: each viewer's pairs belong to one job,
// so both runs give the same answers.
#include "game/foundation/threads/ThreadPool.h"
#include "game/map/BattleMap.h"
#include "game/units/UnitSight.h"
#include "tests/game/map/SightFixture.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace {

using namespace sighttest;

constexpr int kUnits = 24;
constexpr int kPasses = 3;

struct LosThreadsProbe {
    std::deque<StandingUnit>* units = nullptr;
    std::vector<int> seen;
};

void AskFor(LosThreadsProbe& probe, size_t viewer) {
    std::deque<StandingUnit>& units = *probe.units;
    for (size_t target = 0; target < units.size(); ++target) {
        if (target != viewer) {
            const FixedPos d = FixedVec2::Distance(units[viewer].at, units[target].at);
            probe.seen[viewer * units.size() + target] =
                HasLineOfSightCached(units[viewer], units[target], d) ? 1 : 0;
        }
    }
}

void LosThreadsJob(PoolJob* job) {
    LosThreadsProbe& probe = *reinterpret_cast<LosThreadsProbe*>(job->data[0]);
    for (size_t viewer = job->data[1]; viewer < probe.units->size(); viewer += job->data[2]) {
        AskFor(probe, viewer);
    }
}

class LosThreadsTest : public SightFixture {
protected:
    // The answers of every pass, asked by `jobs` jobs, on the started pool
    // or on this thread.
    std::vector<std::vector<int>> Passes(uintptr_t jobs, bool started) {
        ClearLosCache();
        std::deque<StandingUnit> units;
        for (int i = 0; i < kUnits; ++i) {
            units.emplace_back(static_cast<int16_t>(i),
                               Centre(3 + (i * 7) % 34, 3 + (i * 11) % 34));
        }
        std::vector<std::vector<int>> passes;
        ThreadPool pool;
        if (started) {
            pool.Start();
        }
        for (int pass = 0; pass < kPasses; ++pass) {
            LosThreadsProbe probe{&units, std::vector<int>(kUnits * kUnits, -1)};
            for (uintptr_t j = 0; j < jobs; ++j) {
                PoolJob* job = pool.NewJob();
                job->data[0] = reinterpret_cast<uintptr_t>(&probe);
                job->data[1] = j;
                job->data[2] = jobs;
                job->function = LosThreadsJob;
            }
            pool.RunAll(false);
            passes.push_back(probe.seen);
            for (int i = 0; i < kUnits; ++i) {
                // Still, within the tolerance, or well beyond it.
                units[static_cast<size_t>(i)].at.x += FixedPos::FromInt((i % 3) * (i % 3) * 40);
            }
        }
        pool.Stop();
        return passes;
    }
};

TEST_F(LosThreadsTest, OneThreadAndEightJobsGiveTheSameAnswers) {
    for (int i = 0; i < 40; ++i) {
        Cell((i * 13) % 40, (i * 17) % 40).height = 60;
        Cover((i * 7) % 40, (i * 3) % 40, 20, 2500);
    }
    const std::vector<std::vector<int>> one = Passes(1, false);
    const std::vector<std::vector<int>> eight = Passes(8, true);
    EXPECT_EQ(eight, one);
    long seen = 0;
    long hidden = 0;
    for (const std::vector<int>& pass : one) {
        seen += std::count(pass.begin(), pass.end(), 1);
        hidden += std::count(pass.begin(), pass.end(), 0);
    }
    EXPECT_GT(seen, 0);
    EXPECT_GT(hidden, 0);
}

} // namespace
