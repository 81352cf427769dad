/*
 * Picks which of a sprite's directional frames faces the camera, from the angle between its pose
 * and the camera's ground position.
 */
#include "game/map/SpriteViewFrame.h"

#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "game/foundation/fixed/FixedPose.h"
#include "game/map/GfxSprite.h"

int32_t SpriteViewFrame(const FixedPose& pose, const GfxSprite* sprite, bool reversed) {
    const Quorvane::QVCamera* camera = QV.activeCamera;
    if (!sprite || sprite->directions <= 1 || !camera) {
        return 0;
    }
    const FixedVec2 eye = FixedVec2::FromFloats(camera->position.x, camera->position.z);
    FixedPose seen = pose;
    if (reversed) {
        seen.facing = FixedVec2{FixedPos{} - seen.facing.x, FixedPos{} - seen.facing.y};
    }
    const FixedPos a = FixedPose::AngleTo(seen, eye, true);
    const FixedPos s = sprite->halfAngleStep;
    if (a > s && a < FixedPos::FromInt(360) - s) {
        // With 8 directions, an angle of 100 gives 77.5 / 45 = 1.72, so frame 2; angles within
        // half a step of 0 or 360 fall through to 0.
        return static_cast<int32_t>(FixedRoundHalfUp(FixedDiv(a - s, sprite->angleStep)));
    }
    return 0;
}
