/*
 * Tests how camera-space points reach the screen. QV.math takes viewport and camera from the hub,
 * so the fixture puts its own there before each test and the earlier ones back afterwards.
 * TransformVertexList fills one QV_VERTEX_DATA per vertex with camera coordinates, clip flags and,
 * for vertices in view, the screen position, and leaves the combined flags in QV.math.clipUnion.
 */
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"

#include <gtest/gtest.h>

using namespace Quorvane;

namespace {

// An 800x600 viewport and a camera with the default clip distances, made
// active on the hub for the duration of a test.
class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Open takes the last pixel, not the size: 0 to 799 is 800 wide, so the centre and the
        // half width are both 400.
        view.Open(0, 0, 799, 599);
        savedView = QV.activeViewport;
        savedCamera = QV.activeCamera;
        QV.activeViewport = &view;
        QV.activeCamera = &camera;
        D3DXMatrixIdentity(&identity);
    }
    // The hub must not keep pointers to view and camera, which die with the fixture. The secondary
    // projection is switched off here too, so a failed test cannot leave it on for the next one.
    void TearDown() override {
        QV.activeViewport = savedView;
        QV.activeCamera = savedCamera;
        QV.settings.secondaryProjection = 0;
    }
    QV_VERTEX Vertex(float x, float y, float z) {
        QV_VERTEX v{};
        v.x = x;
        v.y = y;
        v.z = z;
        return v;
    }

    QVViewport view;
    QVCamera camera;
    QVViewport* savedView = nullptr;
    QVCamera* savedCamera = nullptr;
    D3DXMATRIX identity;
};

TEST_F(ProjectTest, ProjectUsesTheViewportCentreAndHalfSizes) {
    const D3DXVECTOR3 p(50.0f, 25.0f, 100.0f);
    // x / z = 0.5 gives 0.5 * 400 + 400 = 600. Screen y grows downwards, so y / z = 0.25 is
    // subtracted: 300 - 75 = 225.
    const D3DXVECTOR2 s = QV.math.Project(&p);
    EXPECT_FLOAT_EQ(s.x, 0.5f * 400.0f + 400.0f);
    EXPECT_FLOAT_EQ(s.y, 300.0f - 0.25f * 300.0f);
}

TEST_F(ProjectTest, VertexRunIsProjectedOrClipped) {
    const QV_VERTEX vertices[] = {
        Vertex(50.0f, 25.0f, 100.0f),    // inside
        Vertex(0.0f, 0.0f, 5.0f),        // nearer than the near clip
        Vertex(0.0f, 0.0f, 70000.0f),    // beyond the far clip
        Vertex(-300.0f, 500.0f, 100.0f), // left of and above the view
    };
    QV_VERTEX_DATA data[4] = {};
    QV.math.TransformVertexList(vertices, data, 4, &identity);

    EXPECT_EQ(data[0].clipFlags, 0);
    EXPECT_FLOAT_EQ(data[0].screenX, 600.0f);
    EXPECT_FLOAT_EQ(data[0].screenY, 225.0f);
    EXPECT_FLOAT_EQ(data[0].reciprocalZ, 0.01f);
    EXPECT_FLOAT_EQ(data[0].w, 0.01f);
    EXPECT_EQ(static_cast<uint16_t>(data[0].litStamp), 0xFBFF);

    EXPECT_EQ(data[1].clipFlags, QV_CLIP_NEAR);
    EXPECT_EQ(data[2].clipFlags, QV_CLIP_FAR);
    // At z = 100 the vertex is left of -100 (8) and above 100 (4), so both bits are set.
    EXPECT_EQ(data[3].clipFlags, 1 * 8 + 2 * 2);
    // The near-clipped vertex is not part of the union.
    EXPECT_EQ(QV.math.clipUnion, static_cast<uint32_t>(QV_CLIP_FAR | (1 * 8 + 2 * 2)));
}

TEST_F(ProjectTest, ScreenPositionIsHeldInsideTheViewport) {
    const QV_VERTEX vertices[] = {Vertex(99.99f, -99.99f, 100.0f)};
    QV_VERTEX_DATA data[1] = {};
    // Now 400 by 300, with centre (200, 150). The vertex projects to x = 0.9999 * 200 + 200 =
    // 399.98 and y = 150 + 0.9999 * 150 = 299.985, both past the last pixel, so they have to be
    // held at 399 and 299.
    view.Open(0, 0, 399, 299); // the projection may land a hair outside
    QV.math.TransformVertexList(vertices, data, 1, &identity);
    EXPECT_LE(data[0].screenX, 399.0f);
    EXPECT_LE(data[0].screenY, 299.0f);
}

TEST_F(ProjectTest, SecondaryProjectionOnlyWhenSwitchedOn) {
    const QV_VERTEX vertices[] = {Vertex(50.0f, 25.0f, 100.0f)};
    QV_VERTEX_DATA data[1] = {};
    QV.settings.secondaryCentreX = 10.0f;
    QV.settings.secondaryCentreY = 20.0f;
    QV.settings.secondaryScaleX = 100.0f;
    QV.settings.secondaryScaleY = 200.0f;
    QV.math.TransformVertexList(vertices, data, 1, &identity);
    // With the switch off, u keeps the zero it started with, even though centre and scale are
    // already set.
    EXPECT_EQ(data[0].u, 0.0f);
    QV.settings.secondaryProjection = 1;
    QV.math.TransformVertexList(vertices, data, 1, &identity);
    // Same x / z and y / z as for the screen, with the secondary centre and scale: u = 50 + 10 =
    // 60 and v = 20 - 50 = -30, so the result may be negative.
    EXPECT_FLOAT_EQ(data[0].u, 0.5f * 100.0f + 10.0f);
    EXPECT_FLOAT_EQ(data[0].v, 20.0f - 0.25f * 200.0f);
}

TEST_F(ProjectTest, WithoutCameraNothingIsTransformed) {
    // No cleanup is needed here, because TearDown puts the saved camera back. A transform would
    // have set cameraZ to 100.
    QV.activeCamera = nullptr;
    const QV_VERTEX vertices[] = {Vertex(1.0f, 2.0f, 100.0f)};
    QV_VERTEX_DATA data[1] = {};
    QV.math.TransformVertexList(vertices, data, 1, &identity);
    EXPECT_EQ(data[0].cameraZ, 0.0f);
    EXPECT_EQ(QV.math.clipUnion, 0u);
}

} // namespace
