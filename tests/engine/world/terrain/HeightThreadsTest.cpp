// Several workers read ground heights at once, as the line-of-sight jobs do.
#include "TerrainFixture.h"

#include <thread>

namespace {

using namespace terraintest;

TEST(HeightThreadsTest, WorkersReadTheSameHeightsAsTheMainThread) {
    TempDir folder;
    QVTerrain terrain;
    LoadGrid(terrain, folder, 32, 32,
             [](int32_t r, int32_t c) { return uint16_t(r * 97 + c * 13); });
    std::vector<float> expected;
    for (int i = 0; i < 4000; ++i) {
        // The x values run from -50 to about 1430 over a world 320 wide, so the reads also cover
        // wrapping.
        expected.push_back(terrain.GetHeight(i * 0.37f - 50.0f, i * 0.91f));
    }
    // Each worker counts in its own slot, and expected is complete before any of them starts, so
    // the test itself shares no data that is being written.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < 4000; ++i) {
                mismatches[w] += terrain.GetHeight(i * 0.37f - 50.0f, i * 0.91f) != expected[i];
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace
