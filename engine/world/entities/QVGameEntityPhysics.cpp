// The physics modes that keep an entity on the ground or the water after
// every change of its transform, the wrap around the camera, the range check
// and the water test of the world drawing.
#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/world/entities/QVGameEntity.h"
#include "engine/world/terrain/QVTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quorvane {
namespace {

constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;

// The angle between a ground edge and the horizontal, in degrees.
float SlopeAngle(const D3DXVECTOR3& edge) {
    const float flat = std::sqrt(edge.x * edge.x + edge.z * edge.z);
    const float length = D3DXVec3Length(&edge);
    if (flat <= 0.0f || length <= 0.0f) {
        return 0.0f;
    }
    const float cosine =
        std::clamp((edge.x * edge.x + edge.z * edge.z) / (length * flat), -1.0f, 1.0f);
    return std::acos(cosine) * kDegreesPerRadian;
}

} // namespace

// The element follows the mode and the entity takes its place back.
void QVGameEntity::AdjustPhysics() {
    switch (physicsMode) {
    case 1:
        Physics_Ground();
        break;
    case 2:
        Physics_MatchSlope();
        break;
    case 3:
        Physics_Float();
        break;
    case 4:
        Physics_FloatWave();
        break;
    default:
        break;
    }
    if (const QVEntity* drawn = DrawnEntity()) {
        position = drawn->transform.position;
        rotation = drawn->transform.rotation;
    }
}

void QVGameEntity::Physics_Ground() {
    QVRenderElement* element = Element();
    const QVEntity* drawn = DrawnEntity();
    const QVTerrain* terrain = QV.gameEngine.terrain;
    if (!element || !drawn || !terrain) {
        return;
    }
    const D3DXVECTOR3 at = drawn->transform.position;
    element->SetPosition(D3DXVECTOR3(at.x, terrain->GetHeight(at.x, at.z) + hoverHeight, at.z));
}

void QVGameEntity::Physics_Float() {
    QVRenderElement* element = Element();
    if (const QVEntity* drawn = DrawnEntity(); element && drawn) {
        const D3DXVECTOR3 at = drawn->transform.position;
        element->SetPosition(
            D3DXVECTOR3(at.x, QV.gameEngine.projectSettings.settings.waterHeight, at.z));
    }
}

void QVGameEntity::Physics_FloatWave() {
    Physics_Float();
    QVRenderElement* element = Element();
    const QVEntity* drawn = DrawnEntity();
    if (!element || !drawn) {
        return;
    }
    const QV_GameEngineSettings& s = QV.gameEngine.projectSettings.settings;
    const D3DXVECTOR3 at = drawn->transform.position;
    const float* wave = s.physicsValues; // amplitude x, z; frequency x, z; phase speed x, z
    // A character takes the phase inside the product.
    const float argumentX =
        characterEntity ? (at.x + s.wavePhaseX) * wave[2] : at.x * wave[2] + s.wavePhaseX;
    const float argumentZ =
        characterEntity ? (at.z + s.wavePhaseZ) * wave[3] : at.z * wave[3] + s.wavePhaseZ;
    element->SetRotation(D3DXVECTOR3(wave[0] * std::sin(argumentX), drawn->transform.rotation.y,
                                     wave[1] * std::sin(argumentZ)));
}

