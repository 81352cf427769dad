/*
 * Presents an SDL joystick as a DirectInput device whose state is a DIJOYSTATE2. State is read
 * from SDL at the time of the call, with axes passed through their dead zone and range, and those
 * settings arrive through SetObjectProperty under the same device lock. Enumeration, property
 * lookup and state reading share one axis numbering, SDL's, so their tables must stay in step.
 * Force-feedback calls go to the haptic handle when there is one and otherwise mostly fall back to
 * the base class's refusals.
 */
#include "platform/dinput/JoystickDevice.h"

#include "platform/win32/Log.h"

#include <SDL.h>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace plat {
namespace {

// These limits are the sizes of rgdwPOV and rgbButtons in DIJOYSTATE2; the loops clamp to them to
// stay inside the arrays.
constexpr int kMaxPovs = 4;
constexpr int kMaxButtons = 128;
constexpr DWORD kPovCentred = 0xFFFFFFFF;

// Indexed by SDL axis number, like kAxisOffsets and the pointer list in ReadState. Axis 3, for
// example, is GUID_RxAxis here and lRx in both others, so a change of order must be made in all
// three.
const GUID* const kAxisGuids[JoystickDevice::kAxes] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,
                                                       &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis,
                                                       &GUID_Slider, &GUID_Slider};
constexpr DWORD kAxisOffsets[JoystickDevice::kAxes] = {
    offsetof(DIJOYSTATE2, lX),        offsetof(DIJOYSTATE2, lY),
    offsetof(DIJOYSTATE2, lZ),        offsetof(DIJOYSTATE2, lRx),
    offsetof(DIJOYSTATE2, lRy),       offsetof(DIJOYSTATE2, lRz),
    offsetof(DIJOYSTATE2, rglSlider), offsetof(DIJOYSTATE2, rglSlider) + 4};

// Angles are hundredths of a degree clockwise from up, so right-down, 135 degrees, is 13500. A
// centred hat or an impossible combination falls to the default.
DWORD PovFromHat(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return kPovCentred;
    }
}

// The cast relies on SetObjectProperty having checked dwSize. SetAxes's parameter type fixes the
// deduced axis as AxisSetting.
void ApplyRange(auto& axis, const DIPROPHEADER* header) {
    const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
    axis.min = range->lMin;
    axis.max = range->lMax;
}

void ApplyDeadZone(auto& axis, const DIPROPHEADER* header) {
    // The unit is a ten-thousandth of the axis travel, so 10000 is the whole of it.
    axis.deadZone = std::min<DWORD>(reinterpret_cast<const DIPROPDWORD*>(header)->dwData, 10000);
}

} // namespace

// haptic_ is a plain copy of the handle for direct calls, while actuator_ shares its ownership
// with the effects. Either both are set or both are null.
JoystickDevice::JoystickDevice(DWORD devType, SDL_Joystick* joystick, SDL_Haptic* haptic)
    : InputDevice(devType), joystick_(joystick), haptic_(haptic),
      actuator_(haptic ? std::make_shared<HapticActuator>(haptic) : nullptr) {}

// The actuator closes when the last of its effects is released.
JoystickDevice::~JoystickDevice() {
    SDL_JoystickClose(joystick_);
}

// Compares addresses, not contents, so even an identical copy of the format is refused. ReadState
// depends on this, since it writes no other layout.
bool JoystickDevice::Accepts(const DIDATAFORMAT* format) const {
    return format == &c_dfDIJoystick2;
}

int JoystickDevice::AxisCount() const {
    // SDL returns a negative count on failure, which becomes 0 here; the upper bound protects the
    // axis tables.
    return std::clamp(SDL_JoystickNumAxes(joystick_), 0, kAxes);
}

LONG JoystickDevice::AxisValue(int axis) const {
    const AxisSetting& setting = axes_[static_cast<size_t>(axis)];
    int64_t raw = SDL_JoystickGetAxis(joystick_, axis);
    // A dead zone of 1000 (10%) gives a limit of 3276.8, so raw values up to 3276 either way count
    // as centre. Travel beyond it is not rescaled: with a range of -1000 to 1000, raw 3277 yields
    // 100 straight away.
    if (std::abs(raw) * 10000 < static_cast<int64_t>(setting.deadZone) * 32768)
        raw = 0;
    const int64_t span = static_cast<int64_t>(setting.max) - setting.min;
    // Maps -32768..32767 onto min..max. For -1000 to 1000 the span is 2000: raw -32768 gives
    // -1000, 0 gives 0 after truncation, and 32767 gives 1000. The product needs 64 bits.
    return static_cast<LONG>(setting.min + (raw + 32768) * span / 65535);
}

