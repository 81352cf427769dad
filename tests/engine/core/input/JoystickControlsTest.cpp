/*
 * Checks which control flags joysticks get and how their axes are scaled, using virtual SDL
 * joysticks. The virtual sticks must exist before InitializeDevices, which looks for devices once
 * and fills the list that Joysticks filters.
 */
#include "engine/core/input/QVInput.h"
#include "tests/support/ScriptedInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace Quorvane {
namespace {

using scripted::VirtualJoystick;

// The pointers belong to the input object and end with FreeDevices, so the list has to be fetched
// again after each new initialization.
std::vector<QVInputDevice*> Joysticks(const QVInput& input) {
    std::vector<QVInputDevice*> found;
    for (const auto& device : input.devices)
        if (device->kind == INPUT_DEVICE_JOYSTICK)
            found.push_back(device.get());
    return found;
}

// Slider and point-of-view numbering runs over the whole program, so the
// whole story is one test.
TEST(JoystickControlsTest, SlidersAreNumberedOnceForTheWholeProgram) {
    VirtualJoystick pad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 7); // six axes and a slider
    VirtualJoystick wheel(SDL_JOYSTICK_TYPE_WHEEL, 7);
    QVInput input;
    input.InitializeDevices();
    std::vector<QVInputDevice*> sticks = Joysticks(input);
    ASSERT_EQ(sticks.size(), 2u);
    // 0x3F stands for the six axes. The first slider found takes flag 0x40 and the second, on the
    // other stick, 0x80.
    EXPECT_EQ(sticks[0]->controls, 0x3Fu | 0x40u);
    EXPECT_EQ(sticks[1]->controls, 0x3Fu | 0x80u);
    // The low byte of a DirectInput device type holds the main type.
    EXPECT_EQ(sticks[1]->deviceType & 0xFF, DI8DEVTYPE_DRIVING);
    EXPECT_EQ(sticks[0]->forceFeedbackAxes, 0);

    // Freeing the devices does not set the slider count back, which the second round shows.
    input.FreeDevices();
    input.InitializeDevices();
    sticks = Joysticks(input);
    ASSERT_EQ(sticks.size(), 2u);
    EXPECT_EQ(sticks[0]->controls, 0x3Fu); // a third slider sets no flag
    input.FreeDevices();
}

TEST(JoystickControlsTest, AxesReadInTheirThousandRangeWithADeadZone) {
    VirtualJoystick stick(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2);
    QVInput input;
    input.InitializeDevices();
    std::vector<QVInputDevice*> sticks = Joysticks(input);
    ASSERT_EQ(sticks.size(), 1u);
    SDL_JoystickSetVirtualAxis(stick.handle(), 0, -32768);
    // 3000 of 32767 is about 9 percent, inside the dead zone, so the axis reads 0, while the full
    // -32768 reads -1000.
    SDL_JoystickSetVirtualAxis(stick.handle(), 1, 3000); // under 10 percent
    input.ReadDevices();
    // The device keeps its state as raw bytes, laid out for a joystick as DIJOYSTATE2.
    const auto* state = reinterpret_cast<const DIJOYSTATE2*>(sticks[0]->state.data());
    EXPECT_EQ(state->lX, -1000);
    EXPECT_EQ(state->lY, 0);
    input.FreeDevices();
}

} // namespace
} // namespace Quorvane
