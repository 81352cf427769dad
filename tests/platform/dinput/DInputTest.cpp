/*
 * Drives the DirectInput 8 layer with scripted SDL input and checks the results that a game would
 * see from its keyboard and mouse. The fixture creates the input object, and most tests open a
 * device with OpenDevice, acquire it, inject events and then read immediate state or buffered
 * data. The order matters: a data format must be set before Acquire succeeds, and state can be
 * read only while the device is acquired. Each test releases its own devices, while the fixture
 * releases the input object and empties SDL's event queue.
 */
#include "platform/dinput/DInput.h"
#include "tests/support/ScriptedInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

struct Release {
    void operator()(IUnknown* object) const { object->Release(); }
};

// The caller owns the returned reference. A failure is recorded without stopping, since a function
// that returns a value cannot use the ASSERT macros.
IDirectInput8A* CreateInput() {
    void* out = nullptr;
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr),
              DI_OK);
    return static_cast<IDirectInput8A*>(out);
}

// Returns a device that is configured but not yet acquired, so that tests can check what happens
// before Acquire. The caller must release it. The foreground level is what makes the focus test
// below lose its input.
IDirectInputDevice8A* OpenDevice(IDirectInput8A* input, const GUID& guid,
                                 const DIDATAFORMAT* format) {
    IDirectInputDevice8A* device = nullptr;
    EXPECT_EQ(input->CreateDevice(guid, &device, nullptr), DI_OK);
    EXPECT_EQ(device->SetDataFormat(format), DI_OK);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    return device;
}

class DInputTest : public testing::Test {
protected:
    void SetUp() override { input = CreateInput(); }
    void TearDown() override {
        input->Release();
        // SDL's queue is global, so events that a test left unread would otherwise reach the next
        // one.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    IDirectInput8A* input = nullptr;
};

BOOL Collect(const DIDEVICEINSTANCEA* instance, void* context) {
    // The record is copied because the pointer is only lent for the call. Carrying on after each
    // device lets the size checks prove that there is exactly one.
    static_cast<std::vector<DIDEVICEINSTANCEA>*>(context)->push_back(*instance);
    return DIENUM_CONTINUE;
}

TEST_F(DInputTest, ListsTheSystemKeyboardAndMouseWithoutAnyHardware) {
    std::vector<DIDEVICEINSTANCEA> keyboards, pointers;
    ASSERT_EQ(input->EnumDevices(DI8DEVCLASS_KEYBOARD, Collect, &keyboards, DIEDFL_ATTACHEDONLY),
              DI_OK);
    ASSERT_EQ(input->EnumDevices(DI8DEVCLASS_POINTER, Collect, &pointers, DIEDFL_ATTACHEDONLY),
              DI_OK);
    ASSERT_EQ(keyboards.size(), 1u);
    ASSERT_EQ(pointers.size(), 1u);
    EXPECT_TRUE(keyboards[0].guidInstance == GUID_SysKeyboard);
    // The low byte of dwDevType holds the main type; the higher bits carry a subtype that is of no
    // interest here.
    EXPECT_EQ(keyboards[0].dwDevType & 0xFF, DI8DEVTYPE_KEYBOARD);
    EXPECT_EQ(pointers[0].dwDevType & 0xFF, DI8DEVTYPE_MOUSE);
}

TEST_F(DInputTest, RefusesWrongVersionsFormatsAndCooperativeLevels) {
    void* out = nullptr;
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &out, nullptr),
              DIERR_INVALIDPARAM);
    IDirectInputDevice8A* keyboard = nullptr;
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    // A mouse format does not fit a keyboard, and the refused call leaves the device without any
    // format, which is why Acquire then fails.
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIMouse2), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM); // no format yet
    // Exclusive and non-exclusive contradict each other; exactly one must be given.
    EXPECT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE),
              DIERR_INVALIDPARAM);
    keyboard->Release();
}

TEST_F(DInputTest, KeyboardStateFollowsScriptedKeysWhileAcquired) {
    IDirectInputDevice8A* keyboard = OpenDevice(input, GUID_SysKeyboard, &c_dfDIKeyboard);
    BYTE keys[256];
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    scripted::Key(SDL_SCANCODE_W, true);
    scripted::Key(SDL_SCANCODE_KP_ENTER, true);
    // Enter is pressed and released between two reads. Immediate state gives only the position at
    // the time of the read, so the key shows as up and the short press is not remembered.
    scripted::Key(SDL_SCANCODE_KP_ENTER, false);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[DIK_W], 0x80);
    EXPECT_EQ(keys[DIK_NUMPADENTER], 0);
    EXPECT_EQ(keys[DIK_S], 0);
    // The size must match the data format's 256 bytes; a smaller buffer is refused, not partly
    // filled.
    EXPECT_EQ(keyboard->GetDeviceState(16, keys), DIERR_INVALIDPARAM);
    keyboard->Release();
}

