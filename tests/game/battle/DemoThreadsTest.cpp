// The demo battle on eight workers against one, under ThreadSanitizer: a
// few recording points with a sight budget that sends every pass to the
// workers, so that the sanitizer sees their sight jobs beside the main
// thread's tick. The determinism test compares the worker counts over
// whole game minutes instead.
#if defined(__SANITIZE_THREAD__)
#include "tests/game/battle/HeadlessGameFixture.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

constexpr int32_t kTicks = 2 * kRecordingInterval;
constexpr int32_t kPoolBudget = 200;

class DemoThreadsTest : public HeadlessGame {
protected:
    std::vector<BattlePoint> Play(int workers) {
        std::vector<BattlePoint> points;
        EXPECT_TRUE(Start("Demo", 0, workers))
            << "the demo content is built by the address flavour";
        // A budget large enough that the demo's sight passes go to the workers.
        const int32_t budget = std::exchange(OptionLimits.losTicks, kPoolBudget);
        Run(kTicks, &points);
        OptionLimits.losTicks = budget;
        App.UnloadLevel(true);
        return points;
    }
};

TEST_F(DemoThreadsTest, EightWorkersRunLikeOne) {
    const std::vector<BattlePoint> one = Play(1);
    ASSERT_EQ(one.size(), static_cast<size_t>(kTicks / kRecordingInterval));
    EXPECT_EQ(FirstDifference(one, Play(8)), "");
}

} // namespace
#endif
