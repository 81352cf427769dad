/*
 * Moves, turns and limits the battle map's camera. MoveCameraByKeys gathers keys, screen edges and
 * the wheel into one step along the axes from UpdateCameraAxes, lets CameraBlockedByObjects cancel
 * it, applies it and keeps the camera above the ground. ClampCameraHeight limits the height
 * separately, and MoveCameraTo places the camera directly. The moving functions also keep
 * cameraGround in step with the position. World x and z become the x and y of a FixedVec2, while
 * world y is the height.
 */
#include "game/app/shared/Camera.h"

#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/foundation/fixed/Polygon.h"
#include "game/foundation/tables/IniMap.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundHeight.h"
#include "game/map/MapCells.h"
#include "platform/win32/VirtualKeys.h"

#include <cmath>

extern float WheelNotches;

namespace {

// The values index BattleMap::cameraKeys, so their order must match the slots that the key
// bindings fill.
enum CameraKey { kForward, kBackward, kLeft, kRight, kUp, kDown, kRotateLeft, kRotateRight };

bool KeyHeld(const BattleMap& map, CameraKey key) {
    // GetKeyState sets the top bit of its 16-bit result while a key is down, which makes the value
    // negative.
    return GetKeyState(map.cameraKeys[key]) < 0;
}

float GroundUnder(const BattleMap& map, const D3DXVECTOR3& position) {
    FixedPos height;
    GroundHeightAt(map, height,
                   FixedVec2{FixedPos::FromFloat(position.x), FixedPos::FromFloat(position.z)});
    return FixedPos::ToFloat(height);
}

void StoreGroundPoint(BattleMap& map) {
    const D3DXVECTOR3& position = *map.camera->GetPosition();
    map.cameraGround = FixedVec2{FixedPos::FromFloat(position.x), FixedPos::FromFloat(position.z)};
}

FixedPos Step(int32_t ticks, FixedPos speed) {
    // Multiplying before dividing keeps the fraction: a speed of 720 over 5 ticks is 3600 / 360 =
    // 10.
    return FixedPos::DivInt(FixedPos::MulInt(speed, ticks), 360);
}

// Steps along one axis from the two keys and the screen edge: `positive`
// wins over nothing, `negative` over both.
FixedPos AxisStep(bool negative, bool positive, int32_t ticks, FixedPos speed) {
    if (negative) {
        return FixedPos::Negate(Step(ticks, speed));
    }
    return positive ? Step(ticks, speed) : FixedPos{};
}

float ScaledByRise(FixedPos step) {
    return FixedPos::ToFloat(FixedMul(step, OptionLimits.camRiseSpeed));
}

void Rotate(BattleMap& map, bool left, bool right) {
    if (!left && !right) {
        return;
    }
    UpdateCameraAxes(map);
    D3DXVECTOR3& rotation = map.camera->rotation;
    const float turn = FixedPos::ToFloat(OptionLimits.camTurnStep);
    // When both keys are held, left wins.
    rotation.y += left ? -turn : turn;
    // Adding 360 before fmod keeps a small negative angle in range: 1 turned by -2 is -1, which
    // becomes 359.
    rotation.y = std::fmod(rotation.y + 360.0f, 360.0f);
    rotation.z = 0.0f;
}

// The debug setting that lets the camera come closer to the ground.
bool DebugLowCamera() {
    return GameIniGetInt("Debug", "ErinfMgazy", 0) != 0;
}

} // namespace

void UpdateCameraAxes(BattleMap& map) {
    map.cameraUp = D3DXVECTOR3(0, 1, 0);
    if (!map.camera) {
        return;
    }
    map.cameraForward = map.camera->direction;
    // Forward crossed with up points left: (0, 0, 1) and (0, 1, 0) give (-1, 0, 0). Positive
    // sideways steps therefore go left, as the caller expects.
    QV.math.CrossProduct(&map.cameraLeft, &map.cameraForward, &map.cameraUp);
    // Dropping the height before normalizing keeps movement level and its speed independent of how
    // steeply the camera looks down.
    map.cameraForward.y = 0.0f;
    map.cameraLeft.y = 0.0f;
    QV.math.Normalize(&map.cameraForward);
    QV.math.Normalize(&map.cameraLeft);
}

