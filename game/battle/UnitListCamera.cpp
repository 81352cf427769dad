// The battle camera (the opening view, jumps to a unit, following the
// current unit), steering the player's own unit from the keyboard, and the
// current unit's debug lines.
#include "engine/scene/QVCamera.h"
#include "game/app/shared/Camera.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/MpQueueCommand.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/fixed/FixedPose.h"
#include "game/foundation/text/FormatString.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundHeight.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "platform/win32/VirtualKeys.h"

#include <string_view>

namespace {

constexpr int32_t kJumpAheadYards = 40;
constexpr float kJumpHeight = 500.0f;
constexpr float kJumpPitch = 359.0f;
constexpr float kFollowHeight = 200.0f;
constexpr float kStartX = 20.0f;
constexpr float kStartHeight = 17000.0f;
constexpr float kStartPitch = 330.0f;
constexpr float kStartYaw = 270.0f;
constexpr uint32_t kDriveFlags = 0xE;

FixedPos Yards(int32_t yards) {
    return FixedPos::MulInt(UnitsPerYard, yards);
}

// The point lies along the unit's own facing, so it moves round with the unit as it turns.
FixedVec2 PointAhead(const CUnit& unit, FixedPos distance) {
    return FixedPose::PointAhead(FixedPose{unit.Location(), unit.Facing()}, distance);
}

float GroundAt(FixedVec2 point) {
    FixedPos height;
    GroundHeightAt(TheMap, height, point);
    return FixedPos::ToFloat(height);
}

// The yaw that looks from the point back at the unit.
float YawToward(FixedVec2 from, const CUnit& unit) {
    const FixedPose south{from, FixedVec2::FromInts(0, -1)};
    // The yaw is the measured angle taken from a full turn: 90 degrees becomes 270, and 0 becomes
    // 360 rather than 0.
    return 360.0f - FixedPos::ToFloat(FixedPose::AngleTo(south, unit.Location(), true));
}

void ActivateCamera(Quorvane::QVCamera& camera) {
    camera.SetActive();
    UpdateCameraAxes(TheMap);
}

bool KeyHeld(size_t binding) {
    // GetKeyState sets the high bit of its 16-bit result while a key is down, which makes the
    // value negative. The DriveKey values double as indexes into the camera key bindings.
    return GetKeyState(TheMap.cameraKeys[binding]) < 0;
}

// The bindings that steer the unit, in the order they win: forward, about,
// wheel left, wheel right, halt, run.
enum DriveKey : size_t { kForward, kAbout, kWheelLeft, kWheelRight, kHalt, kRun, kDriveKeys };

bool DriveCommand(const CUnit& unit, GameCommand& command) {
    const FixedPose pose{unit.Location(), unit.Facing()};
    // The names must stay in DriveKey order, because the same key number picks both the binding
    // and the command.
    static constexpr std::string_view kNames[kDriveKeys] = {"movedir",    "wheeldir", "wheelleft",
                                                            "wheelright", "stop",     "run"};
    size_t key = 0;
    // The first held key wins, so forward held together with halt still moves the unit.
    while (key < kDriveKeys && !KeyHeld(key))
        ++key;
    if (key == kDriveKeys)
        return false;
    command.code = CommandCodeFromName(kNames[key]);
    // Every order starts from the unit's present position and facing. Forward then moves the point
    // ahead by the "hitsmove" option, about reverses the facing, and the other keys send both as
    // they stand.
    command.point = pose.position;
    command.point2 = pose.facing;
    if (key == kForward)
        command.point = FixedPose::PointAhead(pose, Yards(OptionValue("hitsmove")));
    else if (key == kAbout)
        command.point2 = -pose.facing;
    return true;
}

} // namespace

