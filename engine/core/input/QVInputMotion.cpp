// The input modes: keys or mouse offsets drive speeds and turn rates, which
// turn the camera and the entity once per call.
#include "engine/core/input/QVInput.h"

#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "platform/dinput/DInput.h"

#include <algorithm>

namespace Quorvane {
namespace {

// Steps and limits are applied once per call, not scaled by elapsed time. The kModels rows are
// filled by position, so the order of these fields must match them.
struct MotionParameters {
    float moveAcceleration, moveMaximum, moveDeceleration;
    float pitchAcceleration, pitchMaximum, pitchDeceleration;
    float yawAcceleration, yawMaximum, yawDeceleration;
    float rollAcceleration, rollMaximum, rollDeceleration;
};

// Walking, flying, steering.
constexpr MotionParameters kModels[3] = {
    {125, 900, 10, 0.6f, 4, 10, 1, 6, 10, 2.7f, 30, 10},
    {150, 1400, 20, 0.6f, 4, 0.2f, 1, 6, 0.3f, 2.7f, 30, 0.6f},
    {150, 1500, 60, 0.6f, 4, 10, 0.3f, 6, 0.5f, 2.7f, 30, 10},
};

// The mouse position that counts as no offset.
constexpr int32_t kMouseCentreX = 160;
constexpr int32_t kMouseCentreY = 100;

} // namespace

void QVInput::SetInputModel(QVInputModel model) {
    inputModel = model;
    // The model is used directly as an index into kModels. A model outside this range, such as
    // inspect, keeps the numbers of the model before it, and its roll offset too.
    if (model >= QV_INPUT_WALKING && model <= QV_INPUT_STEER) {
        const MotionParameters& p = kModels[model];
        moveAcceleration = p.moveAcceleration;
        moveMaximum = p.moveMaximum;
        moveDeceleration = p.moveDeceleration;
        pitchAcceleration = p.pitchAcceleration;
        pitchMaximum = p.pitchMaximum;
        pitchDeceleration = p.pitchDeceleration;
        yawAcceleration = p.yawAcceleration;
        yawMaximum = p.yawMaximum;
        yawDeceleration = p.yawDeceleration;
        rollAcceleration = p.rollAcceleration;
        rollMaximum = p.rollMaximum;
        rollDeceleration = p.rollDeceleration;
        // Drops the half turns that UpdatePitchFullCircle has gathered.
        rollOffset = 0.0f;
    }
    // The key bindings go back to these defaults on every call and for any model, so custom keys
    // must be set afterwards.
    keyPitchIncrease = DIK_Q;
    keyPitchDecrease = DIK_E;
    keyForward = DIK_W;
    keyBack = DIK_S;
    keyLeft = DIK_A;
    keyRight = DIK_D;
}

// A missing object or an index out of range gives segment -1. RotateEntity then turns the entity
// as a whole.
void QVInput::SetInputEntity(QVEntity* rotated, int32_t segmentIndex) {
    entity = rotated;
    const int32_t segments = rotated && rotated->object ? rotated->object->GetNumSegments() : 0;
    const bool valid = segmentIndex >= 0 && segmentIndex < segments;
    segment = valid ? segmentIndex : -1;
}

// A step pushes the value towards the limit on its side; without one the value runs back to zero
// and stops there. Walking forward at 850 with a step of 125 gives 975, cut to 900. After release
// it loses 10 per call, and a last 5 becomes 0, not -5.
void QVInput::SmoothMove(float* value, float step, float limit, float deceleration) {
    if (step > 0.0f) {
        *value = std::min(*value + step, limit);
    } else if (step < 0.0f) {
        *value = std::max(*value + step, -limit);
    } else if (*value > 0.0f) {
        *value = std::max(*value - deceleration, 0.0f);
    } else if (*value < 0.0f) {
        *value = std::min(*value + deceleration, 0.0f);
    }
}

bool QVInput::KeyDown(int32_t key) const {
    return IsKeyPressed(static_cast<uint8_t>(key & 0xFF));
}

void QVInput::DriveAxis(float* value, int32_t plusKey, int32_t minusKey, float acceleration,
                        float maximum, float deceleration) const {
    // The plus key wins when both are held.
    float step = 0.0f;
    if (KeyDown(plusKey))
        step = acceleration;
    else if (KeyDown(minusKey))
        step = -acceleration;
    SmoothMove(value, step, maximum, deceleration);
}

// With no mouse state the buttons count as free.
bool QVInput::ButtonsFree() const {
    return !mouseState || (mouseState->buttons[0] == 0 && mouseState->buttons[1] == 0);
}

float QVInput::MouseDx() const {
    return mouseState ? static_cast<float>(mouseState->x - kMouseCentreX) : 0.0f;
}

float QVInput::MouseDy() const {
    return mouseState ? static_cast<float>(mouseState->y - kMouseCentreY) : 0.0f;
}

// Uses up the offset, so a mouse movement turns the view once. Modes that don't call this keep
// turning for as long as the offset stays.
void QVInput::Recentre() {
    if (mouseState) {
        mouseState->x = kMouseCentreX;
        mouseState->y = kMouseCentreY;
    }
}

void QVInput::UpdateYaw() {
    float& yaw = camera->rotation.y;
    yaw += yawRate;
    // The sign of the rate picks the edge to test, and one turn is corrected per call: 358 plus 6
    // gives 364, which becomes 4.
    if (yawRate > 0.0f && yaw >= 360.0f)
        yaw -= 360.0f;
    else if (yawRate < 0.0f && yaw < 0.0f)
        yaw += 360.0f;
}

// Lets the pitch run through a full circle. Past straight up or down the view would be upside
// down, so crossing 90 or 270 shifts rollOffset by 180. Going from 88 to 92 makes it 180, and
// going back to 88 makes it 360, the same roll as 0.
void QVInput::UpdatePitchFullCircle() {
    float& pitch = camera->rotation.x;
    // The branches choose by the pitch before the step, as that tells which boundary can be
    // crossed. One crossing is handled per call.
    const float before = pitch;
    const float r = pitchRate;
    if (r == 0.0f)
        return;
    pitch += r;
    if (r < 0.0f && before < 90.0f) {
        if (pitch < 0.0f)
            pitch += 360.0f;
    } else if (r < 0.0f && before > 270.0f) {
        if (pitch < 270.0f)
            rollOffset -= 180.0f;
    } else if (r < 0.0f) {
        if (pitch < 90.0f)
            rollOffset += 180.0f;
    } else if (before > 270.0f) {
        if (pitch >= 360.0f)
            pitch -= 360.0f;
    } else if (before > 90.0f) {
        if (pitch > 270.0f)
            rollOffset -= 180.0f;
    } else if (pitch > 90.0f) {
        rollOffset += 180.0f;
    }
}

void QVInput::RotateEntity(const D3DXVECTOR3& angles) {
    if (!entity)
        return;
    // Segment 0 also turns the whole entity, just as -1 does.
    if (segment > 0)
        entity->RotateSegment(segment, angles);
    else
        entity->Rotate(angles);
}

void QVInput::ReadWalking() {
    if (MouseMode()) {
        // A mouse 50 to the right of the centre turns the view by 10 degrees; 50 downwards lowers
        // the pitch by 8.
        yawRate = MouseDx() * 0.2f;
        pitchRate = MouseDy() * -0.16f;
        Recentre();
    } else {
        DriveAxis(&pitchRate, keyPitchIncrease, keyPitchDecrease, pitchAcceleration, pitchMaximum,
                  pitchDeceleration);
    }
    DriveAxis(&forwardSpeed, keyForward, keyBack, moveAcceleration, moveMaximum, moveDeceleration);
    // Left counts as positive here, whereas ReadInspect makes right positive.
    DriveAxis(&sideSpeed, keyLeft, keyRight, moveAcceleration, moveMaximum, moveDeceleration);
    if (camera) {
        UpdateYaw();
        // Stopping at 89 keeps the view from tipping over the vertical, so walking needs no roll
        // correction.
        camera->rotation.x = std::clamp(camera->rotation.x + pitchRate, -89.0f, 89.0f);
    }
    // The entity gets the yaw alone and doesn't lean when the camera looks up or down.
    RotateEntity(D3DXVECTOR3(0.0f, yawRate, 0.0f));
}

void QVInput::ReadSteer() {
    if (MouseMode()) {
        yawRate = MouseDx() * 0.2f;
        Recentre();
        float step = 0.0f;
        // The right mouse button works as a second forward key and beats the back key.
        if ((mouseState && mouseState->buttons[1]) || KeyDown(keyForward))
            step = moveAcceleration;
        else if (KeyDown(keyBack))
            step = -moveAcceleration;
        SmoothMove(&forwardSpeed, step, moveMaximum, moveDeceleration);
    } else {
        DriveAxis(&yawRate, keyRight, keyLeft, yawAcceleration, yawMaximum, yawDeceleration);
        DriveAxis(&forwardSpeed, keyForward, keyBack, moveAcceleration, moveMaximum,
                  moveDeceleration);
    }
    if (camera) {
        UpdateYaw();
        camera->roll = rollOffset + roll;
    }
    RotateEntity(D3DXVECTOR3(0.0f, yawRate, 0.0f));
}

void QVInput::ReadFlying() {
    if (MouseMode()) {
        // Holding either button freezes the rates at their last values. There is no recentring, so
        // the offset acts like a held stick: 50 to the right gives 1 degree of yaw per call and a
        // bank of 10.
        if (ButtonsFree()) {
            yawRate = MouseDx() * 0.02f;
            roll = MouseDx() * 0.2f;
            pitchRate = MouseDy() * 0.04f;
        }
    } else {
        DriveAxis(&pitchRate, keyPitchIncrease, keyPitchDecrease, pitchAcceleration, pitchMaximum,
                  pitchDeceleration);
        DriveAxis(&yawRate, keyRight, keyLeft, yawAcceleration, yawMaximum, yawDeceleration);
        // The bank builds up by 2.7 per call to 30, then levels out by 0.6, which takes about 50
        // calls.
        DriveAxis(&roll, keyLeft, keyRight, rollAcceleration, rollMaximum, rollDeceleration);
    }
    DriveAxis(&forwardSpeed, keyForward, keyBack, moveAcceleration, moveMaximum, moveDeceleration);
    if (camera) {
        UpdateYaw();
        UpdatePitchFullCircle();
        camera->roll = rollOffset + roll;
    }
    RotateEntity(D3DXVECTOR3(pitchRate, yawRate, roll));
}

void QVInput::ReadInspect() {
    if (MouseMode()) {
        if (ButtonsFree()) {
            yawRate = MouseDx() * 0.2f;
            pitchRate = MouseDy() * 0.2f;
        }
    } else {
        DriveAxis(&pitchRate, keyPitchIncrease, keyPitchDecrease, pitchAcceleration, pitchMaximum,
                  pitchDeceleration);
    }
    DriveAxis(&sideSpeed, keyRight, keyLeft, moveAcceleration, moveMaximum, moveDeceleration);
    DriveAxis(&forwardSpeed, keyForward, keyBack, moveAcceleration, moveMaximum, moveDeceleration);
    if (camera) {
        UpdateYaw();
        UpdatePitchFullCircle();
        // The camera takes just the half-turn correction here, without the bank that flying adds.
        camera->roll = rollOffset;
    }
    RotateEntity(D3DXVECTOR3(pitchRate, yawRate, roll));
}

// Runs one step of the current mode. Speeds are worked out here but no position changes, and an
// unknown model leaves everything as it was.
void QVInput::ReadInput() {
    switch (inputModel) {
    case QV_INPUT_WALKING:
        ReadWalking();
        break;
    case QV_INPUT_FLYING:
        ReadFlying();
        break;
    case QV_INPUT_STEER:
        ReadSteer();
        break;
    case QV_INPUT_INSPECT:
        ReadInspect();
        break;
    default:
        break;
    }
}

} // namespace Quorvane
