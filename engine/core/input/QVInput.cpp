/*
 * Finds the attached input devices, keeps them in one list and answers key, button and cursor
 * queries. InitializeDevices enumerates by class, and the callback creates, classifies and sets up
 * each device before the next one is offered. The key and mouse queries read through pointers into
 * the state buffers of the first keyboard and mouse, so those pointers are reset whenever the list
 * is cleared. ReadDevices refreshes the buffers; until it runs, queries return the previous
 * values.
 */
#include "engine/core/input/QVInput.h"

#include "engine/core/QVEngine.h"
#include "engine/core/input/QVHostLink.h"
#include "platform/win32/Cursor.h"

namespace Quorvane {
namespace {

// Tests bits of the low type byte, and the order matters: 0x17 contains the bits of 0x13, so
// joysticks come first, and 0x13 contains those of 0x12, so keyboards come before mice. What
// matches none, such as 0x18, counts as a joystick.
InputDeviceKind KindOf(DWORD deviceType) {
    const DWORD low = deviceType & 0xFF;
    if ((low & 0x14) == 0x14)
        return INPUT_DEVICE_JOYSTICK;
    if ((low & 0x13) == 0x13)
        return INPUT_DEVICE_KEYBOARD;
    if ((low & 0x12) == 0x12)
        return INPUT_DEVICE_MOUSE;
    return INPUT_DEVICE_JOYSTICK;
}

} // namespace

QVInput::~QVInput() {
    FreeDevices();
}

// Picks by enumeration order. The list keeps ownership, so the result dies when the devices are
// cleared.
QVInputDevice* QVInput::FindFirstDevice(InputDeviceKind kind) const {
    for (const auto& device : devices)
        if (device->active && device->kind == kind)
            return device.get();
    return nullptr;
}

BOOL QVInput::EnumDeviceCallback(const DIDEVICEINSTANCEA* instance, void* context) {
    auto* self = static_cast<QVInput*>(context);
    if (!self->directInput) {
        QV.FatalError("DirectInput is NULL", "EnumerateDevice");
        return DIENUM_STOP;
    }
    IDirectInputDevice8* created = nullptr;
    // A device that cannot be created is skipped and enumeration goes on.
    if (FAILED(self->directInput->CreateDevice(instance->guidInstance, &created, nullptr)))
        return DIENUM_CONTINUE;
    auto device = std::make_unique<QVInputDevice>();
    device->device = created;
    device->deviceType = instance->dwDevType;
    device->active = 1;
    device->name = instance->tszInstanceName;
    // DirectInput requires the structure's size to be filled in before the call.
    device->capabilities.dwSize = sizeof(DIDEVCAPS);
    if (SUCCEEDED(created->GetCapabilities(&device->capabilities)))
        device->hasForceFeedback = (device->capabilities.dwFlags & DIDC_FORCEFEEDBACK) ? 1 : 0;
    device->kind = KindOf(instance->dwDevType);
    // Needs the kind set above, which decides the buffer's size and layout.
    device->AllocateState();
    // Taken before the move empties the unique_ptr; the object itself does not move, so the
    // pointer stays good.
    QVInputDevice* added = device.get();
    self->devices.push_back(std::move(device));
    if (added->kind == INPUT_DEVICE_KEYBOARD)
        added->InitializeKeyboardDevice();
    else if (added->kind == INPUT_DEVICE_MOUSE)
        added->InitializeMouseDevice();
    else
        added->InitializeJoystickDevice();
    return DIENUM_CONTINUE;
}

void QVInput::EnumerateKeyboard() {
    directInput->EnumDevices(DI8DEVCLASS_KEYBOARD, EnumDeviceCallback, this, DIEDFL_ATTACHEDONLY);
}

void QVInput::EnumerateMouse() {
    directInput->EnumDevices(DI8DEVCLASS_POINTER, EnumDeviceCallback, this, DIEDFL_ATTACHEDONLY);
}

void QVInput::EnumerateJoysticks() {
    directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumDeviceCallback, this, DIEDFL_ATTACHEDONLY);
}

void QVInput::InitializeDevices() {
    // A repeated call rebuilds the device list but reuses an existing DirectInput interface.
    devices.clear();
    keyboardState = nullptr;
    mouseState = nullptr;
    if (!directInput) {
        void* created = nullptr;
        if (FAILED(DirectInput8Create(HostLink().hInstance, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                      &created, nullptr)))
            return;
        directInput = static_cast<IDirectInput8*>(created);
    }
    EnumerateKeyboard();
    EnumerateMouse();
    EnumerateJoysticks();
    if (devices.empty()) {
        QV.FatalError("No Input Devices Found", "InitializeDevices");
        return;
    }
    // These pointers are taken after enumeration and stay valid only while the device lives and
    // its buffer is not reallocated.
    if (QVInputDevice* keyboard = FindFirstDevice(INPUT_DEVICE_KEYBOARD))
        keyboardState = keyboard->state.data();
    if (QVInputDevice* mouse = FindFirstDevice(INPUT_DEVICE_MOUSE))
        mouseState = mouse->Mouse();
}

void QVInput::FreeDevices() {
    // Devices go first, so that each is unacquired and released before the DirectInput interface
    // that made it. A second call finds nothing left to release.
    devices.clear();
    keyboardState = nullptr;
    mouseState = nullptr;
    if (directInput) {
        directInput->Release();
        directInput = nullptr;
    }
}

// Follows the host's active switch as it stands now, so it has to be called again after that
// switch changes.
void QVInput::AcquireDevices() {
    for (const auto& device : devices) {
        if (!device->active || !device->device)
            continue;
        if (HostLink().appActive)
            device->device->Acquire();
        else
            device->device->Unacquire();
    }
}

void QVInput::ReadDevices() {
    for (const auto& device : devices)
        device->Read();
}

bool QVInput::IsKeyPressed(uint8_t scanCode) const {
    return keyboardState && keyboardState[scanCode] != 0;
}

int32_t QVInput::GetLightGunButton() const {
    if (!mouseState)
        return 0;
    // Button 0 adds 1 and button 1 adds 2, so both held together give 3.
    return (mouseState->buttons[0] != 0 ? 1 : 0) + 2 * (mouseState->buttons[1] != 0 ? 1 : 0);
}

void QVInput::GetLightGunPosition(int32_t* x, int32_t* y) const {
    // Preset to zero so that a failed cursor query yields 0, 0.
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    *x = cursor.x;
    *y = cursor.y;
}

} // namespace Quorvane
