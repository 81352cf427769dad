/*
 * Finds where the line of sight through a screen point meets the terrain. WorldRay turns the point
 * into a world-space segment, and PickGround steps along it, comparing each position with the
 * height from GroundUnder. An active viewport and camera are required.
 */
#include "game/map/PickGround.h"

#include "engine/core/QVEngine.h"
#include "engine/core/QVViewport.h"
#include "engine/scene/QVCamera.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundHeight.h"

namespace {

struct Ray {
    D3DXVECTOR3 nearPoint;
    D3DXVECTOR3 farPoint;
};

// The ray in world space: from the eye (at the camera's height) to the far
// point one ray length deep.
Ray WorldRay(int screenX, int screenY) {
    const Quorvane::QVViewport& port = *QV.activeViewport;
    const D3DXMATRIX& scale = QV.worldMatrix[Quorvane::kProjectionScale];
    const float length = static_cast<float>(MapSize) * 0.5f * 3.0f;
    const float px = scale._11 * port.halfWidth;
    const float py = scale._22 * port.halfHeight;
    const D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
    // Undoes the projection at depth length: a point px pixels right of the centre gets x =
    // length. Screen y grows downward, so its difference is reversed.
    const D3DXVECTOR3 deep((static_cast<float>(screenX) - port.centreX) * length / px,
                           (port.centreY - static_cast<float>(screenY)) * length / py, length);
    D3DXMATRIX inverse;
    Quorvane::QVEngine::MatrixInvert(&QV.worldMatrix[Quorvane::kViewMatrix], &inverse);
    Ray ray;
    QV.math.Transform(&ray.nearPoint, &eye, &inverse);
    QV.math.Transform(&ray.farPoint, &deep, &inverse);
    ray.nearPoint.y = QV.activeCamera->GetPosition()->y;
    return ray;
}

float GroundUnder(const D3DXVECTOR3& p) {
    FixedPos height;
    GroundHeightAt(TheMap, height, FixedVec2::FromFloats(p.x, p.z));
    return FixedPos::ToFloat(height);
}

} // namespace

bool PickGround(int screenX, int screenY, float distance, D3DXVECTOR3& out) {
    if (!QV.activeViewport || !QV.activeCamera) {
        Log("PickGround: no active viewport or camera");
        return false;
    }
    const Ray ray = WorldRay(screenX, screenY);
    if (!TheMap.terrain) {
        D3DXVECTOR3 direction = ray.farPoint - ray.nearPoint;
        QV.math.Normalize(&direction);
        out = *QV.activeCamera->GetPosition() + direction * distance;
        return false;
    }
    float t = 0.0f;
    float step = 0.01f;
    D3DXVECTOR3 p = ray.nearPoint;
    // Steps of 0.01 of the ray run until a point lies under the ground; t then stays put and the
    // step shrinks to 0.0001. The next point under the ground shrinks it to 0.000001, below the
    // limit, which ends the loop.
    while (step > 1.5259e-5f && t < 1.0f) {
        const float next = t + step;
        p = ray.nearPoint * (1.0f - next) + ray.farPoint * next;
        if (GroundUnder(p) > p.y) {
            step *= 0.01f;
        } else {
            t = next;
        }
    }
    // The loop also ends when the ray runs out, so the last tested point decides: above or level
    // with the ground means no hit.
    const float ground = GroundUnder(p);
    if (ground <= p.y) {
        return false;
    }
    out = D3DXVECTOR3(p.x, ground, p.z);
    return true;
}
