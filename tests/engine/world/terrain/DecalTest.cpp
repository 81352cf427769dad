// Terrain decals on the memory device: their grid, their texture
// coordinates, the list order, fading and drawing.
#include "TerrainFixture.h"
#include "engine/render/QVMaterial.h"
#include "engine/world/terrain/QVTerrainDecal.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "tests/engine/core/HubDevice.h"
#include "tests/engine/core/LogLines.h"

#include <limits>
#include <optional>

namespace {

using namespace terraintest;

class DecalTest : public ::testing::Test {
protected:
    // 16 x 16 points 10 apart, height 256 everywhere.
    void SetUp() override {
        hub.emplace(D3DCREATE_HARDWARE_VERTEXPROCESSING);
        ASSERT_TRUE(hub->Created());
        QV.GetDeviceStates(QV.device);
        QV.log.logSwitch = 0;
        QV.log.Clear();
        LoadGrid(terrain, folder, 16, 16, [](int32_t, int32_t) { return uint16_t{256}; });
    }
    // The log belongs to the global hub and outlives the fixture, so the switch is put back for
    // later tests.
    void TearDown() override { QV.log.logSwitch = 1; }

    // Size, rotation and position are set before the update, whose zero time step lets no fading
    // happen. The terrain owns the returned decal.
    QVTerrainDecal* Laid(float width, float depth, float x, float z, float rotation = 0.0f) {
        QVTerrainDecal* decal = terrain.AddDecal("mark", &material, 20.0f);
        decal->Initialize(width, depth);
        decal->SetRotation(rotation);
        decal->SetPosition(D3DXVECTOR3(x, 50.0f, z));
        decal->Update(0.0f);
        return decal;
    }
    static std::vector<QV_DECAL_VERTEX> Vertices(const QVTerrainDecal& decal) {
        void* data = nullptr;
        decal.mesh->vertexBuffer->Lock(0, 0, &data, 0);
        const auto* v = static_cast<const QV_DECAL_VERTEX*>(data);
        // The vertices are copied out because the locked pointer is valid only until Unlock.
        std::vector<QV_DECAL_VERTEX> out(v, v + decal.mesh->vertexCount);
        decal.mesh->vertexBuffer->Unlock();
        return out;
    }

    TempDir folder;
    std::optional<HubDevice> hub;
    // Members are destroyed in reverse order, so the terrain and material go while the hub's
    // device still exists.
    QVTerrain terrain;
    QVMaterial material;
};

TEST_F(DecalTest, AGridAlignedDecalSpansTheTextureOnceOverItsRectangle) {
    QVTerrainDecal* decal = Laid(20.0f, 20.0f, 20.0f, 20.0f);
    // Laid passes a height of 50, which is not kept; the vertices take theirs from the terrain.
    EXPECT_EQ(decal->position.y, 0.0f);
    ASSERT_EQ(decal->columns, 4);
    ASSERT_EQ(decal->rows, 4);
    // Four by four points make 3 x 3 cells of two triangles, so 54 indices.
    EXPECT_EQ(decal->mesh->indexCount, 6 * 3 * 3);
    const std::vector<QV_DECAL_VERTEX> v = Vertices(*decal);
    // The rectangle covers 10 to 30 and the grid points lie at 10, 20, 30 and 40. With u = (x -
    // 10) / 20, the last column falls outside the texture at 1.5.
    const float us[4] = {0.0f, 0.5f, 1.0f, 1.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, 10.0f + 10.0f * i);
        EXPECT_EQ(v[i].u, us[i]);
        EXPECT_EQ(v[4 * i].v, us[i]);
    }
    // Vertex 5 is the second point of the second row; 256 plus a lift of 100 gives 356.
    EXPECT_EQ(v[5].y, 356.0f) << "terrain height plus the lift";
    EXPECT_EQ(v[5].ny, 1.0f);
}

TEST_F(DecalTest, ARotatedDecalTurnsItsTexture) {
    const std::vector<QV_DECAL_VERTEX> v = Vertices(*Laid(20.0f, 20.0f, 20.0f, 20.0f, 180.0f));
    // Turned half round, the rectangle's first corner takes the far corner
    // of the texture and its far corner the first, within a texel.
    EXPECT_NEAR(v[0].u, 1.0f, 0.06f);
    EXPECT_NEAR(v[0].v, 1.0f, 0.06f);
    // Vertex 10 is row 2, column 2 of the four-wide grid, the point (30, 30) at the rectangle's
    // far corner.
    EXPECT_NEAR(v[10].u, 0.0f, 0.06f);
    EXPECT_NEAR(v[10].v, 0.0f, 0.06f);
}

