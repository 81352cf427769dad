// The troop sight test over many viewer and target pairs on the worker pool
// while the main thread asks too, as the sight pass runs it, with the step
// timers on.
#include "engine/core/CBench.h"
#include "game/units/CheckLOS.h"
#include "tests/game/map/HexFixture.h"
#include "tests/game/map/StripedJobs.h"

#include <vector>

namespace {

using namespace hextest;

struct Pair {
    HexTileList viewer;
    HexTileList target;
    int32_t viewerId;
    int32_t targetId;
    int32_t army;
};

// Questions and answers by index. The answers are sized before any job starts and each worker
// writes its own slots, so no lock is needed. They are ints because neighbouring elements of a
// vector of bool share storage.
struct Probe {
    std::vector<Pair> pairs;
    std::vector<int> blocked;
    std::vector<int> over;
};

// Both flags follow from the index alone, so a pair is asked the same question on whichever thread
// it runs; index 15 sets both.
void Ask(Probe& probe, size_t i) {
    const Pair& p = probe.pairs[i];
    bool over = false;
    probe.blocked[i] = CheckLOS::IsBlocked(p.viewer, p.target, p.viewerId, p.targetId, p.army, over,
                                           i % 3 == 0, i % 5 == 0)
                           ? 1
                           : 0;
    probe.over[i] = over ? 1 : 0;
}

// The job carries the probe's address, its first index and its stride: first 1 and stride 4 take
// 1, 5, 9 and so on. The stride must not be 0.
void Job(PoolJob* job) {
    Probe& probe = *reinterpret_cast<Probe*>(job->data[0]);
    for (size_t i = job->data[1]; i < probe.pairs.size(); i += job->data[2]) {
        Ask(probe, i);
    }
}

class SightThreadsTest : public HexFixture {};

TEST_F(SightThreadsTest, WorkersAndTheMainThreadAgree) {
    gbBench = 1;
    std::vector<HexTileList> lists;
    for (int32_t id = 1; id <= 60; ++id) {
        const int x = 4 + (id * 7) % 30;
        const int y = 4 + (id * 13) % 30;
        lists.push_back(Line(id, 1 + id % 2, x, y, 1 + id % 3, 1 + id % 9));
        Place(id, At(x, y));
    }
    Probe probe;
    for (size_t a = 0; a < lists.size(); ++a) {
        // 60 viewers by 20 targets, less 20 pairs of a unit with itself, make 1180 pairs.
        for (size_t b = 0; b < lists.size(); b += 3) {
            if (a != b) {
                const auto id = static_cast<int32_t>(a + 1);
                probe.pairs.push_back(
                    {lists[a], lists[b], id, static_cast<int32_t>(b + 1), 1 + id % 2});
            }
        }
    }
    const size_t n = probe.pairs.size();
    probe.blocked.resize(n);
    probe.over.resize(n);
    // Copied after the resize and answered on one thread before the workers start, as the
    // reference.
    Probe expected = probe;
    for (size_t i = 0; i < n; ++i) {
        Ask(expected, i);
    }
    // A separate copy keeps the main thread off the workers' slots; those it skips already hold
    // the expected answer.
    Probe mainThread = expected;
    RunStripedJobs(probe, Job, [&] {
        for (size_t i = 0; i < n; i += 7) {
            Ask(mainThread, i);
        }
    });
    gbBench = 0;
    EXPECT_EQ(probe.blocked, expected.blocked);
    EXPECT_EQ(probe.over, expected.over);
    EXPECT_EQ(mainThread.blocked, expected.blocked);
    // Both answers must occur, or agreement would prove little.
    EXPECT_GT(std::count(expected.blocked.begin(), expected.blocked.end(), 1), 0);
    EXPECT_GT(std::count(expected.blocked.begin(), expected.blocked.end(), 0), 0);
}

} // namespace
