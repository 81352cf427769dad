// The physics modes that keep an entity on the ground or the water after
// every change of its transform, the wrap around the camera, the range check
// and the water test of the world drawing.
#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/world/bsp/QVBspEntity.h"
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
    // The cosine is the flat length over the full length: an edge of (100, 100, 0) gives 100 /
    // 141.4 and so 45 degrees. The result has no sign; SlopeAngles adds it.
    const float flat = std::sqrt(edge.x * edge.x + edge.z * edge.z);
    const float length = D3DXVec3Length(&edge);
    // A vertical or empty edge would divide by zero and counts as level ground.
    if (flat <= 0.0f || length <= 0.0f) {
        return 0.0f;
    }
    // Rounding can push the quotient slightly past 1, where acos would return NaN.
    const float cosine =
        std::clamp((edge.x * edge.x + edge.z * edge.z) / (length * flat), -1.0f, 1.0f);
    return std::acos(cosine) * kDegreesPerRadian;
}

// The pitch and roll of the ground under a square of half size `half` around
// p, turned by the rotation: each angle negative where the ground falls
// away.
void SlopeAngles(const QVTerrain& terrain, const D3DXVECTOR3& p, const D3DXMATRIX& rotation,
                 float half, float* pitch, float* roll) {
    // The order matters below: corners 0 and 1 form the edge along x that gives the roll, corners
    // 3 and 0 the edge along z that gives the pitch. Corner 2 has no say in either angle.
    const D3DXVECTOR3 offsets[4] = {
        {half, 0.0f, half}, {-half, 0.0f, half}, {-half, 0.0f, -half}, {half, 0.0f, -half}};
    D3DXVECTOR3 ground[4];
    float above[4] = {};
    for (int32_t i = 0; i < 4; ++i) {
        D3DXVECTOR3 corner;
        D3DXVec3TransformCoord(&corner, &offsets[i], &rotation);
        corner += p;
        ground[i] = D3DXVECTOR3(corner.x, terrain.GetHeight(corner.x, corner.z), corner.z);
        // The height of the turned corner over the ground, so the larger of two values marks the
        // side where the ground lies lower.
        above[i] = corner.y - ground[i].y;
    }
    *roll = SlopeAngle(ground[0] - ground[1]);
    // With half 50, an unturned square and ground at 0 on the +x side and 100 on the -x side, the
    // edge is (100, -100, 0), which is 45 degrees. Corner 0 hangs higher over the ground than
    // corner 1, so the roll becomes -45.
    if (above[0] >= above[1]) {
        *roll = -*roll;
    }
    *pitch = SlopeAngle(ground[3] - ground[0]);
    // The same rule along z: the pitch turns negative when the ground drops towards -z.
    if (above[3] >= above[0]) {
        *pitch = -*pitch;
    }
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
    // Any other mode leaves the element where it is, but the transform is still read back below.
    default:
        break;
    }
    ElementTransform(&position, &rotation);
}

void QVGameEntity::Physics_Ground() {
    const QVTerrain* terrain = QV.gameEngine.terrain;
    if (!terrain) {
        return;
    }
    if (QVBspEntity* level = BspLevel()) {
        const D3DXVECTOR3 at = level->position;
        // Only the height changes; ground at 120 and a hover height of 15 put the level at 135. A
        // placed level is tried first and ends the method, so no element is moved as well.
        level->position.y = terrain->GetHeight(at.x, at.z) + hoverHeight;
        return;
    }
    QVRenderElement* element = Element();
    const QVEntity* drawn = DrawnEntity();
    if (!element || !drawn) {
        return;
    }
    const D3DXVECTOR3 at = drawn->transform.position;
    element->SetPosition(D3DXVECTOR3(at.x, terrain->GetHeight(at.x, at.z) + hoverHeight, at.z));
}

// Needs no terrain, unlike the ground modes: the height is the project's water height, and x and z
// are kept.
void QVGameEntity::Physics_Float() {
    if (QVBspEntity* level = BspLevel()) {
        level->position.y = QV.gameEngine.projectSettings.settings.waterHeight;
        return;
    }
    QVRenderElement* element = Element();
    if (const QVEntity* drawn = DrawnEntity(); element && drawn) {
        const D3DXVECTOR3 at = drawn->transform.position;
        element->SetPosition(
            D3DXVECTOR3(at.x, QV.gameEngine.projectSettings.settings.waterHeight, at.z));
    }
}