void QVGameEntity::Physics_MatchSlope() {
    const QVTerrain* terrain = QV.gameEngine.terrain;
    if (!terrain) {
        return;
    }
    const float half = static_cast<float>(terrain->cellSize) * 0.5f;
    Physics_Ground();
    QVRenderElement* element = Element();
    const QVEntity* drawn = DrawnEntity();
    if (!element || !drawn) {
        return;
    }
    const D3DXVECTOR3 p = drawn->transform.position;
    const float yaw = drawn->transform.rotation.y;
    element->SetRotation(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    const D3DXVECTOR3 offsets[4] = {
        {half, 0.0f, half}, {-half, 0.0f, half}, {-half, 0.0f, -half}, {half, 0.0f, -half}};
    D3DXVECTOR3 ground[4];
    float above[4] = {};
    for (int32_t i = 0; i < 4; ++i) {
        D3DXVECTOR3 corner;
        D3DXVec3TransformCoord(&corner, &offsets[i], &drawn->transform.rotationMatrix);
        corner += p;
        ground[i] = D3DXVECTOR3(corner.x, terrain->GetHeight(corner.x, corner.z), corner.z);
        above[i] = corner.y - ground[i].y;
    }
    float roll = SlopeAngle(ground[0] - ground[1]);
    if (above[0] >= above[1]) {
        roll = -roll;
    }
    float pitch = SlopeAngle(ground[3] - ground[0]);
    if (above[3] >= above[0]) {
        pitch = -pitch;
    }
    SetElementMatrix(yaw, matrix::RotationYawPitchRoll(yaw * kRadiansPerDegree, 0.0f, 0.0f) *
                              matrix::RotationYawPitchRoll(0.0f, pitch * kRadiansPerDegree,
                                                           roll * kRadiansPerDegree));
}

// A character's every mesh entity takes the matrix; otherwise the scene
// entity.
void QVGameEntity::SetElementMatrix(float yaw, const D3DXMATRIX& rotationMatrix) {
    const auto set = [&](QVEntity* e) {
        e->transform.rotation.y = yaw;
        e->transform.rotationMatrix = rotationMatrix;
        e->entityFlags |= QV_ENTITY_CHANGED;
    };
    if (characterEntity) {
        for (QVEntity* e : characterEntity->meshEntities) {
            set(e);
        }
    } else if (sceneEntity) {
        set(sceneEntity);
    }
}

bool QVGameEntity::CoordinateFix() {
    QVGameEngine& engine = QV.gameEngine;
    const QVEntity* drawn = DrawnEntity();
    if (engine.projectSettings.settings.noWrap || !engine.terrain || !drawn) {
        return false;
    }
    const D3DXVECTOR3 before = position;
    if (characterEntity) {
        engine.CharacterCoordinateFix(characterEntity);
    } else {
        engine.EntityCoordinateFix(sceneEntity);
    }
    position = drawn->transform.position;
    return position.x != before.x || position.z != before.z;
}

void QVGameEntity::CheckRange(QVEntity* drawn, float range) {
    const QVCamera* camera = QV.activeCamera;
    bool inRange = true;
    if (QV.gameEngine.terrain) {
        const bool water = drawn && std::strncmp(drawn->name.c_str(), "water_plane", 11) == 0;
        const bool seen = currentNode && currentNode->visible && drawn && camera &&
                          std::fabs(drawn->transform.position.x - camera->position.x) < range &&
                          std::fabs(drawn->transform.position.z - camera->position.z) < range;
        inRange = water || seen;
    }
    flags = static_cast<uint16_t>(inRange ? flags | QV_GE_IN_RANGE : flags & ~QV_GE_IN_RANGE);
}

int32_t QVGameEntity::GetWaterIntersection() {
    visibility &= 0x8F;
    if (!sceneEntity || !sceneEntity->object) {
        return 64;
    }
    float lowest = 1e10f;
    float highest = -1e9f;
    const QVObject* mesh = sceneEntity->object;
    for (int32_t i = 0; i < sceneEntity->SegmentRecords(); ++i) {
        const QVBoundingBox& box = mesh->segments[static_cast<size_t>(i)]->boundingBox;
        for (const D3DXVECTOR3& corner : box.corners) {
            D3DXVECTOR3 world;
            D3DXVec3TransformCoord(&world, &corner, &sceneEntity->segmentMatrices[i]);
            lowest = std::min(lowest, world.y);
            highest = std::max(highest, world.y);
        }
    }
    const float water = QV.gameEngine.projectSettings.settings.waterHeight;
    return lowest > water ? 16 : highest < water ? 32 : 64;
}

} // namespace Quorvane
