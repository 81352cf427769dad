// The sight pass over a mixed battle gives the same bits inline in roster
// order and on worker pools of any size, pass after pass: jobs read other
// units' seen flags only from the copies taken before the pass, and pairs
// with riders skip the shared cache.
#include "tests/game/battle/SightFixture.h"

#include <utility>
#include <vector>

namespace {

using namespace unittest;

class SightPassTest : public SightFixture {
protected:
    // Two passes from the battle's start, each pass's outcome in turn.
    std::vector<std::vector<SightOutcome>> TwoPasses(ThreadPool* pool) {
        size_t i = 0;
        ForEachSighted([&](CUnit& unit) {
            unit.m_seen = start.at(i).first;
            unit.m_lastSeenPos = start.at(i++).second;
        });
        ClearLosCache();
        std::vector<std::vector<SightOutcome>> passes;
        for (int pass = 0; pass < 2; ++pass) {
            RunSightPass(pool);
            passes.push_back(Outcomes());
        }
        return passes;
    }

    // Seen flag and last-seen place, in the order of ForEachSighted.
    std::vector<std::pair<bool, FixedVec2>> start;
};

TEST_F(SightPassTest, AnyNumberOfWorkersGivesTheSameBits) {
    BuildMixedBattle();
    ForEachSighted([&](CUnit& unit) { start.emplace_back(unit.m_seen, unit.m_lastSeenPos); });
    const auto inline_ = TwoPasses(nullptr);
    size_t listed = 0;
    for (const SightOutcome& outcome : inline_[1])
        listed += outcome.lists[0].size() + outcome.lists[1].size() + outcome.lists[2].size();
    EXPECT_GT(listed, 100u) << "the battle sees something";
    for (int workers : {1, 2, 8}) {
        ThreadPool pool;
        pool.Start(workers);
        for (int run = 0; run < 2; ++run)
            EXPECT_EQ(TwoPasses(&pool), inline_) << workers << " workers, run " << run;
        pool.Stop();
    }
}

} // namespace
