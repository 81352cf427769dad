/*
 * Drives the keyboard and mouse through scripted SDL events and checks the state that ReadDevices
 * leaves behind. InitializeDevices creates the devices, AcquireDevices takes or releases them
 * according to HostLink, and each ReadDevices call applies the events queued since the last one.
 * Events and HostLink are shared by the whole program, so the fixture sets the link before each
 * test and empties the queue after it.
 */
#include "engine/core/input/QVHostLink.h"
#include "engine/core/input/QVInput.h"
#include "tests/support/ScriptedInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace Quorvane {
namespace {

using scripted::Button;
using scripted::FocusLost;
using scripted::Key;
using scripted::Wheel;

void Move(int dx, int dy) {
    scripted::Motion(dx, dy);
}

class InputDevicesTest : public testing::Test {
protected:
    void SetUp() override {
        HostLink().appActive = 1;
        HostLink().windowed = 1;
    }
    void TearDown() override {
        input.FreeDevices();
        // Events left unread would otherwise be applied by the next test's first read.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    QVInput input;
};

// Before InitializeDevices there are no devices, and each of these calls must cope with that: the
// queries answer 0, null or false.
TEST_F(InputDevicesTest, AnEmptyModuleDoesNothing) {
    input.AcquireDevices();
    input.ReadDevices();
    input.FreeDevices();
    EXPECT_EQ(input.GetNumDevices(), 0);
    EXPECT_EQ(input.FindFirstDevice(INPUT_DEVICE_MOUSE), nullptr);
    EXPECT_FALSE(input.IsKeyPressed(DIK_W));
    EXPECT_EQ(input.GetLightGunButton(), 0);
}

TEST_F(InputDevicesTest, FindsTheKeyboardAndMouseWithoutHardware) {
    input.InitializeDevices();
    QVInputDevice* keyboard = input.FindFirstDevice(INPUT_DEVICE_KEYBOARD);
    QVInputDevice* mouse = input.FindFirstDevice(INPUT_DEVICE_MOUSE);
    ASSERT_NE(keyboard, nullptr);
    ASSERT_NE(mouse, nullptr);
    // The module's pointer leads straight into the device's buffer, so it is valid only as long as
    // that device lives.
    EXPECT_EQ(input.keyboardState, keyboard->state.data());
    EXPECT_EQ(input.mouseState->x, 320);
    EXPECT_EQ(input.mouseState->y, 240);
    EXPECT_EQ(mouse->mouseMaxX, 640);
    EXPECT_EQ(mouse->controls & 0x7u, 0x7u); // x, y and the wheel
    EXPECT_EQ(keyboard->hasForceFeedback, 0);
}

// Q goes down and up within one batch; the read keeps only the final state, so the short press is
// not seen.
TEST_F(InputDevicesTest, KeysFollowScriptedEvents) {
    input.InitializeDevices();
    Key(SDL_SCANCODE_W, true);
    Key(SDL_SCANCODE_Q, true);
    Key(SDL_SCANCODE_Q, false);
    input.ReadDevices();
    EXPECT_TRUE(input.IsKeyPressed(DIK_W));
    EXPECT_FALSE(input.IsKeyPressed(DIK_Q));
}

// The position adds up from 320, 240: first 370, 210, then 770, -190, which is held at 640, 0. A
// wheel step counts 120, so 3 steps up and 1 down leave 360 - 120 = 240.
TEST_F(InputDevicesTest, MouseAccumulatesWithinItsBoundsAndTheWheelWithout) {
    input.InitializeDevices();
    Move(50, -30);
    input.ReadDevices();
    EXPECT_EQ(input.mouseState->x, 370);
    EXPECT_EQ(input.mouseState->y, 210);
    Move(400, -400);
    Wheel(3);
    input.ReadDevices();
    EXPECT_EQ(input.mouseState->x, 640);
    EXPECT_EQ(input.mouseState->y, 0);
    Wheel(-1);
    input.ReadDevices();
    EXPECT_EQ(input.mouseState->z, 240);

    Button(SDL_BUTTON_LEFT, true);
    Button(SDL_BUTTON_RIGHT, true);
    input.ReadDevices();
    // With the left and right buttons both held the answer is 3.
    EXPECT_EQ(input.GetLightGunButton(), 3);
    D3DXVECTOR3 position;
    input.FindFirstDevice(INPUT_DEVICE_MOUSE)->GetMousePosition(&position);
    EXPECT_EQ(position, D3DXVECTOR3(640.0f, 0.0f, 240.0f));
    Button(SDL_BUTTON_LEFT, false);
    Button(SDL_BUTTON_RIGHT, false);
}

// The movement made while the application is inactive is dropped, not saved up: the final 330 is
// 320 plus the second movement only. After the focus is lost one read goes into acquiring the
// devices again, and movement counts from then on.
TEST_F(InputDevicesTest, InactiveApplicationReadsNothingAndLostInputIsReacquired) {
    input.InitializeDevices();
    HostLink().appActive = 0;
    input.AcquireDevices();
    Move(10, 10);
    input.ReadDevices();
    EXPECT_EQ(input.mouseState->x, 320); // released devices read nothing

    HostLink().appActive = 1;
    input.AcquireDevices();
    FocusLost();
    input.ReadDevices(); // lost: acquired again on the way
    Move(10, 10);
    input.ReadDevices();
    EXPECT_EQ(input.mouseState->x, 330);
}

} // namespace
} // namespace Quorvane