bool MoveCameraByKeys(BattleMap& map, int32_t ticks, bool movementOff) {
    if (!map.camera) {
        return false;
    }
    const bool campaign = ActiveFrameServices().CampaignOpen();
    const int32_t factor = campaign ? 2 : 1;
    const FixedPos forward = FixedPos::MulInt(OptionLimits.camForwardSpeed, factor);
    const FixedPos pan = FixedPos::MulInt(OptionLimits.camPanSpeed, factor);
    const FixedPos rise = FixedPos::MulInt(OptionLimits.camRiseSpeed, factor);
    // movementOff silences only the keys read through this lambda. The rotation keys, the screen
    // edges and the wheel still act.
    auto held = [&](CameraKey key) { return !movementOff && KeyHeld(map, key); };
    const int32_t viewWidth = QV.gameEngine.viewWidth;
    const int32_t viewHeight = QV.gameEngine.viewHeight;
    const FixedPos along = AxisStep(held(kBackward) || gameMouse.y == viewHeight - 1,
                                    held(kForward) || gameMouse.y == 0, ticks, forward);
    const FixedPos across = AxisStep(held(kRight) || gameMouse.x == viewWidth - 1,
                                     held(kLeft) || gameMouse.x == 0, ticks, pan);
    const float wheel = OptionLimits.mouseWheelReversed ? -WheelNotches : WheelNotches;
    // Wheel movement counts notches, so it is not scaled by ticks: one notch at a rise of 10 gives
    // 2.
    FixedPos vertical = FixedPos::DivInt(FixedPos::FromFloat(wheel * FixedPos::ToFloat(rise)), 5);
    vertical = vertical + AxisStep(held(kDown), held(kUp), ticks, rise);
    const bool rotating = KeyHeld(map, kRotateLeft) || KeyHeld(map, kRotateRight);
    Rotate(map, KeyHeld(map, kRotateLeft), KeyHeld(map, kRotateRight));
    // Without a step the result is false even if the camera turned; true means that a move was
    // processed.
    if (along.raw == 0 && across.raw == 0 && vertical.raw == 0) {
        if (rotating) {
            map.camera->SetActive();
            UpdateCameraAxes(map);
        }
        StoreGroundPoint(map);
        return false;
    }
    UpdateCameraAxes(map);
    // All three parts pass through ScaledByRise, so changing camRiseSpeed also changes the speed
    // of level movement.
    D3DXVECTOR3 move = map.cameraLeft * ScaledByRise(across) +
                       map.cameraForward * ScaledByRise(along) +
                       map.cameraUp * ScaledByRise(vertical);
    // A purely vertical step skips the object test. A blocked step becomes zero in all three
    // directions, yet the code below still runs and the result is true.
    if (move.x != 0.0f || move.z != 0.0f) {
        CameraBlockedByObjects(*map.camera->GetPosition(), map, move.x, move.y, move.z);
    }
    map.camera->MoveSource(move);
    QV.SetD3DPipeline(1);
    map.camera->SetActive();
    D3DXVECTOR3& position = *map.camera->GetPosition();
    const float lowest = GroundUnder(map, position) + (DebugLowCamera() ? 50.0f : 300.0f);
    // GetPosition points at the camera's own vector, so this assignment moves the camera. With
    // ground at 120 the lowest height is 420, or 170 with the debug setting.
    position.y = std::max(position.y, lowest);
    StoreGroundPoint(map);
    return true;
}

void CameraBlockedByObjects(const D3DXVECTOR3& camera, const BattleMap& map, float& dx, float& dy,
                            float& dz) {
    const D3DXVECTOR3 moved(camera.x + dx, camera.y + dy, camera.z + dz);
    // Values that are not finite cannot be converted to fixed point, and a cell size of zero or
    // less gives no usable grid; in both cases the step stays as it is.
    if (GridCellSize.raw <= 0 || !std::isfinite(moved.x) || !std::isfinite(moved.y) ||
        !std::isfinite(moved.z)) {
        return;
    }
    const FixedVec2 ground{FixedPos::FromFloat(moved.x), FixedPos::FromFloat(moved.z)};
    CellXY cell;
    const auto found = map.cellObjects.find(CellKey(PosToCell(cell, ground)));
    if (found == map.cellObjects.end()) {
        return;
    }
    for (const int32_t index : found->second) {
        // Index 0 and indices beyond the table do not refer to an object here.
        if (index <= 0 || static_cast<size_t>(index) >= map.collisionObjs.size()) {
            continue;
        }
        const CollisionObj& object = *map.collisionObjs[static_cast<size_t>(index)];
        // Only the target point is tested, not the path to it. An object blocks when its top is at
        // or above the camera's new height and its outline contains the point.
        if ((object.flags & 0x1) && FixedPos::ToFloat(object.height) >= moved.y &&
            PointInPolygonList(object.poly, ground)) {
            dx = dy = dz = 0.0f;
            return;
        }
    }
}

void ClampCameraHeight() {
    BattleMap& map = TheMap;
    if (!map.camera) {
        return;
    }
    D3DXVECTOR3& position = *map.camera->GetPosition();
    const float ground = GroundUnder(map, position);
    const float lowest = ground + (DebugLowCamera() ? 50.0f : 200.0f);
    position.y = std::max(position.y, lowest);
    // In the campaign only the lower limit applies.
    if (ActiveFrameServices().CampaignOpen()) {
        return;
    }
    // A limit of 0 or less means that the map sets none. With ground at 100 the lowest height is
    // 300, and a limit of 500 gives a ceiling of 800; the general cap below applies as well.
    if (map.cameraHeightLimit > 0.0f) {
        position.y = std::min(position.y, lowest + map.cameraHeightLimit);
    }
    position.y = std::min(position.y, ground + 250.0f * FixedPos::ToFloat(UnitsPerYard));
}

void MoveCameraTo(FixedVec2 point, float height) {
    if (!TheMap.camera) {
        return;
    }
    TheMap.camera->SetPosition(
        D3DXVECTOR3(FixedPos::ToFloat(point.x), height, FixedPos::ToFloat(point.y)));
    // The given point is stored directly, which avoids rounding it through float. The height is
    // not limited here.
    TheMap.cameraGround = point;
}
