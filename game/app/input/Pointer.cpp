// The pointer over the battle view once per main-loop pass: clicks go to
// the custom screens or select units, the right button orders moves, and a
// captured mouse turns the camera.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/input/MainWnd.h"
#include "game/app/shared/Camera.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/map/BattleMap.h"
#include "game/map/PickGround.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/VirtualKeys.h"

namespace {

// While this holds, pointer input belongs to the custom screen or the GUI, and the battle view
// neither turns, selects nor orders.
bool ScreenOrGuiHasInput() {
    return ActiveFrameServices().ScreenFrameMode() != 0 ||
           ActiveGuiServices().CurrentInputMode(true) != 0;
}

bool BattleLoaded() {
    return ActiveGuiServices().BattleTerrainLoaded();
}

// The map plane is the world's x and z; the height in y is dropped.
FixedVec2 ToMap(const D3DXVECTOR3& point) {
    return FixedVec2{FixedPos::FromFloat(point.x), FixedPos::FromFloat(point.z)};
}

// In a campaign the town under the pointer, faced away from the camera
// (north when the camera stands over it); false without a town.
bool PickTownTarget(FixedVec2& target, FixedVec2& facing) {
    if (!ActiveFrameServices().TownAtScreen(gameMouse.x, gameMouse.y, target)) {
        return false;
    }
    facing = TheMap.camera ? target - ToMap(TheMap.camera->position) : FixedVec2{};
    // A zero vector has no direction to normalize. It arises without a camera or with the camera
    // exactly over the town.
    if (facing.x.raw == 0 && facing.y.raw == 0) {
        facing = FixedVec2::FromInts(0, 1);
    }
    FixedVec2::Normalize(facing);
    return true;
}

// The ground under the press point and the facing towards the pointer;
// false when either pick misses or the two points are the same. In a
// campaign the town under the pointer.
bool PickTargetAndFacing(FixedVec2& target, FixedVec2& facing) {
    if (ActiveFrameServices().CampaignOpen()) {
        return PickTownTarget(target, facing);
    }
    D3DXVECTOR3 start;
    D3DXVECTOR3 end;
    if (!PickGround(gameMouse.rightPressX, gameMouse.rightPressY, 0.0f, start) ||
        !PickGround(gameMouse.x, gameMouse.y, 0.0f, end)) {
        return false;
    }
    // The press point is the destination and the drag gives the facing. A press over (100, 100)
    // with the pointer over (100, 200) yields the facing (0, 1).
    target = ToMap(start);
    facing = ToMap(end) - target;
    if (facing.x.raw == 0 && facing.y.raw == 0) {
        return false;
    }
    FixedVec2::Normalize(facing);
    return true;
}

// Null until both the registry and its manager exist, so callers must check.
CQKVBaseMgr* GuiShell() {
    return App.layoutRegistry ? App.layoutRegistry->manager.get() : nullptr;
}

void DragPreview() {
    CQKVBaseMgr* shell = GuiShell();
    if (!shell || !shell->rightButtonHeld || App.paused || ScreenOrGuiHasInput() ||
        !BattleLoaded()) {
        return;
    }
    FixedVec2 target;
    FixedVec2 facing;
    // A failed pick leaves the previous preview in place.
    if (PickTargetAndFacing(target, facing)) {
        MovePreviewTarget = target;
        MovePreviewFacing = facing;
        // With the pointer equal to the press point again, HandlePointer sees no movement until a
        // new position comes in.
        gameMouse.x = gameMouse.rightPressX;
        gameMouse.y = gameMouse.rightPressY;
    }
}

void LookStep(CMainWnd& window, BattleMap& map) {
    ShowGameCursor(false);
    // Marks this tick as used, which limits MouseLook to one step per tick.
    window.lookStamp = static_cast<int32_t>(App.totalRealTicks);
    window.cursorVisible = false;
    UpdateCameraAxes(map);
    D3DXVECTOR3& rotation = map.camera->rotation;
    // Each pixel turns 0.2 degrees, so 30 pixels to the right add 6. A heading of 358 becomes 364
    // and wraps to 4; one correction is enough for any move under 1800 pixels.
    rotation.y += static_cast<float>(gameMouse.x - gameMouse.rightPressX) * 0.2f;
    if (rotation.y >= 360.0f) {
        rotation.y -= 360.0f;
    } else if (rotation.y < 0.0f) {
        rotation.y += 360.0f;
    }
    rotation.x =
        LimitPitch(rotation.x + static_cast<float>(gameMouse.rightPressY - gameMouse.y) * 0.4f);
    rotation.z = 0.0f;
    QV.SetD3DPipeline(1);
    map.camera->SetActive();
    // SetCursorPos takes screen coordinates, hence the conversion. The cursor goes back to the
    // press point so that the next step measures only new movement.
    POINT back{gameMouse.rightPressX, gameMouse.rightPressY};
    ClientToScreen(window.window, &back);
    SetCursorPos(back.x, back.y);
    // The stored position must follow the cursor, or the same offset would turn the camera again.
    gameMouse.x = gameMouse.rightPressX;
    gameMouse.y = gameMouse.rightPressY;
}

} // namespace

