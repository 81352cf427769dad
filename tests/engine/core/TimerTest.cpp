/*
 * Tests the timer with a fake machine whose clocks are static values moved by hand, so elapsed
 * time is exact. The fake lambdas read those statics on each call, and a test must set the ones it
 * relies on before Initialize. Only the last test uses the real clocks.
 */
#include "engine/core/QVTimer.h"

#include <gtest/gtest.h>

using Quorvane::QVTimer;
using Quorvane::QVTimerSources;

namespace {

// A machine whose clocks the test moves by hand.
struct FakeClock {
    static inline bool timeStamp = false;
    static inline bool performance = true;
    static inline int64_t count = 0;
    static inline uint32_t ticks = 0;

    static QVTimerSources Sources() {
        return {[] { return timeStamp; }, [] { return static_cast<uint64_t>(count); },
                [](int64_t* f) {
                    *f = performance ? 1000 : 0;
                    return performance;
                },
                [](int64_t* c) {
                    *c = count;
                    return performance;
                },
                [] { return ticks; }};
    }
};

} // namespace

TEST(QVTimer, ReturnsOneTickBeforeInitialize) {
    QVTimer timer(FakeClock::Sources());
    EXPECT_EQ(timer.GetTicks(), 1.0f);
    EXPECT_EQ(timer.GetTotal(), 0.0f);
}

TEST(QVTimer, CountsGameTicksFromThePerformanceCounter) {
    FakeClock::performance = true;
    FakeClock::count = 5000;
    QVTimer timer(FakeClock::Sources());
    // At 360 ticks a second, 1000 counts make 360 ticks and 500 make 180. The starting count of
    // 5000 must not show up in the result.
    timer.Initialize(360);
    FakeClock::count += 1000; // one second
    EXPECT_FLOAT_EQ(timer.GetTicks(), 360.0f);
    FakeClock::count += 500;
    EXPECT_FLOAT_EQ(timer.GetTicks(), 180.0f);
    EXPECT_FLOAT_EQ(timer.GetTotal(), 540.0f);
    EXPECT_FLOAT_EQ(timer.GetLastTicks(), 180.0f);

    // Profiling measures by itself: 250 ms are 90 ticks, and the total stays at 540.
    timer.StartProfiling(3);
    FakeClock::count += 250;
    EXPECT_FLOAT_EQ(timer.EndProfiling(3), 90.0f);
    EXPECT_FLOAT_EQ(timer.GetTotal(), 540.0f);
}

TEST(QVTimer, FallsBackToTheMillisecondTickCount) {
    FakeClock::performance = false;
    FakeClock::ticks = 0xFFFFFFF0u; // across the 32-bit wrap
    QVTimer timer(FakeClock::Sources());
    timer.Initialize(360);
    // The count wraps round to 34, yet the unsigned difference is still 50 ms, or 18 ticks.
    FakeClock::ticks += 50;
    EXPECT_FLOAT_EQ(timer.GetTicks(), 18.0f);
    timer.StartProfiling(0);
    FakeClock::ticks += 100;
    EXPECT_FLOAT_EQ(timer.EndProfiling(0), 36.0f);
    // The clock is shared by the tests, so the counter is made available again.
    FakeClock::performance = true;
}

TEST(QVTimer, MeasuresOnTheMachine) {
    QVTimer timer;
    timer.Initialize(360);
    const float ticks = timer.GetTicks();
    EXPECT_GE(ticks, 0.0f);
    EXPECT_LT(ticks, 360.0f);
}
