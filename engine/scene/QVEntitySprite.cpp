// Sprite segments: camera-facing quads whose four corners are built in camera
// space around the transformed centre, turned in the screen plane by the
// camera's roll and the segment's own z angle and sized by the entity's scale.
#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"

#include <algorithm>

namespace Quorvane {

// Siblings are walked with the parent's matrices and children with this sprite's own, both before
// the sprite itself is placed and culled. A culled sprite therefore does not keep its children
// from being visited.
void QVEntity::TransformSprite(QVSegment* segment, D3DXMATRIX parentWorld,
                               D3DXMATRIX parentRotation, D3DXMATRIX camera) {
    const int32_t i = segment->index;
    QVTransformation& t = segmentTransforms[i];
    t.parentRotation = parentRotation;
    if (segment->nextSibling) {
        TransformLinked(segment->nextSibling, parentWorld, parentRotation, camera);
    }
    // The segment's own scale is left out here; the corners are sized later by the entity's scale.
    const D3DXMATRIX world = t.rotationMatrix * scene::Translation(t.position) * parentWorld;
    const D3DXMATRIX rotation = t.rotationMatrix * parentRotation;
    if (segment->firstChild) {
        TransformLinked(segment->firstChild, world, rotation, camera);
    }
    const D3DXMATRIX view = world * camera;
    t.worldMatrix = world;
    // This refreshes the world sphere that Culled tests, so it has to come first.
    PlaceSegment(segment, world, view);
    if (Culled(segment)) {
        visible = 0;
        return;
    }
    visible = 1;
    BuildSpriteCorners(segment, view);
}

// Only the centre, vertex 0, goes through the view matrix. The corners are added to it as offsets
// in camera space at the same depth, which keeps the quad facing the camera however its parents
// are turned.
void QVEntity::BuildSpriteCorners(QVSegment* segment, const D3DXMATRIX& view) {
    if (!segment->vertices || !segment->vertexData || segment->vertexCount < kSpriteVertices) {
        QV.LogMessage(QV_LOG_ERROR, "TransformSprite: segment \"%s\" is not a sprite quad",
                      segment->name.c_str());
        return;
    }
    const QVCamera& camera = *QV.activeCamera;
    const QVViewport& port = *QV.activeViewport;
    const QV_VERTEX& middle = segment->vertices[0];
    D3DXVECTOR3 c;
    const D3DXVECTOR3 origin(middle.x, middle.y, middle.z);
    QV.math.Transform(&c, &origin, &view);
    QV_VERTEX_DATA* data = segment->vertexData;
    data[0].cameraX = c.x;
    data[0].cameraY = c.y;
    data[0].cameraZ = c.z;
    segmentFlags[segment->index] |= QV_SEGMENT_IN_VIEW;
    segment->boundingBox.Transform(nullptr, kBoxCorners, view, 0);
    const float angle =
        camera.roll - QV.input.rollOffset + segmentTransforms[segment->index].rotation.z;
    // The turn comes before the scaling, so the scale stretches along the screen's axes and not
    // the sprite's. At angle 0, with scale 2 and an identity projection scale, a corner at x = 1
    // lands 2 to the right of the centre.
    const D3DXMATRIX m = scene::RotationZ(angle) *
                         matrix::Scaling(transform.scale.x, transform.scale.y, 1.0f) *
                         QV.worldMatrix[kProjectionScale];
    for (int32_t k = 1; k < kSpriteVertices; ++k) {
        const QV_VERTEX& v = segment->vertices[k];
        QV_VERTEX_DATA& d = data[k];
        d.cameraX = m._11 * v.x + m._21 * v.y + c.x;
        d.cameraY = m._12 * v.x + m._22 * v.y + c.y;
        d.cameraZ = c.z;
        d.litStamp = kTransformedStamp;
        // A corner in front of the near plane is only flagged. Its screen position and w keep
        // their old values.
        if (camera.nearClip > d.cameraZ) {
            d.clipFlags = QV_CLIP_NEAR;
            continue;
        }
        QV.math.clipcheck(&d, &camera.farClip);
        d.w = d.reciprocalZ;
        // Screen positions are worked out only for corners without clip flags.
        if (d.clipFlags != 0) {
            continue;
        }
        // With halfWidth and centreX at 320, a reciprocalZ of 0.5 and cameraX of 1 give 480. The
        // clamp keeps the result within the viewport, whose left must not exceed its right.
        d.screenX = std::clamp(d.reciprocalZ * d.cameraX * port.halfWidth + port.centreX,
                               static_cast<float>(port.left), static_cast<float>(port.right));
        d.screenY = std::clamp(port.centreY - d.reciprocalZ * d.cameraY * port.halfHeight,
                               static_cast<float>(port.top), static_cast<float>(port.bottom));
    }
}

} // namespace Quorvane
