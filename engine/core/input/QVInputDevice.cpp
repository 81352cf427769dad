/*
 * Sets up one DirectInput device and keeps a local copy of its state. The kind must be set before
 * AllocateState sizes the buffer, and the matching Initialize method then sets data format,
 * cooperative level and control flags and acquires the device. Read polls into a temporary and
 * updates the buffer only on success, so a failed read leaves the last good state in place.
 * Keyboards and joysticks are copied as they are, whereas mouse movement is added to a running
 * position held within the bounds.
 */
#include "engine/core/input/QVInputDevice.h"

#include "engine/core/QVEngine.h"
#include "engine/core/input/QVHostLink.h"

#include <algorithm>
#include <cstring>

namespace Quorvane {
namespace {

// The slider and point-of-view counts run over every device ever enumerated.
int32_t gSliderCount = 0;
int32_t gPovCount = 0;

// A device that keeps answering "pending" is read at most this often per call.
constexpr int kMaxPendingReads = 16;

// Fixed axes have fixed bits, while sliders and points of view take the next free one. The first
// slider gets 0x40 and the second 0x80; a third gets 0 and leaves the count at 2. Unknown types
// also give 0.
uint32_t ControlFlag(const GUID& type) {
    const struct {
        const GUID* guid;
        uint32_t flag;
    } axes[] = {{&GUID_XAxis, 0x1},  {&GUID_YAxis, 0x2},   {&GUID_ZAxis, 0x4},
                {&GUID_RxAxis, 0x8}, {&GUID_RyAxis, 0x10}, {&GUID_RzAxis, 0x20}};
    for (const auto& axis : axes)
        if (type == *axis.guid)
            return axis.flag;
    if (type == GUID_Slider)
        return gSliderCount < 2 ? 0x40u << gSliderCount++ : 0;
    if (type == GUID_POV)
        return gPovCount < 4 ? 0x100u << gPovCount++ : 0;
    return 0;
}

// Object 0 with DIPH_DEVICE addresses the property to the whole device rather than to one control.
DIPROPDWORD DeviceDword(DWORD value) {
    return {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, value};
}

} // namespace

QVInputDevice::~QVInputDevice() {
    // Effects were made from this device, so they are released before it; left to the vector's own
    // destructor, they would go after it.
    effects.clear();
    if (device) {
        device->Unacquire();
        device->Release();
    }
}

void QVInputDevice::AllocateState() {
    switch (kind) {
    case INPUT_DEVICE_KEYBOARD:
        state.assign(256, 0);
        break;
    case INPUT_DEVICE_MOUSE:
        state.assign(sizeof(MouseRecord), 0);
        // Comes after the buffer is sized, because Mouse() returns null until then and the
        // position would be dropped. 320, 240 is the centre of the bounds set next.
        SetMousePosition(320, 240);
        SetMouseBounds(0, 0, 640, 480);
        break;
    case INPUT_DEVICE_JOYSTICK:
        state.assign(sizeof(DIJOYSTATE2), 0);
        break;
    }
}

BOOL QVInputDevice::EnumObjectCallback(const DIDEVICEOBJECTINSTANCEA* object, void* context) {
    auto* self = static_cast<QVInputDevice*>(context);
    // Mouse axes report relative movement, so they get no range; other axes are scaled to -1000 to
    // 1000, one control at a time by its id.
    if ((object->dwType & DIDFT_AXIS) && self->kind != INPUT_DEVICE_MOUSE) {
        DIPROPRANGE range{
            {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), object->dwType, DIPH_BYID}, -1000, 1000};
        // Stopping here leaves this control and the ones after it out of the control flags.
        if (FAILED(self->device->SetProperty(DIPROP_RANGE, &range.diph)))
            return DIENUM_STOP;
    }
    self->controls |= ControlFlag(object->guidType);
    return DIENUM_CONTINUE;
}

BOOL QVInputDevice::CountActuatorCallback(const DIDEVICEOBJECTINSTANCEA* object, void* context) {
    if (object->dwFlags & DIDOI_FFACTUATOR)
        ++static_cast<QVInputDevice*>(context)->forceFeedbackAxes;
    return DIENUM_CONTINUE;
}

void QVInputDevice::InitializeKeyboardDevice() {
    // The keyboard is exclusive only in full screen, so a windowed program shares it with others.
    const DWORD level = HostLink().windowed ? DISCL_NONEXCLUSIVE | DISCL_FOREGROUND
                                            : DISCL_EXCLUSIVE | DISCL_FOREGROUND;
    if (FAILED(device->SetDataFormat(&c_dfDIKeyboard)) ||
        FAILED(device->SetCooperativeLevel(QV.hWnd, level)) || FAILED(device->Acquire()))
        return;
    device->EnumObjects(EnumObjectCallback, this, DIDFT_ALL);
}

// Stays non-exclusive even in full screen, so Windows goes on moving its own cursor, which the
// light gun position is read from.
void QVInputDevice::InitializeMouseDevice() {
    if (FAILED(device->SetDataFormat(&c_dfDIMouse2)) ||
        FAILED(device->SetCooperativeLevel(QV.hWnd, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)) ||
        FAILED(device->Acquire()))
        return;
    device->EnumObjects(EnumObjectCallback, this, DIDFT_ALL);
}