FixedVec2 MovePreviewTarget = {};
FixedVec2 MovePreviewFacing = {};

// Level is both 0 and 360, with one side running up to 60 and the other down to 300. So 70 becomes
// 60, 250 becomes 300, and a step across level stops there: -2 gives 360 and 365 gives 0.
float LimitPitch(float pitch) {
    if (pitch > 60.0f && pitch < 200.0f) {
        return 60.0f;
    }
    if (pitch > 199.0f && pitch < 300.0f) {
        return 300.0f;
    }
    if (pitch > 360.0f) {
        return 0.0f;
    }
    return pitch < 0.0f ? 360.0f : pitch;
}

// The order matters: OrderMoveAtPointer needs the real pointer position, and DragPreview sets it
// back to the press point.
void CMainWnd::HandlePointer() {
    if (gameMouse.leftPressed && ActiveFrameServices().ScreenFrameMode() != 0) {
        ActiveFrameServices().ScreenMouseDown(gameMouse.x, gameMouse.y);
    }
    if (gameMouse.leftClicked) {
        ClickBattleView();
    }
    if (gameMouse.x != gameMouse.rightPressX || gameMouse.y != gameMouse.rightPressY) {
        MouseLook();
    }
    if (gameMouse.rightClicked) {
        OrderMoveAtPointer();
    }
    DragPreview();
}

void CMainWnd::MouseLook() {
    // Visible by default; LookStep hides it again, so the cursor returns once looking ends.
    cursorVisible = true;
    if (App.quitRequested) {
        return;
    }
    if (ScreenOrGuiHasInput()) {
        ActiveFrameServices().ScreenHover(gameMouse.x, gameMouse.y);
        return;
    }
    ActiveFrameServices().CheckCurrentUnit(gameMouse.x, gameMouse.y);
    CQKVBaseMgr* shell = GuiShell();
    const MouseCaptureMode capture = shell ? shell->captureMode : CaptureNone;
    const bool looking =
        capture == CaptureCtrlHeld || capture == CaptureToolBarDrag || capture == CaptureMiddleDrag;
    if (looking && TheMap.camera && App.inBattleFrame &&
        lookStamp != static_cast<int32_t>(App.totalRealTicks)) {
        LookStep(*this, TheMap);
    }
    // Runs after the step as well, so the axes match the new rotation.
    UpdateCameraAxes(TheMap);
}

void ClickBattleView() {
    if (ScreenOrGuiHasInput()) {
        ActiveFrameServices().ScreenClickAt(gameMouse.x, gameMouse.y);
        return;
    }
    if (BattleLoaded()) {
        ActiveFrameServices().PickUnitAtScreen(gameMouse.x, gameMouse.y);
    }
}

void OrderMoveAtPointer() {
    // A pause blocks move orders in battle, but not while a campaign is open.
    const bool halted = App.paused && !ActiveFrameServices().CampaignOpen();
    if (halted || ScreenOrGuiHasInput() || !BattleLoaded() ||
        ActiveGuiServices().HitTestCurrentUnit(gameMouse.x, gameMouse.y, true)) {
        return;
    }
    FixedVec2 target;
    FixedVec2 facing;
    if (!PickTargetAndFacing(target, facing)) {
        return;
    }
    // The preview takes over the values of the order, so both show the same target and facing.
    MovePreviewTarget = target;
    MovePreviewFacing = facing;
    // GetKeyState sets the top bit while a key is down, which makes the result negative. Alt held
    // sends 0x20 and the alternate form.
    const bool alternate = GetKeyState(VK_MENU) < 0;
    ActiveFrameServices().OrderMoveToPoint(target, facing, alternate ? 0x20u : 0u, alternate);
}