void UnitList::CameraToUnit(int32_t which) {
    CUnit* unit = nullptr;
    // Only request 0 with a player key set goes to the selected unit, which is selected again
    // here; any other request uses the current unit.
    if (which == 0 && App.playerKey.levels[0] != 0) {
        unit = GetSelectedUnit();
        if (unit)
            SelectUnit(*unit);
    } else {
        unit = CurrentUnit();
    }
    // An enemy unit can be jumped to only while it is seen, so the camera does not give away a
    // hidden one.
    if (!unit || (!unit->IsPlayerSide() && !unit->m_seen) || !TheMap.camera)
        return;
    // The camera stands ahead of the unit and looks back at it, so the unit is seen from the
    // front. The map's y becomes the camera's z, as the camera's own y is height.
    const FixedVec2 target = PointAhead(*unit, Yards(kJumpAheadYards));
    Quorvane::QVCamera& camera = *TheMap.camera;
    camera.SetPosition(D3DXVECTOR3(FixedPos::ToFloat(target.x), GroundAt(target) + kJumpHeight,
                                   FixedPos::ToFloat(target.y)));
    camera.SetRotation(D3DXVECTOR3(kJumpPitch, YawToward(target, *unit), 0.0f));
    ActivateCamera(camera);
    CheckCurrentUnit();
}

// Puts the camera at a fixed height near the low x edge of the map, halfway along the other axis.
// The current unit is checked even when there is no camera yet.
void UnitList::SetStartCamera() {
    if (TheMap.camera) {
        TheMap.camera->SetPosition(
            D3DXVECTOR3(kStartX, kStartHeight, static_cast<float>(MapSize) / 2.0f));
        TheMap.camera->SetRotation(D3DXVECTOR3(kStartPitch, kStartYaw, 0.0f));
        ActivateCamera(*TheMap.camera);
    }
    CheckCurrentUnit();
}

void UnitList::UpdateFollowCamera(int32_t mode) {
    const CUnit* unit = CurrentUnit();
    if (!unit || !TheMap.camera)
        return;
    // Following ends once the current unit is not on the player's side. The application's setting
    // and the script variable are cleared together so that they do not disagree.
    if (!unit->IsPlayerSide()) {
        App.followUnit = 0;
        if (App.variables)
            App.variables->SetNumber("#followmode", 0);
        return;
    }
    const FixedVec2 target = PointAhead(*unit, Yards(1));
    Quorvane::QVCamera& camera = *TheMap.camera;
    D3DXVECTOR3 position = *camera.GetPosition();
    position.x = FixedPos::ToFloat(target.x);
    position.z = FixedPos::ToFloat(target.y);
    // Mode 1 also sets the direction and the height above ground. Other modes move the camera
    // across the map only, so the player's own angle and height are kept.
    if (mode == 1) {
        camera.SetRotation(D3DXVECTOR3(0.0f, YawToward(target, *unit), 0.0f));
        position.y = GroundAt(target) + kFollowHeight;
    }
    camera.SetPosition(position);
    ActivateCamera(camera);
}

// Returns true only when a drive key produced an order. Without a selected unit it returns before
// the camera keys are read.
bool UnitList::DriveSelectedUnit(int32_t ticks) {
    const CUnit* unit = GetSelectedUnit();
    if (!unit)
        return false;
    GameCommand command = FreshGameCommand();
    const bool chosen = DriveCommand(*unit, command);
    // The camera moves whether or not a drive key was held, so this has to come before the early
    // return.
    MoveCameraByKeys(TheMap, ticks, true);
    if (!chosen)
        return false;
    command.unitId = unit->m_id;
    command.flags = kDriveFlags;
    // In a multiplayer session the order goes into the session's queue instead of being handled
    // here at once.
    if (MpSession)
        MpQueueCommand(*MpSession, command);
    else
        HandleUserCommand(command, true);
    return true;
}

void UnitList::FormatSelectionDebug(std::string& out) const {
    const CUnit* unit = CurrentUnit();
    if (!unit) {
        out.clear();
        return;
    }
    const FixedVec2 at = unit->Location();
    const FixedVec2 facing = unit->Facing();
    // SEL shows map x, ground height and map y, in that order; M/F is morale and fatigue, and S
    // the unit's state number.
    FormatString(out, "SEL(%.2f,%.2f,%.2f) DIR(%.2f,%.2f) M/F(%d,%d) S(%u)",
                 FixedPos::ToDouble(at.x), static_cast<double>(GroundAt(at)),
                 FixedPos::ToDouble(at.y), FixedPos::ToDouble(facing.x),
                 FixedPos::ToDouble(facing.y), unit->AttributeValue(kAttrMorale),
                 unit->AttributeValue(kAttrFatigue), static_cast<unsigned>(unit->m_state));
}

void UnitList::ShowCurrentTargeting() const {
    if (CUnit* unit = CurrentUnit(); unit && OptionValue("showtarget") != 0)
        unit->TargetingText();
}
