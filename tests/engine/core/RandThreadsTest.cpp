/*
 * Draws from one QVMath on four threads at once and checks that together they receive the whole
 * table, with no entry lost or handed out twice.
 */
#include "engine/core/QVMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

using Quorvane::QVMath;

TEST(QVMath, GetRandGivesEveryEntryOnceAcrossThreads) {
    QVMath math;
    std::vector<std::vector<int>> drawn(4);
    std::vector<std::thread> threads;
    for (auto& mine : drawn) {
        // Each thread fills a vector of its own, so the generator is the only shared state.
        threads.emplace_back([&math, &mine] {
            for (int i = 0; i < QVMath::kRandomCount / 4; ++i) {
                mine.push_back(math.GetRand());
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    std::vector<int> all;
    for (const auto& mine : drawn) {
        all.insert(all.end(), mine.begin(), mine.end());
    }
    std::vector<int> expected(QVMath::RandomTable(), QVMath::RandomTable() + QVMath::kRandomCount);
    // The order between threads varies, so both sides are sorted. Sorting keeps repeated values,
    // which a set would hide.
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}
