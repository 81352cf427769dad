// The battle camera: moved by the camera keys, the wheel and the screen
// edges, turned by the mouse, kept above the ground and out of tall
// buildings; clicks on the battlefield become selections and move orders;
// and the hardware mouse cursor made from a Windows cursor.
#pragma once

#include "game/foundation/fixed/FixedVec.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/D3DXMath.h"
#include "platform/win32/WinUser.h"

struct BattleMap;

// One keyboard step for the frame's ticks; with `movementOff` only the two
// rotation keys act. True when the camera was translated.
bool MoveCameraByKeys(BattleMap& map, int32_t ticks, bool movementOff);
// Zeroes the move when the moved camera would stand inside a tall object.
void CameraBlockedByObjects(const D3DXVECTOR3& camera, const BattleMap& map, float& dx, float& dy,
                            float& dz);
// Per frame: at least 200 over the ground, and under the scenario's and the
// 250-yard caps outside a campaign.
void ClampCameraHeight();
// Up, and the horizontal forward and left vectors of the camera.
void UpdateCameraAxes(BattleMap& map);
void MoveCameraTo(FixedVec2 point, float height);
// A pitch moved by the mouse, kept within 60 degrees of level.
float LimitPitch(float pitch);
// The move order being dragged out: the ground target and the unit facing.
extern FixedVec2 MovePreviewTarget;
extern FixedVec2 MovePreviewFacing;
// The left button was released over the battle view.
void ClickBattleView();
// The right button was released over the battle view.
void OrderMoveAtPointer();

// The cursor's picture as the device cursor with its hot spot; the last
// failing result or 0.
HRESULT SetDeviceCursor(IDirect3DDevice9* device, HCURSOR cursor);
void ShowGameCursor(bool show);
