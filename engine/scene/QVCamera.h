// The engine's viewpoint. Making a camera active publishes its view and
// projection to the device and to the hub's camera matrix block, and rebuilds
// the frustum that entities cull against. A camera looks at its target
// (mode 1) or along its rotation angles (mode 0), and can be posed from
// camera keyframes.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "engine/core/QVKeyframe.h"
#include "engine/scene/QVFrustum.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane {

class QVEntity;

enum QVCameraMode : int32_t {
    QV_CAMERA_ROTATION = 0, // looks along the rotation angles
    QV_CAMERA_TARGET = 1,   // looks at the target
};

class QVCamera : public QVEngineResource {
public:
    QVCamera();
    // A camera that is still the hub's active one leaves the hub without one.
    ~QVCamera() override;

    // The setters only store; they take effect at the next SetActive.
    void SetPosition(D3DXVECTOR3 p) { position = p; }
    D3DXVECTOR3* GetPosition() { return &position; }
    void MoveSource(D3DXVECTOR3 d) { position += d; }
    void SetTarget(D3DXVECTOR3 t) { target = t; }
    D3DXVECTOR3* GetTarget() { return &target; }
    void MoveTarget(D3DXVECTOR3 d) { target += d; }
    void SetRotation(D3DXVECTOR3 degrees) { rotation = degrees; }
    void SetUpVector(D3DXVECTOR3 u) { up = u; }
    void SetFieldOfView(float radians) { fieldOfView = radians; }
    void SetAspectRatio(float ratio) { aspectRatio = ratio; }
    void SetNearClip(float value) { nearClip = value; }
    void SetFarClip(float value) { farClip = value; }
    void SetMode(long value) { mode = static_cast<int32_t>(value); }
    void SetEntity(QVEntity* value) { entity = value; }
    // Moves the eye along the viewing direction; a look-at camera moves its
    // target with it.
    void Dolly(float d);
    // Poses the camera from its keys at that frame; does not make it active.
    void Animate(long frame);
    void SetActive();
    // A left-handed perspective projection whose field of view is horizontal
    // (the aspect ratio scales the vertical). False, with `out` unwritten,
    // when near and far are closer than 0.01 or half the field of view has a
    // sine below 0.01.
    bool MakeProjectionMatrix(D3DMATRIX* out, float fov, float aspect, float nearZ, float farZ);
    // The six planes of view × projection; normalised when `normalize` is 1.
    void CalculatePlanes(int normalize, const D3DXMATRIX* view, const D3DXMATRIX* projection);

    // Multiplies the vertical projection scale: width / height of the view.
    float aspectRatio = 1.6f;
    D3DXVECTOR3 side;
    D3DXVECTOR3 direction;
    // Mode 0: how far ahead of the eye the computed target lies.
    float distance = 5000.0f;
    float farClip = 65535.0f;
    // Full horizontal field of view in radians.
    float fieldOfView = 1.04716671f;
    QVEntity* entity = nullptr;
    // Bit 0: keyframe animation wraps around.
    uint8_t loop = 0;
    int32_t mode = QV_CAMERA_TARGET;
    float nearClip = 10.0f;
    // The largest key frame, as the model readers set it; the camera's own
    // animation takes its last frame from the key list instead.
    int32_t lastKeyFrame = 0;
    QVCameraKeyframeList keyframes;
    D3DXVECTOR3 position;
    // Mode 0: x pitch, y yaw, z roll in degrees.
    D3DXVECTOR3 rotation;
    D3DXVECTOR3 target;
    // The scene object the camera looks at (from 0), as scene files name it;
    // model files keep it.
    int32_t targetObject = 0;
    // Degrees about the view's own z axis (mode 0); sprites turn with it.
    float roll = 0.0f;
    D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
    D3DXMATRIX viewMatrix;
    int32_t keyHint = 0;
    QVFrustum frustum;

private:
    void BuildViewMatrix();
};

} // namespace Quorvane
