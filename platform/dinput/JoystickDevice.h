// A game controller seen through SDL's joystick layer: up to six axes, two
// sliders, four hats as points of view and 128 buttons in a DIJOYSTATE2, with
// per-axis ranges and dead zones. An actuator found by SDL's haptic layer
// answers the device-wide force-feedback commands and plays the effects made
// on the device.
#pragma once

#include "platform/dinput/HapticEffect.h"
#include "platform/dinput/InputDevice.h"

#include <array>
#include <memory>

struct _SDL_Joystick;
struct _SDL_Haptic;

namespace plat {

class JoystickDevice : public InputDevice {
public:
    // Takes the opened joystick (and its actuator, which may be null).
    JoystickDevice(DWORD devType, _SDL_Joystick* joystick, _SDL_Haptic* haptic);
    ~JoystickDevice() override;

    HRESULT Poll() override;
    HRESULT CreateEffect(REFGUID effect, const DIEFFECT* parameters, IDirectInputEffect** out,
                         IUnknown* outer) override;
    HRESULT SendForceFeedbackCommand(DWORD command) override;
    HRESULT GetForceFeedbackState(DWORD* state) override;

    static constexpr int kAxes = 8; // six axes, then the two sliders

protected:
    bool Accepts(const DIDATAFORMAT* format) const override;
    void OnEvent(const SDL_Event&, bool) override {}
    HRESULT ReadState(DWORD size, void* data) override;
    std::vector<DIDEVICEOBJECTINSTANCEA> Objects() const override;
    void FillCapabilities(DIDEVCAPS* caps) const override;
    HRESULT SetObjectProperty(DIPROPID property, const DIPROPHEADER* header) override;

private:
    struct AxisSetting {
        LONG min = 0;
        LONG max = 65535;
        DWORD deadZone = 0; // in 1/10000 of the half range
    };
    int AxisCount() const;
    int AxisOfObject(const DIPROPHEADER* header) const;
    LONG AxisValue(int axis) const;
    HRESULT SetAxes(const DIPROPHEADER* header, void (*apply)(AxisSetting&, const DIPROPHEADER*));

    _SDL_Joystick* joystick_;
    _SDL_Haptic* haptic_;
    std::shared_ptr<HapticActuator> actuator_;
    std::array<AxisSetting, kAxes> axes_{};
};

} // namespace plat
