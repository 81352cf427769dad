/*
 * Shows entities as flat screen overlays and checks what that leaves behind: corner vertices, face
 * coordinates, sampler calls and log lines. Overlay() makes an entity with a 64 by 32 sprite, a
 * Show call fills segment 0 of its object, and Corner() reads that segment back. The corners carry
 * both a pixel and a camera-space point, and the two must agree. Entities without a sprite are
 * refused with a log line.
 */
#include "tests/engine/core/HubDevice.h"
#include "tests/engine/scene/SceneFixture.h"

#include "platform/d3d9/memory/MemoryDevice.h"

#include <algorithm>

namespace scenetest {
namespace {

class OverlayTest : public SceneTest {
protected:
    QVEntity* Overlay() {
        QVMaterial* material = TexturedMaterial("picture", 64, 32);
        return QV.CreateEntity(QV.AllocSpriteExact(material), "overlay");
    }
    static const QV_VERTEX_DATA& Corner(const QVEntity* entity, int k) {
        return entity->object->GetSegment(0)->vertexData[k];
    }
};

TEST_F(OverlayTest, CornersProjectOntoTheirPixelsAtAnyDepth) {
    QVEntity* entity = Overlay();
    // The corners must follow from the ShowOverlay arguments alone, whatever position the entity
    // has.
    entity->SetPosition(D3DXVECTOR3(999, 999, 999));
    // Row 0 is filler so that k indexes rows and corners alike. From 1 on the order is lower left,
    // lower right, upper right, upper left.
    const float pixels[5][2] = {{0, 0}, {10, 70}, {110, 70}, {110, 20}, {10, 20}};
    for (const float depth : {20.0f, 500.0f}) {
        entity->ShowOverlay(10, 20, 110, 70, depth);
        EXPECT_TRUE(entity->segmentFlags[0] & QV_SEGMENT_IN_VIEW);
        for (int k = 1; k <= 4; ++k) {
            const QV_VERTEX_DATA& d = Corner(entity, k);
            EXPECT_EQ(d.screenX, pixels[k][0]);
            EXPECT_EQ(d.screenY, pixels[k][1]);
            EXPECT_EQ(d.cameraZ, depth);
            // Projecting the camera-space point must give the pixel again at either depth. Screen
            // y grows downward, hence the subtraction in the y check.
            EXPECT_NEAR(d.cameraX / depth * view.halfWidth + view.centreX, pixels[k][0], 1e-3f);
            EXPECT_NEAR(view.centreY - d.cameraY / depth * view.halfHeight, pixels[k][1], 1e-3f);
            EXPECT_EQ(static_cast<uint16_t>(d.litStamp), 0xFBFF);
            EXPECT_EQ(d.clipFlags, 0);
            EXPECT_FLOAT_EQ(d.reciprocalZ, 1.0f / depth);
        }
    }
    EXPECT_EQ(QV.settings.pipelineMode, 1);
    // Beyond the camera's far clip distance the corners are clipped.
    entity->ShowOverlay(10, 20, 110, 70, 70000.0f);
    EXPECT_EQ(Corner(entity, 1).clipFlags, QV_CLIP_FAR);
}

TEST_F(OverlayTest, ExactOverlaysSamplePointsOnlyWhileTheyAreDrawn) {
    HubDevice device(D3DCREATE_HARDWARE_VERTEXPROCESSING);
    ASSERT_TRUE(device.Created());
    QV.GetDeviceStates(QV.device);
    QV.capabilities.bilinearFilter = 1;
    QVEntity* entity = Overlay();
    QV.TexFilterMode(1, 1);
    auto* memory = plat::memd3d::AsMemoryDevice(QV.device);
    // The linear filter was set before this clear, so a linear entry found after the point entry
    // comes from the overlay putting the filter back.
    memory->Log().Clear();
    entity->ShowOverlayExact(0, 0, 63, 31, 20.0f);
    const std::string point = "SetSamplerState(0," + std::to_string(D3DSAMP_MINFILTER) + "," +
                              std::to_string(D3DTEXF_POINT) + ")";
    const std::string linear = "SetSamplerState(0," + std::to_string(D3DSAMP_MINFILTER) + "," +
                               std::to_string(D3DTEXF_LINEAR) + ")";
    const std::vector<std::string> calls = memory->Log().Texts("SetSamplerState");
    const auto first = std::find(calls.begin(), calls.end(), point);
    ASSERT_NE(first, calls.end());
    EXPECT_NE(std::find(first, calls.end(), linear), calls.end());
    DWORD filter = 0;
    QV.device->GetSamplerState(0, D3DSAMP_MAGFILTER, &filter);
    EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_LINEAR));
}

TEST_F(OverlayTest, QuadCornersTakeTheirOwnDepthAndCoordinates) {
    QVEntity* entity = Overlay();
    entity->ShowOverlayQuad({10, 20, 30}, {110, 20, 40}, {110, 70, 50}, {10, 70, 60},
                            {0.1f, 0.2f, 0}, {0.3f, 0.4f, 0}, {0.5f, 0.6f, 0}, {0.7f, 0.8f, 0});
    // Corner 4 is p1, corner 3 p2, corner 2 p3, corner 1 p4.
    EXPECT_EQ(Corner(entity, 4).cameraZ, 30.0f);
    EXPECT_EQ(Corner(entity, 1).cameraZ, 60.0f);
    EXPECT_EQ(Corner(entity, 2).screenX, 110.0f);
    // Centre and half height are both 300 here, so pixel row 70 at depth 50 lies 230 * 50 / 300,
    // about 38.33, above the view axis.
    EXPECT_FLOAT_EQ(Corner(entity, 2).cameraY, (300.0f - 70.0f) * 50.0f / 300.0f);
    const QV_FACE* faces = entity->object->GetSegment(0)->faces;
    // Face 0 takes corners 2, 1, 3 and face 1 takes corners 3, 1, 4, so the diagonal runs between
    // corners 1 and 3. For example 0.5, 0.7, 0.3 are the u values of p3, p4, p2.
    const float u[2][3] = {{0.5f, 0.7f, 0.3f}, {0.3f, 0.7f, 0.1f}};
    const float v[2][3] = {{0.6f, 0.8f, 0.4f}, {0.4f, 0.8f, 0.2f}};
    for (int f = 0; f < 2; ++f) {
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(faces[f].u[slot], u[f][slot]) << f << slot;
            EXPECT_EQ(faces[f].v[slot], v[f][slot]) << f << slot;
        }
    }
}

TEST_F(OverlayTest, AnEntityWithoutASpriteIsRefused) {
    QVEntity* entity = QV.CreateEntity(Square("square"), "square");
    entity->ShowOverlay(0, 0, 10, 10, 20.0f);
    entity->ShowOverlayExact(0, 0, 10, 10, 20.0f);
    EXPECT_EQ(LogLines("does not show a sprite").size(), 2u);
    // This entity was given no sprite either. Log lines accumulate, so its refusal raises the
    // count from 2 to 3.
    QVEntity bare;
    bare.ShowOverlayQuad({}, {}, {}, {}, {}, {}, {}, {});
    EXPECT_EQ(LogLines("does not show a sprite").size(), 3u);
}

} // namespace
} // namespace scenetest
