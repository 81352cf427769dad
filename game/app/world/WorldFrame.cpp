#include "game/app/shared/WorldFrame.h"

#include "game/app/shared/Camera.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "engine/world/terrain/QVTerrain.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/UiUtilities.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/fixed/FixedPose.h"
#include "game/foundation/fixed/Polygon.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/BattleMap.h"

#include <algorithm>

namespace {

// The minimum display size and colour depth the game runs at.
constexpr int32_t kMinWidth = 1024;
constexpr int32_t kMinHeight = 768;

FixedVec2 GroundPoint(const Quorvane::QVCamera& camera) {
    return FixedVec2::FromFloats(camera.position.x, camera.position.z);
}

void KeepInsideMap(Quorvane::QVCamera& camera) {
    const auto low = static_cast<float>(CameraMargin);
    const auto high = static_cast<float>(MapSize - CameraMargin);
    camera.position.x = std::max(low, std::min(camera.position.x, high));
    camera.position.z = std::max(low, std::min(camera.position.z, high));
}

void KeepOnLeash(const BattleMap& map, Quorvane::QVCamera& camera) {
    if (IsCampaignMap != 0 || !map.leashTarget || map.leashRadius.raw == 0) {
        return;
    }
    const FixedVec2 target = *map.leashTarget;
    const FixedVec2 ground = GroundPoint(camera);
    if (FixedVec2::DistanceSq(target, ground) <= map.leashRadiusSq) {
        return;
    }
    FixedVec2 direction = FixedVec2::Difference(target, ground);
    FixedVec2::Normalize(direction);
    const FixedVec2 held = FixedPose::PointAhead(FixedPose{target, direction}, map.leashRadius);
    camera.position.x = FixedVec2::XToFloat(held);
    camera.position.z = FixedVec2::YToFloat(held);
    ClampCameraHeight();
}

void StepSky(BattleMap& map, int32_t ticks) {
    if (map.skyMode == 1 || map.skyMode == 2) {
        map.skyStepCountdown -= ticks;
        if (map.skyStepCountdown <= 0) {
            StepSkyTransition(map);
            map.skyStepCountdown = 180;
        }
        return;
    }
    if (!map.skyMaterial) {
        return;
    }
    const float alpha = map.skyMaterial->diffuse[3];
    if (map.skyMode == 8 && alpha != 0.0f) {
        SetNightSky(map);
    } else if (map.skyMode == 4 && alpha != static_cast<float>(map.daySkyAlpha & 0xFF)) {
        SetDaySky(map);
    }
}

void MarkVisibleCells(BattleMap& map) {
    if (CoarseGridSize <= 0) {
        return;
    }
    for (CoarseCell& cell : map.coarseCells) {
        bool seen = QuadIntersectsPolygon(map.viewQuad, cell.corners, 4);
        for (int corner = 0; corner < 4 && !seen; ++corner) {
            seen = PointInQuad(cell.corners[corner], map.viewQuad);
        }
        cell.visible = seen ? 1 : 0;
    }
}

} // namespace

void ChooseDisplayMode(int32_t index, int32_t& width, int32_t& height) {
    if (index >= 0) {
        int32_t found = -1;
        for (const Quorvane::QVVideoMode& mode : QV.modeTable) {
            if (mode.id == -1) {
                break;
            }
            if (mode.width < kMinWidth || mode.height < kMinHeight || mode.bitsPerPixel != 32) {
                continue;
            }
            ++found;
            width = mode.width;
            height = mode.height;
            if (found == index) {
                break;
            }
        }
    }
    if (width < kMinWidth || height < kMinHeight) {
        width = kMinWidth;
        height = kMinHeight;
    }
}

void ComputeViewQuad(BattleMap& map) {
    const Quorvane::QVCamera& camera = *map.camera;
    const FixedPos yard = UnitsPerYard;
    const FixedVec2 facing = FixedVec2::FromFloats(camera.direction.x, camera.direction.z);
    const FixedPos far = FixedPos::FromInt(map.viewDistance) + FixedPos::MulInt(yard, 10);
    const FixedVec2 base =
        FixedPose::PointBehind(FixedPose{GroundPoint(camera), facing}, FixedPos::MulInt(yard, 10));
    const FixedVec2 nearLeft =
        FixedPose::PointLeft(FixedPose{base, facing}, FixedPos::MulInt(yard, 250));
    const FixedVec2 nearRight =
        FixedPose::PointRight(FixedPose{base, facing}, FixedPos::MulInt(yard, 250));
    FixedVec2 leftFacing = facing;
    FixedVec2 rightFacing = facing;
    FixedVec2::RotateDeg(leftFacing, FixedPos::FromInt(5), true);
    FixedVec2::RotateDeg(rightFacing, FixedPos::FromInt(5), false);
    map.viewQuad[0] = nearLeft;
    map.viewQuad[1] = FixedPose::PointAhead(FixedPose{nearLeft, leftFacing}, far);
    map.viewQuad[2] = FixedPose::PointAhead(FixedPose{nearRight, rightFacing}, far);
    map.viewQuad[3] = nearRight;
}

void UpdateWorld(BattleMap& map, int32_t ticks) {
    if (!map.camera) {
        return;
    }
    KeepInsideMap(*map.camera);
    KeepOnLeash(map, *map.camera);
    StepSky(map, ticks);
    ComputeViewQuad(map);
    MarkVisibleCells(map);
    if (map.terrain) {
        map.terrain->Update();
    }
}

bool IsInViewQuad(const BattleMap& map, FixedVec2 point) {
    return IsCampaignMap != 0 || PointInQuad(point, map.viewQuad);
}

bool DrawObjectAllowed(const BattleMap& map, bool drawable, const D3DXVECTOR3& position) {
    if (!drawable) {
        return false;
    }
    if (IsCampaignMap != 0) {
        return true;
    }
    if (map.showObjects == 0 || map.plainView != 0 || !map.camera) {
        return false;
    }
    const FixedVec2 point = FixedVec2::FromVector3(position);
    return IsInViewQuad(map, point) &&
           SquaredMapDistance(point, GroundPoint(*map.camera)) < OptionLimits.objectClipSq;
}