HRESULT JoystickDevice::ReadState(DWORD, void* data) {
    DIJOYSTATE2 state{};
    LONG* axes[kAxes] = {&state.lX,  &state.lY,  &state.lZ,           &state.lRx,
                         &state.lRy, &state.lRz, &state.rglSlider[0], &state.rglSlider[1]};
    for (int i = 0; i < AxisCount(); ++i)
        *axes[i] = AxisValue(i);
    const int povs = std::min(SDL_JoystickNumHats(joystick_), kMaxPovs);
    // Hats the joystick lacks must be written too, because the zero left by initialisation would
    // read as pointing up.
    for (int i = 0; i < kMaxPovs; ++i)
        state.rgdwPOV[i] = i < povs ? PovFromHat(SDL_JoystickGetHat(joystick_, i)) : kPovCentred;
    const int buttons = std::min(SDL_JoystickNumButtons(joystick_), kMaxButtons);
    for (int i = 0; i < buttons; ++i)
        state.rgbButtons[i] = SDL_JoystickGetButton(joystick_, i) ? 0x80 : 0;
    // GetDeviceState has already matched the caller's size to the format's, so the record fits.
    std::memcpy(data, &state, sizeof(state));
    return DI_OK;
}

HRESULT JoystickDevice::Poll() {
    // Must run before the device lock is taken: the update can raise events that reach Dispatch on
    // this thread, and that locks the same non-recursive mutex.
    SDL_JoystickUpdate();
    return InputDevice::Poll();
}

std::vector<DIDEVICEOBJECTINSTANCEA> JoystickDevice::Objects() const {
    std::vector<DIDEVICEOBJECTINSTANCEA> objects;
    // The first axes, as many as the actuator has, are marked as force-feedback ones. SDL's
    // negative error result marks none.
    const int actuated = haptic_ ? SDL_HapticNumAxes(haptic_) : 0;
    for (int i = 0; i < AxisCount(); ++i)
        objects.push_back(MakeObject(*kAxisGuids[i], kAxisOffsets[i], DIDFT_ABSAXIS,
                                     static_cast<DWORD>(i), ("Axis " + std::to_string(i)).c_str(),
                                     i < actuated ? DIDOI_FFACTUATOR : 0));
    const int povs = std::min(SDL_JoystickNumHats(joystick_), kMaxPovs);
    // Instance numbers restart at 0 for each type, and offsets follow the field's element size:
    // hat 2 lies 8 bytes into rgdwPOV.
    for (int i = 0; i < povs; ++i)
        objects.push_back(MakeObject(GUID_POV, offsetof(DIJOYSTATE2, rgdwPOV) + 4 * i, DIDFT_POV,
                                     static_cast<DWORD>(i), ("Hat " + std::to_string(i)).c_str()));
    const int buttons = std::min(SDL_JoystickNumButtons(joystick_), kMaxButtons);
    for (int i = 0; i < buttons; ++i)
        objects.push_back(MakeObject(GUID_Button, offsetof(DIJOYSTATE2, rgbButtons) + i,
                                     DIDFT_PSHBUTTON, static_cast<DWORD>(i),
                                     ("Button " + std::to_string(i)).c_str()));
    return objects;
}

void JoystickDevice::FillCapabilities(DIDEVCAPS* caps) const {
    // Comes first because the base overwrites dwFlags.
    InputDevice::FillCapabilities(caps);
    if (haptic_)
        caps->dwFlags |= DIDC_FORCEFEEDBACK;
    caps->dwFlags |= DIDC_POLLEDDEVICE;
    caps->dwAxes = static_cast<DWORD>(AxisCount());
    caps->dwPOVs = static_cast<DWORD>(std::min(SDL_JoystickNumHats(joystick_), kMaxPovs));
    caps->dwButtons = static_cast<DWORD>(std::min(SDL_JoystickNumButtons(joystick_), kMaxButtons));
}

int JoystickDevice::AxisOfObject(const DIPROPHEADER* header) const {
    for (int i = 0; i < AxisCount(); ++i) {
        // The type bits are needed as well as the instance, since button 2 and axis 2 share
        // instance 2. By offset, that of lZ finds axis 2; an axis the joystick lacks gives -1.
        const bool byId = header->dwHow == DIPH_BYID &&
                          DIDFT_GETINSTANCE(header->dwObj) == static_cast<DWORD>(i) &&
                          (DIDFT_GETTYPE(header->dwObj) & DIDFT_AXIS);
        const bool byOffset = header->dwHow == DIPH_BYOFFSET && header->dwObj == kAxisOffsets[i];
        if (byId || byOffset)
            return i;
    }
    return -1;
}

