// The engine's input manager: the DirectInput devices (keyboards, mice, game
// controllers) with their states, acquisition on activation, key and mouse
// queries, and four input modes that steer a camera and an entity from the
// keyboard or the mouse.
#pragma once

#include "engine/core/input/QVInputDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quorvane {

class QVCamera;
class QVEntity;

enum QVInputModel : int32_t {
    QV_INPUT_WALKING = 0,
    QV_INPUT_FLYING = 1,
    QV_INPUT_STEER = 2,
    QV_INPUT_INSPECT = 3,
};

// 0 the keyboard, any other value the mouse.
using QVInputModelDevice = int32_t;

class QVInput {
public:
    QVInput() = default;
    ~QVInput();
    // Copying is barred because a copy would share directInput and release the same reference a
    // second time.
    QVInput(const QVInput&) = delete;
    QVInput& operator=(const QVInput&) = delete;

    // Devices.
    int32_t GetNumDevices() const { return static_cast<int32_t>(devices.size()); }
    // Compares the GUIDs by value and gives 1 or 0, not a bool.
    static int32_t IsAxis(GUID a, GUID b) { return a == b ? 1 : 0; }
    QVInputDevice* FindFirstDevice(InputDeviceKind kind) const;
    void InitializeDevices();
    void FreeDevices();
    void AcquireDevices();
    void ReadDevices();
    bool IsKeyPressed(uint8_t scanCode) const;
    int32_t GetLightGunButton() const;
    // The position comes from the Windows cursor in screen coordinates, while the buttons come
    // from the DirectInput mouse record. The mouse bounds therefore do not limit this position.
    void GetLightGunPosition(int32_t* x, int32_t* y) const;

    // Camera motion.
    void SetInputCamera(QVCamera* steered) { camera = steered; }
    void SetInputDevice(QVInputModelDevice device) { inputDevice = device; }
    void SetInputModel(QVInputModel model);
    void SetInputEntity(QVEntity* rotated, int32_t segmentIndex);
    static void SmoothMove(float* value, float step, float limit, float deceleration);
    void ReadWalking();
    void ReadSteer();
    void ReadFlying();
    void ReadInspect();
    void ReadInput();

    // Borrowed, as is the entity below: the destructor frees only devices and the DirectInput
    // interface.
    QVCamera* camera = nullptr;
    QVInputModelDevice inputDevice = 0;
    QVInputModel inputModel = QV_INPUT_WALKING;
    QVEntity* entity = nullptr;
    int32_t segment = -1;
    float forwardSpeed = 0.0f;
    float sideSpeed = 0.0f;
    float roll = 0.0f;
    float pitchRate = 0.0f;
    float yawRate = 0.0f;
    // Move, pitch, yaw and roll each have an acceleration, a maximum and a deceleration, the same
    // three values that DriveAxis takes as parameters.
    float moveAcceleration = 0.0f;
    float moveMaximum = 0.0f;
    float moveDeceleration = 0.0f;
    float pitchAcceleration = 0.0f;
    float pitchMaximum = 0.0f;
    float pitchDeceleration = 0.0f;
    float yawAcceleration = 0.0f;
    float yawMaximum = 0.0f;
    float yawDeceleration = 0.0f;
    float rollAcceleration = 0.0f;
    float rollMaximum = 0.0f;
    float rollDeceleration = 0.0f;
    float rollOffset = 0.0f;
    // Key codes are held as int32_t while IsKeyPressed takes a uint8_t. Passing a larger value
    // there directly would keep only its low byte, so 256 would test key 0.
    int32_t keyPitchIncrease = 0;
    int32_t keyPitchDecrease = 0;
    int32_t keyForward = 0;
    int32_t keyBack = 0;
    int32_t keyLeft = 0;
    int32_t keyRight = 0;

    // An owned reference, created by InitializeDevices when null and released by FreeDevices.
    IDirectInput8* directInput = nullptr;
    // Holding the devices by unique_ptr keeps their addresses fixed while the list grows during
    // enumeration.
    std::vector<std::unique_ptr<QVInputDevice>> devices;
    // Points into the first active keyboard's 256-byte buffer, or is null without one. A uint8_t
    // index cannot leave that buffer.
    uint8_t* keyboardState = nullptr;
    // Points into the first active mouse's state buffer, or is null without one.
    MouseRecord* mouseState = nullptr;

private:
    // Static because DirectInput calls back through a plain function pointer; the manager travels
    // as the context argument.
    static BOOL EnumDeviceCallback(const DIDEVICEINSTANCEA* instance, void* context);
    void EnumerateKeyboard();
    void EnumerateMouse();
    void EnumerateJoysticks();

    bool KeyDown(int32_t key) const;
    bool MouseMode() const { return inputDevice != 0; }
    bool ButtonsFree() const;
    float MouseDx() const;
    float MouseDy() const;
    void Recentre();
    void DriveAxis(float* value, int32_t plusKey, int32_t minusKey, float acceleration,
                   float maximum, float deceleration) const;
    void UpdateYaw();
    void UpdatePitchFullCircle();
    void RotateEntity(const D3DXVECTOR3& angles);
};

} // namespace Quorvane
