// The drawn window on the memory device: built when the camera crosses a step,
// patched where heights were edited, and empty past the edge of a terrain
// that does not wrap.
#include "TerrainFixture.h"
#include "engine/scene/QVCamera.h"
#include "tests/engine/core/HubDevice.h"

#include <optional>

namespace {

using namespace terraintest;

class TerrainWindowTest : public ::testing::Test {
protected:
    // 16 x 16 flat points 10 apart, view radius 8: steps of 2 points (20
    // units) and patches of 8 points.
    void SetUp() override {
        hub.emplace(D3DCREATE_HARDWARE_VERTEXPROCESSING);
        ASSERT_TRUE(hub->Created());
        QV.log.logSwitch = 0;
        LoadGrid(
            terrain, folder, 16, 16, [](int32_t, int32_t) { return uint16_t{0}; }, 8);
        QV.activeCamera = &camera;
        At(85.0f, 85.0f);
    }
    void TearDown() override {
        QV.activeCamera = nullptr;
        QV.log.logSwitch = 1;
    }

    // Moves the camera and runs the terrain's frame update.
    void At(float x, float z) {
        camera.position = D3DXVECTOR3(x, 500.0f, z);
        terrain.Update();
    }
    // Changes a height behind the terrain's back: no patch is marked.
    void Set(long row, long column, uint16_t value) {
        terrain.heights[static_cast<size_t>(row * 16 + column)] = value;
    }

    TempDir folder;
    std::optional<HubDevice> hub;
    QVTerrain terrain;
    QVCamera camera;
};

TEST_F(TerrainWindowTest, TheWindowIsBuiltAgainOnlyWhenTheCameraCrossesAStep) {
    EXPECT_EQ(terrain.step, 2);
    EXPECT_EQ(BuiltPatches(terrain), 4);
    Set(5, 5, 100);
    At(99.0f, 99.0f);
    EXPECT_EQ(HighestVertex(terrain), 0.0f) << "within the step";
    At(101.0f, 99.0f);
    EXPECT_EQ(HighestVertex(terrain), 100.0f) << "across a step";
    EXPECT_EQ(terrain.windowOffsetX, -100.0f);
    EXPECT_EQ(terrain.windowOffsetZ, -80.0f);

    Set(5, 5, 0);
    At(101.0f, 99.0f);
    EXPECT_EQ(HighestVertex(terrain), 100.0f) << "the camera stood still";
    terrain.Modify(0);
    At(101.0f, 99.0f);
    EXPECT_EQ(HighestVertex(terrain), 0.0f) << "Modify(0) rebuilds the whole window";
}

TEST_F(TerrainWindowTest, AnEditRebuildsOnlyThePatchesAroundIt) {
    terrain.PutHeightmap(3, 3, 200);
    int dirty = 0;
    for (const QV_TERRAIN_PATCH& patch : terrain.patches) {
        dirty += patch.dirty;
    }
    EXPECT_GT(dirty, 0);
    EXPECT_LT(dirty, BuiltPatches(terrain));
    At(85.0f, 85.0f);
    EXPECT_EQ(HighestVertex(terrain), 200.0f);
    for (const QV_TERRAIN_PATCH& patch : terrain.patches) {
        EXPECT_EQ(patch.dirty, 0);
    }
}

TEST_F(TerrainWindowTest, WithoutWrapPatchesPastTheEdgeStayEmpty) {
    terrain.noWrap = 1;
    terrain.Modify(0);
    At(5.0f, 5.0f);
    const int built = BuiltPatches(terrain);
    EXPECT_GT(built, 0);
    EXPECT_LT(built, 4);
    for (const QV_TERRAIN_PATCH& patch : terrain.patches) {
        if (patch.hasData) {
            EXPECT_GE(patch.row0, 0);
            EXPECT_LT(patch.row1, 16);
            EXPECT_LT(patch.column1, 16);
        } else {
            EXPECT_EQ(patch.tile, -1);
        }
    }
}

TEST_F(TerrainWindowTest, PatchStripsCoverEveryCellOnce) {
    for (const QV_TERRAIN_PATCH& patch : terrain.patches) {
        if (!patch.hasData) {
            continue;
        }
        const int columns = patch.column1 - patch.column0 + 1;
        const int rows = patch.row1 - patch.row0 + 1;
        EXPECT_EQ(patch.vertexCount, columns * rows);
        EXPECT_EQ(patch.indexCount, 2 * columns * (rows - 1));
        EXPECT_EQ(patch.box[3] - patch.box[0], (rows + 1) * 10.0f);
    }
}

} // namespace
