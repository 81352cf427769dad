// One DirectInput device of the input manager: its interface, its state
// buffer (256 key bytes, a mouse record or a DIJOYSTATE2), the controls found
// on it, the mouse bounds and its force-feedback effects.
#pragma once

#include "engine/core/input/QVForceFeedbackEffect.h"
#include "platform/d3dx9/D3DXMath.h"
#include "platform/dinput/DInput.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

enum InputDeviceKind : int32_t {
    INPUT_DEVICE_KEYBOARD = 0,
    INPUT_DEVICE_MOUSE = 1,
    INPUT_DEVICE_JOYSTICK = 2,
};

// The mouse device's state: accumulated position and wheel, eight buttons.
struct MouseRecord {
    int32_t x;
    int32_t y;
    int32_t z;
    uint8_t buttons[8];
};
static_assert(sizeof(MouseRecord) == 20);

class QVInputDevice {
public:
    QVInputDevice() = default;
    ~QVInputDevice();
    QVInputDevice(const QVInputDevice&) = delete;
    QVInputDevice& operator=(const QVInputDevice&) = delete;

    // Each stops at the first DirectInput call that fails.
    void InitializeKeyboardDevice();
    void InitializeMouseDevice();
    void InitializeJoystickDevice();
    // Gives the device its zeroed state buffer for its kind.
    void AllocateState();
    // Reads the device's state by kind (after acquiring again on lost input).
    void Read();

    void SetMouseBounds(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);
    void SetMousePosition(int32_t x, int32_t y);
    void GetMousePosition(D3DXVECTOR3* position) const;
    uint8_t GetMouseButton(int32_t index) const;
    MouseRecord* Mouse();

    // Force feedback.
    QVForceFeedbackEffect* LoadEffect(const std::string& path);
    QVForceFeedbackEffect* AddEffect(const std::string& name, IDirectInputEffect* effect);
    QVForceFeedbackEffect* FindEffect(const std::string& name) const;
    void PlayEffect(QVForceFeedbackEffect* effect);
    void FreeEffect(QVForceFeedbackEffect* effect);
    void StopAllEffects();
    bool GetForceFeedbackState();

    int32_t active = 0;
    uint32_t controls = 0;
    int32_t mouseMinX = 0;
    int32_t mouseMinY = 0;
    int32_t mouseMaxX = 640;
    int32_t mouseMaxY = 480;
    DIDEVCAPS capabilities{};
    QVForceFeedbackEffect* loadingEffect = nullptr;
    IDirectInputDevice8* device = nullptr;
    uint32_t deviceType = 0;
    std::vector<std::unique_ptr<QVForceFeedbackEffect>> effects;
    int32_t hasForceFeedback = 0;
    std::string name;
    int32_t forceFeedbackAxes = 0;
    std::vector<uint8_t> state;
    InputDeviceKind kind = INPUT_DEVICE_KEYBOARD;

private:
    static BOOL EnumObjectCallback(const DIDEVICEOBJECTINSTANCEA* object, void* context);
    static BOOL CountActuatorCallback(const DIDEVICEOBJECTINSTANCEA* object, void* context);
    static BOOL LoadEffectCallback(const DIFILEEFFECT* stored, void* context);
    void ReadKeyboardDevice(IDirectInputDevice8* from, uint8_t* into);
    void ReadMouseDevice(MouseRecord* into);
    void ReadJoystickDevice(IDirectInputDevice8* from, DIJOYSTATE2* into);
    HRESULT ReadState(IDirectInputDevice8* from, DWORD size, void* into);
};

} // namespace Quorvane