TEST_F(DInputTest, BufferedKeyEventsKeepOrderPeekAndOverflow) {
    IDirectInputDevice8A* keyboard = OpenDevice(input, GUID_SysKeyboard, &c_dfDIKeyboard);
    // Makes room for three events. The buffer size is set before Acquire, as DirectInput does not
    // allow it to change on an acquired device.
    DIPROPDWORD size{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 3};
    ASSERT_EQ(keyboard->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    scripted::Key(SDL_SCANCODE_F12, true);
    scripted::Key(SDL_SCANCODE_F12, false);
    scripted::Key(SDL_SCANCODE_ESCAPE, true);
    scripted::Key(SDL_SCANCODE_ESCAPE, false); // the fourth does not fit

    DIDEVICEOBJECTDATA data[8];
    // On input the count is the room in the array, on output the number of events delivered.
    // Peeking at one event reports the overflow but removes nothing, so the next read still finds
    // all three.
    DWORD count = 1;
    ASSERT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, DIGDD_PEEK),
              DI_BUFFEROVERFLOW);
    ASSERT_EQ(count, 1u);
    count = 8;
    // The overflow was already reported by the peek, so this read returns plain DI_OK. The three
    // oldest events are kept and the release of Escape is the one that was dropped.
    ASSERT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0), DI_OK);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(data[0].dwOfs, DIK_F12);
    EXPECT_EQ(data[0].dwData, 0x80u);
    EXPECT_EQ(data[1].dwOfs, DIK_F12);
    EXPECT_EQ(data[1].dwData, 0u); // the release
    EXPECT_EQ(data[2].dwOfs, DIK_ESCAPE);
    // Sequence numbers rise with the order of the events.
    EXPECT_LT(data[0].dwSequence, data[1].dwSequence);
    count = 8;
    EXPECT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0), DI_OK);
    EXPECT_EQ(count, 0u);
    keyboard->Release();
}

TEST_F(DInputTest, MouseReportsMovementSinceTheLastReadWheelAndButtons) {
    IDirectInputDevice8A* mouse = OpenDevice(input, GUID_SysMouse, &c_dfDIMouse2);
    scripted::Motion(100, 100); // not acquired: not counted
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    scripted::Motion(50, -30);
    scripted::Motion(5, 0);
    scripted::Wheel(2);
    scripted::Button(SDL_BUTTON_RIGHT, true);
    DIMOUSESTATE2 state{};
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    // Relative movement adds up between reads: 50 + 5 = 55 across and -30 + 0 down. The 100, 100
    // sent before Acquire is left out.
    EXPECT_EQ(state.lX, 55);
    EXPECT_EQ(state.lY, -30);
    // Each wheel step counts as 120, so two steps give 240.
    EXPECT_EQ(state.lZ, 240);
    EXPECT_EQ(state.rgbButtons[0], 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    // Reading consumes the axis movement, so the second read gives zeros, while a held button
    // stays down until its release arrives.
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lZ, 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    mouse->Release();
}

TEST_F(DInputTest, LosingTheFocusLosesForegroundInputOnceUntilReacquired) {
    IDirectInputDevice8A* mouse = OpenDevice(input, GUID_SysMouse, &c_dfDIMouse2);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    scripted::FocusLost();
    DIMOUSESTATE2 state{};
    // The loss is reported once as DIERR_INPUTLOST and leaves the device unacquired, so later
    // reads fail with DIERR_NOTACQUIRED until Acquire is called again.
    EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), DIERR_INPUTLOST);
    EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), DIERR_NOTACQUIRED);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    mouse->Release();
}

TEST_F(DInputTest, DevicesWithoutAnActuatorReportNoForceFeedback) {
    IDirectInputDevice8A* mouse = OpenDevice(input, GUID_SysMouse, &c_dfDIMouse2);
    DIDEVCAPS caps{};
    // DirectInput uses dwSize to tell which version of the structure the caller passes, so it must
    // be set first.
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(mouse->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwFlags & DIDC_FORCEFEEDBACK, 0u);
    // Starts from a nonzero value so that the check below proves the call clears it even when it
    // fails.
    DWORD state = 7;
    EXPECT_EQ(mouse->GetForceFeedbackState(&state), DIERR_UNSUPPORTED);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(mouse->SendForceFeedbackCommand(DISFFC_STOPALL), DIERR_UNSUPPORTED);
    IDirectInputEffect* effect = nullptr;
    EXPECT_EQ(mouse->CreateEffect(GUID_ConstantForce, nullptr, &effect, nullptr),
              DIERR_UNSUPPORTED);
    EXPECT_EQ(effect, nullptr);
    mouse->Release();
}

} // namespace
