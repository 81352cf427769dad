// Shadow volumes of morphing characters: the volume is made from the first
// layer's mesh without a device buffer and follows the morphed positions of
// the frame the character stands at.
#include "engine/scene/QVShadowVolume.h"
#include "tests/engine/scene/CharacterFixture.h"

#include <algorithm>

namespace {

using namespace scenetest;

class ShadowVolumeMorphTest : public CharacterTest {
protected:
    void TearDown() override {
        QV.shadowEngine.SetLightMode(0);
        CharacterTest::TearDown();
    }
    // The smallest x of the near cap (the first three vertices).
    static float NearCapX(const QV_VOLUMEBUFFER& b) {
        return std::min({b.vertices[0].x, b.vertices[1].x, b.vertices[2].x});
    }
};

TEST_F(ShadowVolumeMorphTest, TheVolumeFollowsTheMorphedFrame) {
    ASSERT_NE(Load(Morphing("tri"), "tri"), nullptr);
    QVCharacterEntity* tri = QV.CreateCharacterEntity("one", "tri");
    ASSERT_NE(tri, nullptr);
    tri->Render(); // places the mesh entity's segments
    QVShadowVolume volume;
    volume.InitializeCharacterVolume(tri, QV_VOLUME_STATIC | QV_VOLUME_FAR_CAP, 2.0f);
    EXPECT_EQ(volume.entity, nullptr);
    EXPECT_EQ(volume.characterEntity, tri);
    EXPECT_EQ(volume.flags, QV_VOLUME_MORPH | QV_VOLUME_FAR_CAP);
    ASSERT_EQ(volume.bufferCount, 1);
    EXPECT_EQ(volume.buffers[0].vertexBuffer, nullptr);
    QV.shadowEngine.SetLightMode(1);
    // The triangle's normal is +z, so a light towards +z marks it: both caps
    // and three open edges.
    tri->frame = 0.0f;
    volume.BuildVolume(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    ASSERT_EQ(volume.buffers[0].vertexCount, 24);
    EXPECT_FLOAT_EQ(NearCapX(volume.buffers[0]), 0.0f);
    tri->frame = 15.0f;
    volume.BuildVolume(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    ASSERT_EQ(volume.buffers[0].triangleCount, 8);
    EXPECT_FLOAT_EQ(NearCapX(volume.buffers[0]), 15.0f);
    // The far cap is pushed back along the light by the extrusion.
    EXPECT_FLOAT_EQ(volume.buffers[0].vertices[3].z, -2.0f);
    // Lit from the front, the triangle casts nothing.
    volume.BuildVolume(D3DXVECTOR3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(volume.buffers[0].vertexCount, 0);
}

} // namespace
