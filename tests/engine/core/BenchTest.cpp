/*
 * Checks how CBench times a run and adds it to the record gBenchMark keeps under its label. The
 * tick count is held by hand, so the tests know each duration exactly. A test first creates a
 * BenchSwitch, which turns recording on and empties the records, then sets the count, makes a
 * CBench, and moves the count before that object ends.
 */
#include "engine/core/CBench.h"

#include "platform/win32/Clock.h"

#include <gtest/gtest.h>

namespace {

// Runs one stopwatch over `milliseconds` of the injected tick count.
void TimeRun(const char* label, uint32_t milliseconds) {
    plat::HoldTickCount(1000);
    CBench bench(label);
    // The run ends in the destructor at the closing brace, so the count has to move before it:
    // 1000 to 1012 records 12.
    plat::HoldTickCount(1000 + milliseconds);
}

struct BenchSwitch {
    BenchSwitch() {
        gbBench = 1;
        // The records are global and outlive a test, so labels left from an earlier one would
        // upset the counts.
        gBenchMark.clear();
    }
    ~BenchSwitch() {
        gbBench = 0;
        plat::ReleaseTickCount();
    }
};

} // namespace

TEST(CBench, SortsRunsIntoExclusiveBuckets) {
    BenchSwitch on;
    struct Case {
        uint32_t ms;
        uint32_t over5, over10, over15, over20;
    };
    const Case cases[] = {{5, 0, 0, 0, 0},  {6, 1, 0, 0, 0},  {10, 1, 0, 0, 0}, {11, 0, 1, 0, 0},
                          {15, 0, 1, 0, 0}, {16, 0, 0, 1, 0}, {20, 0, 0, 1, 0}, {21, 0, 0, 0, 1}};
    for (const Case& c : cases) {
        const std::string label = "Bucket," + std::to_string(c.ms);
        TimeRun(label.c_str(), c.ms);
        const SBench& record = gBenchMark.at(label);
        EXPECT_EQ(record.over5, c.over5) << c.ms;
        EXPECT_EQ(record.over10, c.over10) << c.ms;
        EXPECT_EQ(record.over15, c.over15) << c.ms;
        EXPECT_EQ(record.over20, c.over20) << c.ms;
        // Even the 5 ms run is a high call, though it enters no bucket; a run of 0 is not.
        EXPECT_EQ(record.highCalls, 1u);
    }
}

TEST(CBench, AccumulatesRunsUnderOneLabel) {
    BenchSwitch on;
    TimeRun("UnitUpdate,Think", 0);
    const SBench first = gBenchMark.at("UnitUpdate,Think");
    EXPECT_EQ(first.calls, 1u);
    EXPECT_EQ(first.highCalls, 0u);
    EXPECT_EQ(first.max, 0u);
    EXPECT_EQ(first.min, 0u);
    TimeRun("UnitUpdate,Think", 12);
    TimeRun("UnitUpdate,Think", 3);
    const SBench& record = gBenchMark.at("UnitUpdate,Think");
    EXPECT_EQ(record.calls, 3u);
    EXPECT_EQ(record.total, 15u);
    EXPECT_EQ(record.max, 12u);
    EXPECT_EQ(record.min, 0u);
    EXPECT_EQ(record.highCalls, 2u);
    EXPECT_FLOAT_EQ(record.Avg(), 5.0f);
    // Avg divides by all calls, 15 / 3 = 5; HighAvg leaves out the run of 0, 15 / 2 = 7.5.
    EXPECT_FLOAT_EQ(record.HighAvg(), 7.5f);
}

TEST(CBench, RecordsOnlyWhileTheSwitchIsOnAtBothEnds) {
    BenchSwitch on;
    plat::HoldTickCount(500);
    gbBench = 0;
    {
        CBench made_off("Switch,Off");
        gbBench = 1;
        plat::HoldTickCount(510);
    }
    {
        CBench ended_off("Switch,EndOff");
        plat::HoldTickCount(520);
        gbBench = 0;
    }
    gbBench = 1;
    EXPECT_EQ(gBenchMark.count("Switch,Off"), 0u);
    EXPECT_EQ(gBenchMark.count("Switch,EndOff"), 0u);
}

TEST(CBench, EndThenDestructionRecordsOnce) {
    BenchSwitch on;
    plat::HoldTickCount(100);
    {
        CBench bench("Once,Only", "detail");
        plat::HoldTickCount(107);
        bench.End();
        plat::HoldTickCount(150);
    }
    // End stores 107 - 100 = 7; the destructor, running at 150, must add neither a call nor time.
    EXPECT_EQ(gBenchMark.at("Once,Only").calls, 1u);
    EXPECT_EQ(gBenchMark.at("Once,Only").total, 7u);
}

TEST(SBench, EmptyRecordHasZeroAveragesAndLargestMinimum) {
    const SBench record;
    EXPECT_EQ(record.Avg(), 0.0f);
    EXPECT_EQ(record.HighAvg(), 0.0f);
    EXPECT_EQ(record.min, 2147483647u);
}