void QVGameEntity::Physics_FloatWave() {
    // The height is set first; the rest only tilts the entity by its place on the wave.
    Physics_Float();
    const QV_GameEngineSettings& s = QV.gameEngine.projectSettings.settings;
    const float* wave = s.physicsValues; // amplitude x, z; frequency x, z; phase speed x, z
    if (QVBspEntity* level = BspLevel()) {
        const D3DXVECTOR3 at = level->position;
        // The amplitudes are in degrees, like the rotation. An amplitude of 4, a frequency of 0.01
        // and no phase give a tilt of 4 at x = 157.08, where the sine reaches 1. The level's yaw
        // is not touched.
        level->rotation.x = wave[0] * std::sin(at.x * wave[2] + s.wavePhaseX);
        level->rotation.z = wave[1] * std::sin(at.z * wave[3] + s.wavePhaseZ);
        return;
    }
    QVRenderElement* element = Element();
    const QVEntity* drawn = DrawnEntity();
    if (!element || !drawn) {
        return;
    }
    const D3DXVECTOR3 at = drawn->transform.position;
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
    // Half a cell each way makes the sampled square one cell wide.
    const float half = static_cast<float>(terrain->cellSize) * 0.5f;
    // Sets the height alone. The angles compare corners with one another, so the hover height
    // cancels out and does not change the tilt.
    Physics_Ground();
    if (QVBspEntity* level = BspLevel()) {
        BspMatchSlope(level, half);
        return;
    }
    QVRenderElement* element = Element();
    const QVEntity* drawn = DrawnEntity();
    if (!element || !drawn) {
        return;
    }
    const D3DXVECTOR3 p = drawn->transform.position;
    // The yaw has to be read before the rotation is cleared, since the final matrix and
    // SetElementMatrix both need it.
    const float yaw = drawn->transform.rotation.y;
    element->SetRotation(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    float pitch = 0.0f;
    float roll = 0.0f;
    SlopeAngles(*terrain, p, drawn->transform.rotationMatrix, half, &pitch, &roll);
    // With D3DX row vectors the left matrix acts first: the mesh is turned by its yaw and then
    // tilted about the world axes, the same axes the slope was measured on. Swapping the factors
    // would make the tilt turn with the entity.
    SetElementMatrix(yaw, matrix::RotationYawPitchRoll(yaw * kRadiansPerDegree, 0.0f, 0.0f) *
                              matrix::RotationYawPitchRoll(0.0f, pitch * kRadiansPerDegree,
                                                           roll * kRadiansPerDegree));
}

// A placed level notes no yaw: its rotation is cleared before the corners are
// turned, and it takes the two angles as its rotation.
void QVGameEntity::BspMatchSlope(QVBspEntity* level, float half) {
    level->rotation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    float pitch = 0.0f;
    float roll = 0.0f;
    // The terrain is used without a test here, so a caller must have checked it, as
    // Physics_MatchSlope does.
    SlopeAngles(*QV.gameEngine.terrain, level->position, identity, half, &pitch, &roll);
    level->rotation = D3DXVECTOR3(pitch, 0.0f, roll);
}

// A character's every mesh entity takes the matrix; otherwise the scene
// entity.
void QVGameEntity::SetElementMatrix(float yaw, const D3DXMATRIX& rotationMatrix) {
    // Only the yaw goes into the rotation angles; the pitch and roll of the slope are held by the
    // matrix alone.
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
    D3DXVECTOR3 at;
    D3DXVECTOR3 degrees;
    // ElementTransform serves here as a test for something to wrap; its results go into locals, so
    // a failed call leaves the entity's position alone.
    if (engine.projectSettings.settings.noWrap || !engine.terrain ||
        !ElementTransform(&at, &degrees)) {
        return false;
    }
    const D3DXVECTOR3 before = position;
    if (characterEntity) {
        engine.CharacterCoordinateFix(characterEntity);
    } else if (QVBspEntity* level = BspLevel()) {
        engine.BSPEntityCoordinateFix(level);
    } else {
        engine.EntityCoordinateFix(sceneEntity);
    }
    // The element was wrapped, not the entity, so the new place is copied back. The angles go to a
    // local and the entity's own rotation stays as it is.
    ElementTransform(&position, &degrees);
    // The collision level is placed separately and must follow the wrap too; a null one is
    // accepted.
    engine.BSPEntityCoordinateFix(static_cast<QVBspEntity*>(collisionBspEntity));
    return position.x != before.x || position.z != before.z;
}

// Rewrites the in-range flag on each call. Without a terrain an entity counts as in range whatever
// its distance.
void QVGameEntity::CheckRange(QVEntity* drawn, float range) {
    const QVCamera* camera = QV.activeCamera;
    bool inRange = true;
    if (QV.gameEngine.terrain) {
        // Compares the first 11 characters only, so any name that begins this way passes, however
        // far off and whether its node was seen or not.
        const bool water = drawn && std::strncmp(drawn->name.c_str(), "water_plane", 11) == 0;
        const bool seen = currentNode && currentNode->visible && drawn && camera &&
                          std::fabs(drawn->transform.position.x - camera->position.x) < range &&
                          std::fabs(drawn->transform.position.z - camera->position.z) < range;
        inRange = water || seen;
    }
    flags = static_cast<uint16_t>(inRange ? flags | QV_GE_IN_RANGE : flags & ~QV_GE_IN_RANGE);
}

int32_t QVGameEntity::GetWaterIntersection() {
    // Clears bits 16, 32 and 64, the three possible results. The new one is only returned, not
    // stored here.
    visibility &= 0x8F;
    if (!sceneEntity || !sceneEntity->object) {
        return 64;
    }
    // The start values lie outside ordinary heights so that the first corner replaces both. With
    // no segments, lowest stays at 1e10 and the result is 16.
    float lowest = 1e10f;
    float highest = -1e9f;
    const QVObject* mesh = sceneEntity->object;
    for (int32_t i = 0; i < sceneEntity->SegmentRecords(); ++i) {
        const QVBoundingBox& box = mesh->segments[static_cast<size_t>(i)]->boundingBox;
        for (const D3DXVECTOR3& corner : box.corners) {
            // A turned segment can have its lowest point at any corner, so all the corners are
            // taken to world space before comparing.
            D3DXVECTOR3 world;
            D3DXVec3TransformCoord(&world, &corner, &sceneEntity->segmentMatrices[i]);
            lowest = std::min(lowest, world.y);
            highest = std::max(highest, world.y);
        }
    }
    const float water = QV.gameEngine.projectSettings.settings.waterHeight;
    // With water at 50, a lowest point of 60 gives 16 (above), a highest point of 40 gives 32
    // (below), and a span from 30 to 70 gives 64. Just touching the surface counts as 64.
    return lowest > water ? 16 : highest < water ? 32 : 64;
}

} // namespace Quorvane