// Acquires last, since DirectInput refuses changes to properties such as the axis range while a
// device is acquired. Exclusive access is what force feedback needs.
void QVInputDevice::InitializeJoystickDevice() {
    if (FAILED(device->SetDataFormat(&c_dfDIJoystick2)) ||
        FAILED(device->SetCooperativeLevel(QV.hWnd, DISCL_EXCLUSIVE | DISCL_FOREGROUND)) ||
        FAILED(device->EnumObjects(EnumObjectCallback, this, DIDFT_ALL)))
        return;
    // Reset because the callback only adds; otherwise a second initialisation would count the same
    // actuators again.
    forceFeedbackAxes = 0;
    if (FAILED(device->EnumObjects(CountActuatorCallback, this, DIDFT_AXIS)))
        return;
    DIPROPDWORD autoCenter = DeviceDword(DIPROPAUTOCENTER_OFF);
    device->SetProperty(DIPROP_AUTOCENTER, &autoCenter.diph);
    // The scale runs to 10000, so 1000 is a dead zone of 10 percent. Failure of this or the
    // auto-centre setting is ignored and the device is still acquired.
    DIPROPDWORD deadZone = DeviceDword(1000);
    device->SetProperty(DIPROP_DEADZONE, &deadZone.diph);
    device->Acquire();
}

HRESULT QVInputDevice::ReadState(IDirectInputDevice8* from, DWORD size, void* into) {
    // Starting as pending makes the loop run at least once; success or an error other than pending
    // ends it.
    HRESULT hr = E_PENDING;
    for (int i = 0; i < kMaxPendingReads && hr == E_PENDING; ++i) {
        from->Poll();
        hr = from->GetDeviceState(size, into);
        // Lost input gets one new acquisition and one more read per pass. If that read is pending,
        // the loop tries again.
        if (hr == DIERR_INPUTLOST) {
            from->Acquire();
            from->Poll();
            hr = from->GetDeviceState(size, into);
        }
    }
    return hr;
}

void QVInputDevice::ReadKeyboardDevice(IDirectInputDevice8* from, uint8_t* into) {
    uint8_t keys[256];
    if (SUCCEEDED(ReadState(from, sizeof(keys), keys)))
        std::memcpy(into, keys, sizeof(keys));
}

void QVInputDevice::ReadJoystickDevice(IDirectInputDevice8* from, DIJOYSTATE2* into) {
    DIJOYSTATE2 read{};
    if (SUCCEEDED(ReadState(from, sizeof(read), &read)))
        *into = read;
}

// The device reports movement since the last read, so each value is added to the stored position
// rather than replacing it.
void QVInputDevice::ReadMouseDevice(MouseRecord* into) {
    DIMOUSESTATE2 moved{};
    if (FAILED(ReadState(device, sizeof(moved), &moved)))
        return;
    // Sums in 64 bits: a long run of wheel turns must not overflow.
    const auto add = [](int32_t a, int32_t b) { return static_cast<int64_t>(a) + b; };
    // At x 630, a move of 25 with a maximum of 640 stops at 640. The inner max keeps the upper
    // limit from falling below the lower, which std::clamp does not allow: bounds of 100 and 50
    // pin x to 100.
    into->x = static_cast<int32_t>(
        std::clamp<int64_t>(add(into->x, moved.lX), mouseMinX, std::max(mouseMinX, mouseMaxX)));
    into->y = static_cast<int32_t>(
        std::clamp<int64_t>(add(into->y, moved.lY), mouseMinY, std::max(mouseMinY, mouseMaxY)));
    // The wheel has no bounds of its own, only the limits of int32_t.
    into->z =
        static_cast<int32_t>(std::clamp<int64_t>(add(into->z, moved.lZ), INT32_MIN, INT32_MAX));
    std::memcpy(into->buttons, moved.rgbButtons, sizeof(into->buttons));
}

void QVInputDevice::Read() {
    // The casts below rely on a buffer that AllocateState sized for this same kind.
    if (!active || !device || state.empty())
        return;
    switch (kind) {
    case INPUT_DEVICE_KEYBOARD:
        ReadKeyboardDevice(device, state.data());
        break;
    case INPUT_DEVICE_MOUSE:
        ReadMouseDevice(Mouse());
        break;
    case INPUT_DEVICE_JOYSTICK:
        ReadJoystickDevice(device, reinterpret_cast<DIJOYSTATE2*>(state.data()));
        break;
    }
}

// Null for other kinds and before the buffer is allocated, so callers must test the result.
MouseRecord* QVInputDevice::Mouse() {
    if (kind != INPUT_DEVICE_MOUSE || state.size() < sizeof(MouseRecord))
        return nullptr;
    return reinterpret_cast<MouseRecord*>(state.data());
}

// Does not move the stored position; one outside the new bounds is pulled in by the next
// successful read.
void QVInputDevice::SetMouseBounds(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
    mouseMinX = minX;
    mouseMinY = minY;
    mouseMaxX = maxX;
    mouseMaxY = maxY;
}

void QVInputDevice::SetMousePosition(int32_t x, int32_t y) {
    // The position is stored without clamping, and the call does nothing on a device without a
    // mouse record.
    if (MouseRecord* mouse = Mouse()) {
        mouse->x = x;
        mouse->y = y;
    }
}

void QVInputDevice::GetMousePosition(D3DXVECTOR3* position) const {
    if (kind != INPUT_DEVICE_MOUSE || state.size() < sizeof(MouseRecord)) {
        *position = D3DXVECTOR3();
        return;
    }
    const auto* mouse = reinterpret_cast<const MouseRecord*>(state.data());
    *position = D3DXVECTOR3(static_cast<float>(mouse->x), static_cast<float>(mouse->y),
                            static_cast<float>(mouse->z));
}

uint8_t QVInputDevice::GetMouseButton(int32_t index) const {
    // Indexes 0 to 7 match the eight stored buttons; others read as not pressed.
    if (kind != INPUT_DEVICE_MOUSE || state.size() < sizeof(MouseRecord) || index < 0 || index > 7)
        return 0;
    return reinterpret_cast<const MouseRecord*>(state.data())->buttons[index];
}

} // namespace Quorvane
