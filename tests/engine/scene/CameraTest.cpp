/*
 * Checks how a camera's settings become matrices and frustum planes. Setters and fields change the
 * camera itself; SetActive then builds the view and projection, stores them in the hub's matrix
 * block and passes them to the device if there is one. A test that reads the hub's matrices
 * therefore activates the camera after its last change. The fixture's camera starts at z -100,
 * looking at the origin.
 */
#include "tests/engine/core/HubDevice.h"
#include "tests/engine/scene/SceneFixture.h"

#include <cmath>

namespace scenetest {
namespace {

using CameraTest = SceneTest;

// The camera-space position of a world point under the hub's view matrix.
D3DXVECTOR3 InView(const D3DXVECTOR3& p) {
    D3DXVECTOR3 out;
    QV.math.Transform(&out, &p, &QV.worldMatrix[kViewMatrix]);
    return out;
}

TEST_F(CameraTest, StartUpCameraLooksDownMinusZAndFillsTheMatrixBlock) {
    // The device must exist before SetActive, because its transforms are read back below.
    HubDevice device(D3DCREATE_HARDWARE_VERTEXPROCESSING);
    ASSERT_TRUE(device.Created());
    camera->SetMode(QV_CAMERA_ROTATION);
    camera->SetPosition(D3DXVECTOR3(0, 0, 20));
    camera->SetNearClip(1.0f);
    camera->SetActive();
    EXPECT_EQ(QV.activeCamera, camera);
    // A rotation camera's target is placed 5000 units ahead of it: 20 - 5000 = -4980.
    EXPECT_EQ(camera->target, D3DXVECTOR3(0, 0, -4980));
    EXPECT_EQ(camera->direction, D3DXVECTOR3(0, 0, -1));

    // The cotangent of half the 60-degree view, about 1.732; the vertical scale is 1.6 times that,
    // for the aspect ratio.
    const float w = 1.0f / std::tan(1.04716671f * 0.5f);
    const D3DXMATRIX& scale = QV.worldMatrix[kProjectionScale];
    EXPECT_FLOAT_EQ(scale._11, w);
    EXPECT_FLOAT_EQ(scale._22, w * 1.6f);
    // Depth is not scaled in this matrix, so the product with the view keeps z as plain
    // camera-space distance.
    EXPECT_EQ(scale._33, 1.0f);
    EXPECT_EQ(scale._44, 1.0f);
    EXPECT_EQ(QV.worldMatrix[kViewMatrix], camera->viewMatrix);
    EXPECT_EQ(QV.worldMatrix[kCameraMatrix], camera->viewMatrix * scale);

    D3DMATRIX view{};
    D3DMATRIX projection{};
    QV.device->GetTransform(D3DTS_VIEW, &view);
    QV.device->GetTransform(D3DTS_PROJECTION, &projection);
    EXPECT_EQ(D3DXMATRIX(view), camera->viewMatrix);
    // The far distance over the depth range, with near 1 and far 65535. Since near is 1, _43 is
    // simply -q.
    const float q = 65535.0f / (65535.0f - 1.0f);
    EXPECT_FLOAT_EQ(projection._11, w);
    EXPECT_FLOAT_EQ(projection._22, w * 1.6f);
    EXPECT_FLOAT_EQ(projection._33, q);
    EXPECT_EQ(projection._34, 1.0f);
    EXPECT_FLOAT_EQ(projection._43, -q);
    EXPECT_EQ(projection._44, 0.0f);
}

TEST_F(CameraTest, ARefusedProjectionKeepsThePreviousOneAndSaysSo) {
    const D3DXMATRIX scale = QV.worldMatrix[kProjectionScale];
    const D3DXMATRIX projection = QV.projectionTransform;
    // A far clip this close to the near clip is refused: the hub keeps its earlier matrices, and
    // one line is logged.
    camera->SetFarClip(camera->nearClip + 0.001f);
    camera->SetActive();
    EXPECT_EQ(QV.worldMatrix[kProjectionScale], scale);
    EXPECT_EQ(QV.projectionTransform, projection);
    EXPECT_EQ(LogLines("has no projection").size(), 1u);
    D3DXMATRIX untouched;
    // A mark to show that a refused call, here for a tiny field of view, leaves the output matrix
    // alone.
    untouched._11 = 5.0f;
    EXPECT_FALSE(camera->MakeProjectionMatrix(&untouched, 0.001f, 1.0f, 1.0f, 100.0f));
    EXPECT_EQ(untouched._11, 5.0f);
}

TEST_F(CameraTest, PlanesAreNormalisedAndBoundTheView) {
    // Unit normals make the plane equation give a true distance, which can be compared with a
    // sphere's radius.
    for (const QVPlane& p : camera->frustum.planes) {
        EXPECT_NEAR(p.a * p.a + p.b * p.b + p.c * p.c, 1.0f, 1e-5f);
    }
    const auto sphere = [](float x, float z) {
        QVBoundingSphere s;
        s.centre = D3DXVECTOR4(x, 0, z, 1);
        s.radius = 1.0f;
        return s;
    };
    EXPECT_EQ(camera->frustum.ContainsBoundingSphere(sphere(0, 0)), QV_INSIDE);
    // This sphere is behind the camera, which stands at z -100.
    EXPECT_EQ(camera->frustum.ContainsBoundingSphere(sphere(0, -200)), QV_OUTSIDE);
    // The horizontal field of view is 60 degrees: at depth 100, x = 57.7.
    EXPECT_EQ(camera->frustum.ContainsBoundingSphere(sphere(70, 0)), QV_OUTSIDE);
    EXPECT_EQ(camera->frustum.ContainsBoundingSphere(sphere(50, 0)), QV_INSIDE);
}

TEST_F(CameraTest, RollTurnsOnlyARotationCamerasView) {
    const D3DXVECTOR3 point(1, 0, -10);
    camera->SetMode(QV_CAMERA_ROTATION);
    camera->SetPosition(D3DXVECTOR3(0, 0, 0));
    camera->SetActive();
    const D3DXVECTOR3 upright = InView(point);
    camera->roll = 90.0f;
    camera->SetActive();
    const D3DXVECTOR3 turned = InView(point);
    // A roll of 90 degrees takes (x, y) in the view to (-y, x).
    EXPECT_NEAR(turned.x, -upright.y, 1e-5f);
    EXPECT_NEAR(turned.y, upright.x, 1e-5f);

    camera->SetMode(QV_CAMERA_TARGET);
    camera->SetActive();
    // Taken as a copy while roll is still 90; the same matrix with roll 0 shows that a target
    // camera ignores it.
    const D3DXMATRIX rolled = QV.worldMatrix[kViewMatrix];
    camera->roll = 0.0f;
    camera->SetActive();
    EXPECT_EQ(QV.worldMatrix[kViewMatrix], rolled);
}

TEST_F(CameraTest, DollyMovesTheTargetOnlyOfALookAtCamera) {
    camera->Dolly(10.0f);
    EXPECT_EQ(camera->position, D3DXVECTOR3(0, 0, -90));
    EXPECT_EQ(camera->target, D3DXVECTOR3(0, 0, 10));
    camera->SetMode(QV_CAMERA_ROTATION);
    // A rotation camera looks down -z by default, so the half turn makes Dolly go towards +z, from
    // -90 to -80.
    camera->SetRotation(D3DXVECTOR3(0, 180, 0));
    camera->SetActive();
    const D3DXVECTOR3 before = camera->target;
    camera->Dolly(10.0f);
    EXPECT_NEAR(camera->position.z, -80.0f, 1e-4f);
    EXPECT_EQ(camera->target, before);
}

TEST_F(CameraTest, AnimationWrapsOnlyALoopingCamera) {
    QVCameraKeyframe* first = camera->keyframes.AddKey();
    QVCameraKeyframe* last = camera->keyframes.AddKey();
    last->frame = 100;
    last->flags = QV_KEY_LINEAR;
    last->position = D3DXVECTOR3(100, 0, 0);
    last->firstValue = 1.0f;
    last->secondValue = 30.0f;
    // Both keys hold the same field of view, so it stays 1 at whatever frame is played.
    first->firstValue = 1.0f;
    // Without looping, frame 250 holds the last key at 100; with it, 250 wraps to frame 50,
    // halfway along.
    camera->Animate(250);
    EXPECT_FLOAT_EQ(camera->position.x, 100.0f);
    EXPECT_FLOAT_EQ(camera->roll, 30.0f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 1.0f);
    camera->loop = 1;
    camera->Animate(250);
    EXPECT_FLOAT_EQ(camera->position.x, 50.0f);
    EXPECT_EQ(QV.activeCamera, camera);
}

TEST_F(CameraTest, DeletingTheActiveCameraLeavesNoneActive) {
    // The hub must drop its pointer when the camera goes, or it would refer to a deleted object.
    QV.DeleteResource(camera);
    EXPECT_EQ(QV.activeCamera, nullptr);
}

} // namespace
} // namespace scenetest
