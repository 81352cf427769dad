#include "engine/core/input/QVInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace Quorvane {
namespace {

int Attach(SDL_JoystickType type, int axes) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = 2;
    return SDL_JoystickAttachVirtualEx(&desc);
}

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
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    const int pad = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 7); // six axes and a slider
    const int wheel = Attach(SDL_JOYSTICK_TYPE_WHEEL, 7);
    QVInput input;
    input.InitializeDevices();
    std::vector<QVInputDevice*> sticks = Joysticks(input);
    ASSERT_EQ(sticks.size(), 2u);
    EXPECT_EQ(sticks[0]->controls, 0x3Fu | 0x40u);
    EXPECT_EQ(sticks[1]->controls, 0x3Fu | 0x80u);
    EXPECT_EQ(sticks[1]->deviceType & 0xFF, DI8DEVTYPE_DRIVING);
    EXPECT_EQ(sticks[0]->forceFeedbackAxes, 0);

    input.FreeDevices();
    input.InitializeDevices();
    sticks = Joysticks(input);
    ASSERT_EQ(sticks.size(), 2u);
    EXPECT_EQ(sticks[0]->controls, 0x3Fu); // a third slider sets no flag
    input.FreeDevices();
    SDL_JoystickDetachVirtual(wheel);
    SDL_JoystickDetachVirtual(pad);
}

TEST(JoystickControlsTest, AxesReadInTheirThousandRangeWithADeadZone) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    const int index = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2);
    SDL_Joystick* handle = SDL_JoystickOpen(index);
    QVInput input;
    input.InitializeDevices();
    std::vector<QVInputDevice*> sticks = Joysticks(input);
    ASSERT_EQ(sticks.size(), 1u);
    SDL_JoystickSetVirtualAxis(handle, 0, -32768);
    SDL_JoystickSetVirtualAxis(handle, 1, 3000); // under 10 percent
    input.ReadDevices();
    const auto* state = reinterpret_cast<const DIJOYSTATE2*>(sticks[0]->state.data());
    EXPECT_EQ(state->lX, -1000);
    EXPECT_EQ(state->lY, 0);
    input.FreeDevices();
    SDL_JoystickClose(handle);
    SDL_JoystickDetachVirtual(index);
}

} // namespace
} // namespace Quorvane
