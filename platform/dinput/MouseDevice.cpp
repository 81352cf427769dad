/*
 * Collects SDL mouse events into relative DirectInput state and buffered events. OnEvent stores
 * buttons itself and hands movement and wheel to Move, which sums them until ReadState copies the
 * totals out and zeroes them. Buttons hold their level between reads, while movement is reported
 * once. Buffered events use DIMOUSESTATE2 offsets, whose leading fields match DIMOUSESTATE.
 */
#include "platform/dinput/MouseDevice.h"

#include <SDL.h>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace plat {
namespace {

// A wheel notch as a window message counts it.
constexpr LONG kWheelDelta = 120;
// The traditional mouse subtype.
constexpr DWORD kTraditionalMouse = 2 << 8;

// SDL numbers the middle button 2 and the right one 3, so subtracting one from its number would
// swap them here.
int ButtonIndex(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    case SDL_BUTTON_X2:
        return 4;
    default:
        return -1;
    }
}

// Adds without overflowing: a stuck counter is better than undefined behaviour.
LONG Accumulate(LONG total, int64_t step) {
    // The sum is taken in 64 bits before clamping: 2147483600 + 100 gives 2147483700, stored as
    // 2147483647.
    const int64_t sum = static_cast<int64_t>(total) + step;
    return static_cast<LONG>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

} // namespace

MouseDevice::MouseDevice() : InputDevice(DI8DEVTYPE_MOUSE | kTraditionalMouse) {}

bool MouseDevice::Accepts(const DIDATAFORMAT* format) const {
    return format == &c_dfDIMouse || format == &c_dfDIMouse2;
}

void MouseDevice::Move(const SDL_Event& event) {
    if (event.type == SDL_MOUSEMOTION) {
        dx_ = Accumulate(dx_, event.motion.xrel);
        dy_ = Accumulate(dy_, event.motion.yrel);
        Buffer(offsetof(DIMOUSESTATE2, lX), static_cast<DWORD>(event.motion.xrel),
               event.motion.timestamp);
        Buffer(offsetof(DIMOUSESTATE2, lY), static_cast<DWORD>(event.motion.yrel),
               event.motion.timestamp);
        return;
    }
    int64_t notches = event.wheel.y;
    // A flipped wheel reports the opposite sign: y = -1 becomes 1 notch, and lZ grows by 120.
    if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        notches = -notches;
    dz_ = Accumulate(dz_, notches * kWheelDelta);
    Buffer(offsetof(DIMOUSESTATE2, lZ), static_cast<DWORD>(notches * kWheelDelta),
           event.wheel.timestamp);
}

void MouseDevice::OnEvent(const SDL_Event& event, bool acquired) {
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        const int index = ButtonIndex(event.button.button);
        if (index < 0)
            return;
        const BYTE value = event.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
        buttons_[static_cast<size_t>(index)] = value;
        Buffer(static_cast<DWORD>(offsetof(DIMOUSESTATE2, rgbButtons) + index), value,
               event.button.timestamp);
        return;
    }
    // Buttons are tracked above whatever acquired says, so a release seen while unacquired still
    // clears its byte; movement counts only while acquired.
    if (acquired && (event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEWHEEL))
        Move(event);
}

void MouseDevice::OnAcquire() {
    dx_ = dy_ = dz_ = 0;
}

HRESULT MouseDevice::ReadState(DWORD size, void* data) {
    DIMOUSESTATE2 state{dx_, dy_, dz_, {}};
    std::memcpy(state.rgbButtons, buttons_.data(), buttons_.size());
    // size picks the layout: 16 bytes end after four buttons (DIMOUSESTATE), 20 take all eight. It
    // must not exceed 20.
    std::memcpy(data, &state, size);
    dx_ = dy_ = dz_ = 0;
    return DI_OK;
}

std::vector<DIDEVICEOBJECTINSTANCEA> MouseDevice::Objects() const {
    std::vector<DIDEVICEOBJECTINSTANCEA> objects = {
        MakeObject(GUID_XAxis, offsetof(DIMOUSESTATE2, lX), DIDFT_RELAXIS, 0, "X-axis"),
        MakeObject(GUID_YAxis, offsetof(DIMOUSESTATE2, lY), DIDFT_RELAXIS, 1, "Y-axis"),
        MakeObject(GUID_ZAxis, offsetof(DIMOUSESTATE2, lZ), DIDFT_RELAXIS, 2, "Wheel"),
    };
    // DIMOUSESTATE has room for four button bytes, so c_dfDIMouse lists no more than that.
    const DWORD buttons = Format() == &c_dfDIMouse ? 4 : 8;
    for (DWORD i = 0; i < buttons; ++i)
        objects.push_back(MakeObject(GUID_Button, offsetof(DIMOUSESTATE2, rgbButtons) + i,
                                     DIDFT_PSHBUTTON, i, ("Button " + std::to_string(i)).c_str()));
    return objects;
}

void MouseDevice::FillCapabilities(DIDEVCAPS* caps) const {
    InputDevice::FillCapabilities(caps);
    caps->dwAxes = 3;
    caps->dwButtons = 8;
}

} // namespace plat