HRESULT JoystickDevice::SetAxes(const DIPROPHEADER* header,
                                void (*apply)(AxisSetting&, const DIPROPHEADER*)) {
    // A device-wide setting ignores dwObj and also covers entries past the joystick's axis count.
    if (header->dwHow == DIPH_DEVICE) {
        for (AxisSetting& axis : axes_)
            apply(axis, header);
        return DI_OK;
    }
    const int axis = AxisOfObject(header);
    if (axis < 0)
        return DIERR_INVALIDPARAM;
    apply(axes_[static_cast<size_t>(axis)], header);
    return DI_OK;
}

HRESULT JoystickDevice::SetObjectProperty(DIPROPID property, const DIPROPHEADER* header) {
    if (property == DIPROP_RANGE) {
        const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
        // The size test stands first so that the limits are read only from a record large enough
        // to hold them.
        if (header->dwSize != sizeof(DIPROPRANGE) || range->lMin >= range->lMax)
            return DIERR_INVALIDPARAM;
        return SetAxes(header, ApplyRange);
    }
    if (property == DIPROP_DEADZONE) {
        if (header->dwSize != sizeof(DIPROPDWORD))
            return DIERR_INVALIDPARAM;
        return SetAxes(header, ApplyDeadZone);
    }
    if (property == DIPROP_AUTOCENTER) {
        // Only an actuator that can centre itself has the property.
        if (header->dwSize != sizeof(DIPROPDWORD) || !haptic_ ||
            !(SDL_HapticQuery(haptic_) & SDL_HAPTIC_AUTOCENTER))
            return DIERR_UNSUPPORTED;
        const DWORD on = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
        // SDL takes a strength from 0 to 100, so a nonzero request means full strength and 0
        // switches centring off.
        return SDL_HapticSetAutocenter(haptic_, on ? 100 : 0) == 0 ? DI_OK : DIERR_GENERIC;
    }
    return InputDevice::SetObjectProperty(property, header);
}

HRESULT JoystickDevice::CreateEffect(REFGUID effect, const DIEFFECT* parameters,
                                     IDirectInputEffect** out, IUnknown* outer) {
    if (!out)
        return DIERR_INVALIDPARAM;
    *out = nullptr;
    // Aggregation is refused in the same way as a missing actuator, before the parameters are
    // looked at.
    if (!actuator_ || outer)
        return InputDevice::CreateEffect(effect, parameters, out, outer);
    if (!parameters)
        return DIERR_INVALIDPARAM;
    return CreateHapticEffect(actuator_, effect, *parameters, out);
}

HRESULT JoystickDevice::SendForceFeedbackCommand(DWORD command) {
    if (!haptic_)
        return DIERR_UNSUPPORTED;
    // SDL reports failure with a negative result, so a pause the actuator cannot do comes back as
    // DIERR_GENERIC.
    switch (command) {
    case DISFFC_RESET:
    case DISFFC_STOPALL:
        return SDL_HapticStopAll(haptic_) == 0 ? DI_OK : DIERR_GENERIC;
    case DISFFC_PAUSE:
        return SDL_HapticPause(haptic_) == 0 ? DI_OK : DIERR_GENERIC;
    case DISFFC_CONTINUE:
        return SDL_HapticUnpause(haptic_) == 0 ? DI_OK : DIERR_GENERIC;
    default:
        return DIERR_INVALIDPARAM;
    }
}

HRESULT JoystickDevice::GetForceFeedbackState(DWORD* state) {
    if (!haptic_)
        return InputDevice::GetForceFeedbackState(state);
    if (!state)
        return DIERR_INVALIDPARAM;
    *state = DIGFFS_POWERON | (actuator_->effects.empty() ? DIGFFS_EMPTY : 0);
    // Effect status can be queried only on actuators with SDL_HAPTIC_STATUS; without it the state
    // reads as stopped. Comparing with 1 also keeps SDL's error result -1 from counting as
    // playing. With no effects, both DIGFFS_EMPTY and DIGFFS_STOPPED are set.
    const bool playing =
        (SDL_HapticQuery(haptic_) & SDL_HAPTIC_STATUS) &&
        std::any_of(actuator_->effects.begin(), actuator_->effects.end(),
                    [&](int id) { return SDL_HapticGetEffectStatus(haptic_, id) == 1; });
    *state |= playing ? 0 : DIGFFS_STOPPED;
    return DI_OK;
}

} // namespace plat
