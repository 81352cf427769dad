/*
 * Checks how held keys and mouse offsets turn into speeds, turn rates and rotations, one ReadInput
 * call at a time. The fixture lends the input object its own key table, mouse record and camera,
 * so the tests read no real device. A test picks the input model first, then holds keys or presets
 * rates, calls ReadInput and compares the result. Each call is one fixed step, so the expected
 * figures follow from counting calls.
 */
#include "engine/core/QVEngine.h"
#include "engine/core/input/QVInput.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace Quorvane {
namespace {

class CameraMotionTest : public testing::Test {
protected:
    // Both state pointers borrow members of this fixture; after InitializeDevices the keyboard
    // pointer would instead lead into a device's own state.
    void SetUp() override {
        input.keyboardState = keys.data();
        input.mouseState = &mouse;
        input.SetInputCamera(&camera);
    }
    void TearDown() override {
        input.keyboardState = nullptr;
        input.mouseState = nullptr;
    }
    // DirectInput marks a key as down with the high bit of its byte, hence 0x80.
    void Hold(uint8_t key, bool down = true) { keys[key] = down ? 0x80 : 0; }

    std::array<uint8_t, 256> keys{};
    // Starts at 160, 100, the point from which walking measures the mouse and to which it puts it
    // back.
    MouseRecord mouse{160, 100, 0, {}};
    QVCamera camera;
    QVInput input;
};

// Each read with W held adds 125 up to a cap: the seventh gives 875, the eighth 900 instead of
// 1000. After the release each read takes off 10, so 1 + 89 reads bring 900 to exactly 0, and one
// more must not go below it.
TEST_F(CameraMotionTest, WalkingSpeedRisesToItsMaximumAndDecaysToZero) {
    input.SetInputModel(QV_INPUT_WALKING);
    Hold(DIK_W);
    std::vector<float> speeds;
    for (int i = 0; i < 9; ++i) {
        input.ReadInput();
        speeds.push_back(input.forwardSpeed);
    }
    EXPECT_EQ(speeds, (std::vector<float>{125, 250, 375, 500, 625, 750, 875, 900, 900}));
    Hold(DIK_W, false);
    input.ReadInput();
    EXPECT_EQ(input.forwardSpeed, 890.0f);
    for (int i = 0; i < 89; ++i)
        input.ReadInput();
    EXPECT_EQ(input.forwardSpeed, 0.0f);
    input.ReadInput();
    EXPECT_EQ(input.forwardSpeed, 0.0f);
}

// The mouse lies 100 to the right of its centre, giving a yaw rate of 20, and 50 above it, giving
// a pitch rate of 8. Pitch 85 + 8 would be 93 and is held at 89.
TEST_F(CameraMotionTest, WalkingWithTheMouseTurnsRecentresAndClampsThePitch) {
    input.SetInputModel(QV_INPUT_WALKING);
    input.SetInputDevice(1);
    mouse.x = 260;
    mouse.y = 50;
    camera.rotation.x = 85.0f;
    input.ReadInput();
    EXPECT_EQ(input.yawRate, 20.0f);
    EXPECT_EQ(input.pitchRate, 8.0f);
    EXPECT_EQ(mouse.x, 160);
    EXPECT_EQ(mouse.y, 100);
    EXPECT_EQ(camera.rotation.x, 89.0f);
    EXPECT_EQ(camera.rotation.y, 20.0f);
}

TEST_F(CameraMotionTest, YawWrapsIntoTheCircle) {
    input.SetInputModel(QV_INPUT_STEER);
    camera.rotation.y = 358.0f;
    input.yawRate = 5.7f;
    Hold(DIK_D);
    input.ReadInput(); // +0.3: rate 6
    EXPECT_FLOAT_EQ(camera.rotation.y, 4.0f);
    Hold(DIK_D, false);
    camera.rotation.y = 1.0f;
    input.yawRate = -2.5f;
    Hold(DIK_A);
    input.ReadInput(); // -0.3: rate -2.8
    EXPECT_FLOAT_EQ(camera.rotation.y, 358.2f);
}

// The rate goes from 3.4 to its cap of 4, so pitch runs 85, 89, 93. Passing 90 means the camera is
// upside down, and the roll offset becomes 180; 268 + 4 = 272 passes 270 and clears it. Unlike
// walking, flying does not clamp the pitch but wraps it, 362 to 2.
TEST_F(CameraMotionTest, FlyingOverTheTopTurnsTheRollOffset) {
    input.SetInputModel(QV_INPUT_FLYING);
    camera.rotation.x = 85.0f;
    input.pitchRate = 3.4f;
    Hold(DIK_Q); // each call adds 0.6 up to 4
    input.ReadInput();
    EXPECT_FLOAT_EQ(camera.rotation.x, 89.0f);
    EXPECT_EQ(input.rollOffset, 0.0f);
    input.ReadInput();
    EXPECT_FLOAT_EQ(camera.rotation.x, 93.0f);
    EXPECT_EQ(input.rollOffset, 180.0f);
    EXPECT_EQ(camera.roll, 180.0f);
    camera.rotation.x = 268.0f;
    input.ReadInput();
    EXPECT_EQ(input.rollOffset, 0.0f); // past 270 again
    camera.rotation.x = 358.0f;
    input.ReadInput();
    EXPECT_FLOAT_EQ(camera.rotation.x, 2.0f);
}

// Two reads with the button down reach 300, and the first read after its release takes off 60.
TEST_F(CameraMotionTest, SteeringWithTheRightButtonRunsLikeTheForwardKey) {
    input.SetInputModel(QV_INPUT_STEER);
    input.SetInputDevice(1);
    mouse.buttons[1] = 0x80;
    input.ReadInput();
    input.ReadInput();
    EXPECT_EQ(input.forwardSpeed, 300.0f);
    mouse.buttons[1] = 0;
    input.ReadInput();
    EXPECT_EQ(input.forwardSpeed, 240.0f);
}

// Three segments give the valid indices 0 to 2, so 3 is turned into -1. Index 0 turns the entity
// as a whole, while index 2 turns only that segment's transform and leaves the entity's rotation
// as it was.
TEST_F(CameraMotionTest, EntitySegmentsRotateOnlyAboveIndexZero) {
    auto* object = static_cast<QVObject*>(QV.CreateResource("three", QV_RESOURCE_OBJECT));
    for (const char* name : {"a", "b", "c"}) {
        object->AddSegment(name);
    }
    QVEntity* entity = QV.CreateEntity(object, "steered");
    ASSERT_NE(entity, nullptr);
    input.SetInputModel(QV_INPUT_WALKING);
    input.yawRate = 2.0f;
    input.SetInputEntity(entity, 3);
    EXPECT_EQ(input.segment, -1);
    input.SetInputEntity(entity, 0);
    EXPECT_EQ(input.segment, 0);
    input.ReadInput();
    EXPECT_EQ(entity->transform.rotation, D3DXVECTOR3(0.0f, 2.0f, 0.0f));
    input.SetInputEntity(entity, 2);
    input.ReadInput();
    EXPECT_EQ(entity->segmentTransforms[2].rotation, D3DXVECTOR3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(entity->transform.rotation, D3DXVECTOR3(0.0f, 2.0f, 0.0f));
    // The entity was made from the object, so it is deleted first.
    QV.DeleteResource(entity);
    QV.DeleteResource(object);
}

// With a model value of 7, ReadInput leaves the speed alone even though the forward key is held.
TEST_F(CameraMotionTest, AnUnknownModelChangesNothing) {
    input.SetInputModel(static_cast<QVInputModel>(7));
    input.forwardSpeed = 5.0f;
    Hold(DIK_W);
    input.ReadInput();
    EXPECT_EQ(input.forwardSpeed, 5.0f);
    EXPECT_EQ(input.moveAcceleration, 0.0f); // no parameters loaded for it
    EXPECT_EQ(input.keyForward, DIK_W);
}

// A null key table counts as no key held: the speed falls by the usual 10, from 15 to 5.
TEST_F(CameraMotionTest, WithoutAKeyboardEveryAxisDecelerates) {
    input.SetInputModel(QV_INPUT_WALKING);
    input.keyboardState = nullptr;
    input.forwardSpeed = 15.0f;
    input.ReadInput();
    EXPECT_EQ(input.forwardSpeed, 5.0f);
}

} // namespace
} // namespace Quorvane