TEST_F(DecalTest, ASmallDecalHasTwoByTwoPointsAndABadSizeIsRefused) {
    // A width of 3 around x = 5 covers 3.5 to 6.5, inside a single cell, so the points at its two
    // ends are enough.
    EXPECT_EQ(Laid(3.0f, 0.0f, 5.0f, 5.0f)->columns, 2);
    const float bad[] = {-1.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), 2600.0f};
    for (const float size : bad) {
        QVTerrainDecal* decal = terrain.AddDecal("bad", &material, 1.0f);
        decal->Initialize(size, 2600.0f);
        EXPECT_EQ(decal->mesh, nullptr) << size;
        // A refused decal stays in the terrain's list without a mesh, so updating and rendering it
        // must cope with that.
        decal->Update(1.0f);
        decal->Render();
    }
    // One error for each refused size; the later Update and Render calls add none.
    EXPECT_EQ(LogLines("(ERROR) Decal bad").size(), 4u);
}

TEST_F(DecalTest, TheListKeepsDescendingBiasAndGroupsFindTheirOldest) {
    QVTerrainDecal* five = terrain.AddDecal("a", &material, 5.0f);
    QVTerrainDecal* a = terrain.AddDecal("b", &material, 10.0f);
    QVTerrainDecal* b = terrain.AddDecal("c", &material, 10.0f);
    QVTerrainDecal* c = terrain.AddDecal("d", &material, 1.0f);
    std::vector<QVTerrainDecal*> order;
    for (const auto& d : terrain.Decals()) {
        order.push_back(d.get());
    }
    // Higher bias comes first, and equal biases keep the order in which they were added: a before
    // b, both ahead of the earlier five.
    EXPECT_EQ(order, (std::vector<QVTerrainDecal*>{a, b, five, c}));
    a->SetGroup(3);
    b->SetGroup(3);
    c->SetGroup(3);
    // A smaller creation time means an older decal, so c becomes the oldest although it is last in
    // the list.
    c->created = -1.0f;
    EXPECT_EQ(terrain.GetNumDecalsInGroup(3), 3);
    EXPECT_EQ(terrain.GetOldestDecalInGroup(3), c);
    c->created = a->created = b->created;
    EXPECT_EQ(terrain.GetOldestDecalInGroup(3), a) << "ties go to the first listed";
    EXPECT_EQ(terrain.GetOldestDecalInGroup(4), nullptr);
}

TEST_F(DecalTest, AFadingDecalGoesAfterItsAlphaRunsOut) {
    QVTerrainDecal* fading = Laid(10.0f, 10.0f, 30.0f, 30.0f);
    fading->SetAlphaFade(-10.0f);
    QVTerrainDecal* still = Laid(10.0f, 10.0f, 30.0f, 30.0f);
    for (int i = 0; i < 25; ++i) {
        terrain.UpdateDecals(1.0f);
    }
    ASSERT_EQ(terrain.Decals().size(), 2u);
    // Alpha starts at 255 and loses 10 a second: 25 seconds leave 5, and the next half second
    // takes it to 0.
    EXPECT_EQ(fading->alpha, 5.0f);
    terrain.UpdateDecals(0.5f);
    ASSERT_EQ(terrain.Decals().size(), 1u);
    // The fading decal has been destroyed with its list entry, so only the other pointer may still
    // be used.
    EXPECT_EQ(terrain.Decals().front().get(), still);
}

TEST_F(DecalTest, DecalsDrawWithTheirDepthBiasAndClampedTexture) {
    Laid(10.0f, 10.0f, 30.0f, 30.0f);
    auto& log = plat::memd3d::AsMemoryDevice(QV.device)->Log();
    log.Clear();
    terrain.RenderDecals();
    const std::vector<std::string> calls = log.Texts();
    const auto has = [&calls](const std::string& text) {
        return std::find(calls.begin(), calls.end(), text) != calls.end();
    };
    // State 195 is the depth bias, passed as the raw bits of the float: 20.0 is 0x41A00000, or
    // 1101004800.
    EXPECT_TRUE(has("SetRenderState(195,1101004800)")) << "depth bias 20.0";
    EXPECT_TRUE(has("SetSamplerState(0,1,3)")) << "clamped";
    EXPECT_EQ(log.Count("DrawIndexedPrimitive"), 1u);
    // The bias is set back to zero, otherwise it would carry over to whatever is drawn next.
    EXPECT_TRUE(has("SetRenderState(195,0)"));
}

} // namespace
