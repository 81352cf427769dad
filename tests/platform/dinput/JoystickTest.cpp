/*
 * Drives virtual SDL joysticks through the DirectInput 8 interfaces and checks what a caller reads
 * back. The fixture creates the input object before a test and releases it afterwards, while the
 * two callbacks gather enumerated devices and objects in vectors passed through the context
 * pointer. A test sets up its virtual sticks first, enumerates them, and may then create,
 * configure, acquire and poll a device.
 */
#include "platform/dinput/DInput.h"
#include "tests/support/ScriptedInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using scripted::VirtualJoystick;

BOOL CollectJoysticks(const DIDEVICEINSTANCEA* instance, void* context) {
    // Copies the entry, so the vector does not depend on the pointer once the callback has
    // returned.
    static_cast<std::vector<DIDEVICEINSTANCEA>*>(context)->push_back(*instance);
    return DIENUM_CONTINUE;
}

BOOL CollectObjects(const DIDEVICEOBJECTINSTANCEA* object, void* context) {
    static_cast<std::vector<DIDEVICEOBJECTINSTANCEA>*>(context)->push_back(*object);
    return DIENUM_CONTINUE;
}

class JoystickTest : public testing::Test {
protected:
    void SetUp() override {
        void* out = nullptr;
        ASSERT_EQ(
            DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr),
            DI_OK);
        input = static_cast<IDirectInput8A*>(out);
    }
    void TearDown() override { input->Release(); }
    std::vector<DIDEVICEINSTANCEA> Joysticks() {
        std::vector<DIDEVICEINSTANCEA> found;
        input->EnumDevices(DI8DEVCLASS_GAMECTRL, CollectJoysticks, &found, DIEDFL_ATTACHEDONLY);
        return found;
    }
    IDirectInput8A* input = nullptr;
};

TEST_F(JoystickTest, ControllerKindsMapToDeviceTypes) {
    VirtualJoystick pad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 0);
    VirtualJoystick wheel(SDL_JOYSTICK_TYPE_WHEEL, 2, 0);
    const std::vector<DIDEVICEINSTANCEA> found = Joysticks();
    ASSERT_EQ(found.size(), 2u);
    // Order matters here: the pad was set up first, so it has to be enumerated first.
    EXPECT_EQ(found[0].dwDevType, DI8DEVTYPE_GAMEPAD);
    EXPECT_EQ(found[1].dwDevType, DI8DEVTYPE_DRIVING);
}

TEST_F(JoystickTest, AxesSlidersAndHatsReadThroughRangeAndDeadZone) {
    VirtualJoystick stick(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 7, 1);
    const std::vector<DIDEVICEINSTANCEA> found = Joysticks();
    ASSERT_EQ(found.size(), 1u);
    IDirectInputDevice8A* device = nullptr;
    ASSERT_EQ(input->CreateDevice(found[0].guidInstance, &device, nullptr), DI_OK);
    ASSERT_EQ(device->SetDataFormat(&c_dfDIJoystick2), DI_OK);

    std::vector<DIDEVICEOBJECTINSTANCEA> axes;
    device->EnumObjects(CollectObjects, &axes, DIDFT_AXIS);
    ASSERT_EQ(axes.size(), 7u);
    // The axes are numbered 0 to 6, and the last must be reported as a slider. Its value is read
    // from rglSlider[0] below.
    EXPECT_TRUE(axes[6].guidType == GUID_Slider);

    // DIPH_DEVICE with object 0 addresses the whole device, so one call covers its axes.
    // Properties are set before Acquire because DirectInput refuses a range change on an acquired
    // device.
    DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, -1000, 1000};
    ASSERT_EQ(device->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    // Dead zones are counted in ten-thousandths, so 1000 means 10 percent. Axis 1 is later set to
    // 2000 of 32767, about 6 percent, and must read as the centre.
    DIPROPDWORD dead{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 1000};
    ASSERT_EQ(device->SetProperty(DIPROP_DEADZONE, &dead.diph), DI_OK);
    ASSERT_EQ(device->Acquire(), DI_OK);

    SDL_JoystickSetVirtualAxis(stick.handle(), 0, 32767);
    SDL_JoystickSetVirtualAxis(stick.handle(), 1, 2000); // inside the dead zone
    SDL_JoystickSetVirtualAxis(stick.handle(), 6, -32768);
    SDL_JoystickSetVirtualHat(stick.handle(), 0, SDL_HAT_LEFT);
    SDL_JoystickSetVirtualButton(stick.handle(), 2, SDL_PRESSED);
    ASSERT_TRUE(SUCCEEDED(device->Poll()));
    DIJOYSTATE2 state{};
    ASSERT_EQ(device->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 1000);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.rglSlider[0], -1000);
    // POV angles are hundredths of a degree clockwise from up, so left is 270 * 100 = 27000. With
    // a single hat, the second POV reads as centred, which is all ones.
    EXPECT_EQ(state.rgdwPOV[0], 27000u);
    EXPECT_EQ(state.rgdwPOV[1], 0xFFFFFFFFu);
    EXPECT_EQ(state.rgbButtons[2], 0x80);

    DWORD ff = 0;
    EXPECT_EQ(device->GetForceFeedbackState(&ff), DIERR_UNSUPPORTED); // no haptic device
    device->Release();
}

} // namespace
