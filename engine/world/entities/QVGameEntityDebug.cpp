// The debug drawings of a game entity, switched on by the world drawing: its
// bounding boxes, its collision cylinder and an arrow along its facing. On a
// wrapping terrain they are drawn at the copy of the entity nearest the
// camera.
#include "engine/core/QVEngine.h"
#include "engine/core/QVLineList.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/world/entities/QVGameEntity.h"
#include "engine/world/entities/QVGameObject.h"
#include "engine/world/terrain/QVTerrain.h"

#include <cmath>

namespace Quorvane {
namespace {

constexpr uint32_t kBoxColour = 0xFF0000FF;
constexpr uint32_t kCylinderColour = 0x00FFFFFF;
constexpr int32_t kCylinderSegments = 16;
// Sixteen of these steps make 6.2828 radians, just short of a full turn of 6.2832, so the ring
// closes to the eye. It has to change together with kCylinderSegments, or the ring gapes or
// overlaps itself.
constexpr float kSegmentAngle = 0.392675f;
constexpr float kRadiansPerDegree = 3.1415927f / 180.0f;

// One coordinate moved by whole world widths to the camera's side.
float Wrapped(float value, float camera, int32_t cells, int32_t cellSize) {
    // The cell count is halved as an integer, so an odd count gives a limit below half the width:
    // 5 cells of 100 give 200, not 250. With 10 cells of 100, a value of 900 and a camera at 100
    // differ by 800, which reaches the limit of 500, and the result is -100. One width at most is
    // added or taken away.
    const float half = static_cast<float>(cellSize * (cells / 2));
    const float whole = static_cast<float>(cellSize * cells);
    if (value - camera >= half) {
        return value - whole;
    }
    if (value - camera <= -half) {
        return value + whole;
    }
    return value;
}

D3DXVECTOR3 NearCamera(D3DXVECTOR3 p) {
    const QVTerrain* terrain = QV.gameEngine.terrain;
    const QVCamera* camera = QV.activeCamera;
    // Without a terrain or a camera the point comes back as it was. The height is left alone in
    // either case, since the world repeats only in x and z.
    if (terrain && camera) {
        p.x = Wrapped(p.x, camera->position.x, terrain->gridWidth, terrain->cellSize);
        p.z = Wrapped(p.z, camera->position.z, terrain->gridHeight, terrain->cellSize);
    }
    return p;
}

} // namespace

void QVGameEntity::DrawBoundingBox() {
    QV.graphics.SetColor(kBoxColour);
    // A character's first mesh entity wins over the scene entity, and the object's icon is the
    // last resort, so an entity without a mesh can still show a box.
    QVEntity* first = characterEntity ? characterEntity->MeshEntity(0) : nullptr;
    QVEntity* drawn = first         ? first
                      : sceneEntity ? sceneEntity
                      : object      ? object->iconEntity
                                    : nullptr;
    if (drawn) {
        drawn->DrawBoundingBoxes();
    }
}

void QVGameEntity::DrawCollisionCylinder() {
    QV.graphics.SetColor(kCylinderColour);
    const D3DXVECTOR3 at = NearCamera(position);
    const float low = position.y + cylinder.bottom;
    const float high = position.y + cylinder.top;
    // Each segment takes three lines of two points: a bottom edge, a top edge and the upright at
    // its far end. That makes 96 vertices for 16 segments, the exact number the loop below fills.
    QVLineList lines(6 * kCylinderSegments, true);
    const auto point = [&](float angle, float height) {
        return D3DXVECTOR3(at.x + cylinder.radius * std::cos(angle), height,
                           at.z + cylinder.radius * std::sin(angle));
    };
    int32_t n = 0;
    for (int32_t k = 1; k <= kCylinderSegments; ++k) {
        const float from = static_cast<float>(k - 1) * kSegmentAngle;
        const float to = static_cast<float>(k) * kSegmentAngle;
        const D3DXVECTOR3 ends[6] = {point(from, low), point(to, low), point(from, high),
                                     point(to, high),  point(to, low), point(to, high)};
        for (const D3DXVECTOR3& end : ends) {
            lines.SetVertex(n++, &end);
        }
    }
    lines.SetColor(0, 255, 255);
    lines.RenderList();
}

void QVGameEntity::DrawAngle() {
    QV.graphics.SetColor(kBoxColour);
    const D3DXVECTOR3 at = NearCamera(position);
    const D3DXMATRIX m =
        matrix::RotationYawPitchRoll(rotation.y * kRadiansPerDegree, rotation.x * kRadiansPerDegree,
                                     rotation.z * kRadiansPerDegree);
    const float s = scale.x;
    const auto along = [&](float x, float z) {
        // Only the x scale is used, for length and width alike. With a scale of 0.5 the 400 unit
        // shaft is 200 long. The vector is turned as a normal, so no translation gets in and the
        // position is added afterwards.
        const D3DXVECTOR3 local(x * s, 0.0f, z * s);
        D3DXVECTOR3 turned;
        D3DXVec3TransformNormal(&turned, &local, &m);
        return at + turned;
    };
    const D3DXVECTOR3 tip = along(0.0f, 400.0f);
    const D3DXVECTOR3 left = along(-100.0f, 300.0f);
    const D3DXVECTOR3 right = along(100.0f, 300.0f);
    QV.graphics.Line3D(&at, &tip);
    QV.graphics.Line3D(&tip, &left);
    QV.graphics.Line3D(&tip, &right);
}

} // namespace Quorvane
