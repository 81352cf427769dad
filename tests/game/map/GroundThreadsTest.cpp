// Ground queries from the worker pool while the main thread asks too, as the
// line-of-sight jobs do.
#include "game/map/GroundHeight.h"
#include "tests/game/map/StripedJobs.h"
#include "tests/support/MapFixture.h"

#include <vector>

namespace {

using namespace maptest;

// A Probe holds the points to ask about and, under the same index, a slot for each answer. The
// test first answers every point on one thread, then lets pool jobs and the main thread ask again
// at the same time and compares all the answers. Map data is only read while the jobs run, and the
// result vectors get their full size beforehand, because growing them would move the slots under
// the workers.
struct Probe {
    std::vector<FixedVec2> points;
    std::vector<FixedPos> heights;
    std::vector<FixedPos> sightHeights;
    std::vector<int32_t> brushes;
    // An int for each flag keeps neighbouring writes apart; vector<bool> would pack several flags
    // into one word shared between workers.
    std::vector<int> inside;
};

void Ask(Probe& probe, size_t i) {
    const FixedVec2 p = probe.points[i];
    GroundHeightAt(TheMap, probe.heights[i], p);
    LosGroundHeightAt(TheMap, probe.sightHeights[i], p);
    probe.brushes[i] = TerrainAt(p, TheMap).id;
    probe.inside[i] = IsInsideMapObject(p) ? 1 : 0;
}

void Job(PoolJob* job) {
    Probe& probe = *reinterpret_cast<Probe*>(job->data[0]);
    // data[1] is the first index and data[2] the step: a job with 1 and 4 takes 1, 5, 9 and so on,
    // and jobs with other starts below 4 never touch those slots.
    for (size_t i = job->data[1]; i < probe.points.size(); i += job->data[2]) {
        Ask(probe, i);
    }
}

class GroundThreadsTest : public MapFixture {};

TEST_F(GroundThreadsTest, WorkersAndTheMainThreadAgree) {
    MakeTerrain(16, 64, [](int32_t row, int32_t col) { return static_cast<uint16_t>(row * col); });
    LoadMapFromText(MapCsv({Brush("Grass", 0, "1.0"), Brush("Road", 1, "1.5")}),
                    {"00000000", "00110000", "00000000", "00000000", "00000000", "00000000",
                     "00000000", "00000000"},
                    {{'0', 0}, {'1', 1}});
    auto bridge = std::make_unique<CollisionObj>();
    bridge->index = 1;
    bridge->flags = kObjWalkablePolygon;
    bridge->height = FixedPos::FromInt(500);
    bridge->poly = {FixedVec2::FromInts(130, 130), FixedVec2::FromInts(500, 130),
                    FixedVec2::FromInts(500, 500), FixedVec2::FromInts(130, 500)};
    TheMap.collisionObjs.push_back(std::move(bridge));
    // The bridge pointer was moved from above, so the copy is taken through the list, where the
    // bridge is entry 1.
    auto house = std::make_unique<CollisionObj>(*TheMap.collisionObjs[1]);
    house->index = 2;
    house->flags = kObjBlocking;
    TheMap.collisionObjs.push_back(std::move(house));
    for (int32_t x = 1; x < 4; ++x) {
        for (int32_t y = 1; y < 4; ++y) {
            // Cells 1 to 3 span 128 to 511 units, which covers the polygon from 130 to 500 in both
            // directions.
            TheMap.cellObjects[CellKey({x, y})] = {1, 2};
        }
    }
    Probe probe;
    for (int i = 0; i < 4000; ++i) {
        // 37 and 91 are odd, so the points repeat only after 1024 steps; 4000 of them visit every
        // position nearly four times.
        probe.points.push_back(FixedVec2::FromInts((i * 37) % 1024, (i * 91) % 1024));
    }
    const size_t n = probe.points.size();
    probe.heights.resize(n);
    probe.sightHeights.resize(n);
    probe.brushes.resize(n);
    probe.inside.resize(n);
    Probe expected = probe;
    for (size_t i = 0; i < n; ++i) {
        Ask(expected, i);
    }
    Probe mainThread = expected;
    // The main thread writes into a Probe of its own, so it shares the map with the workers but no
    // result slot.
    RunStripedJobs(probe, Job, [&] {
        for (size_t i = 0; i < n; ++i) {
            Ask(mainThread, i);
        }
    });
    EXPECT_EQ(probe.heights, expected.heights);
    EXPECT_EQ(probe.sightHeights, expected.sightHeights);
    EXPECT_EQ(probe.brushes, expected.brushes);
    EXPECT_EQ(probe.inside, expected.inside);
    EXPECT_EQ(mainThread.heights, expected.heights);
    // Without at least one point inside the house, the comparison of the inside flags could pass
    // on zeros alone.
    EXPECT_GT(std::count(expected.inside.begin(), expected.inside.end(), 1), 0);
}

} // namespace
