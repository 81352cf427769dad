// Placing an entity for the active camera: the segment hierarchy is walked
// with each segment's world matrix, its sphere is culled against the camera's
// frustum and its vertices are transformed into camera space for the
// software pipeline; sprite segments get their four corners built facing the
// camera.
#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"

#include <algorithm>
#include <cstring>

namespace Quorvane {
namespace {

// Compared as a prefix of the entity's name, so "water_plane2" counts as water too.
constexpr const char kWaterPlane[] = "water_plane";

// Counts the segments entered by the current walk, so that a hierarchy whose
// links run in a circle ends with an error instead of endless recursion.
int32_t walkDepth = 0;

// The destructor lowers the depth on every way out of TransformLinked. Copying is ruled out
// because a copy would lower it a second time.
struct WalkStep {
    WalkStep() { ++walkDepth; }
    ~WalkStep() { --walkDepth; }
    WalkStep(const WalkStep&) = delete;
    WalkStep& operator=(const WalkStep&) = delete;
};

bool IsSprite(const QVSegment* segment) {
    return (segment->flags & QV_SEGMENT_SPRITE) != 0;
}

// The normals of a reflective segment turned by the rotations down to it.
void TurnNormals(QVSegment* segment, const D3DXMATRIX& r) {
    for (int32_t i = 0; i < segment->vertexCount; ++i) {
        QV_VERTEX& v = segment->vertices[i];
        const float x = v.nx, y = v.ny, z = v.nz;
        // The result goes into separate fields and the source normal stays untouched, so repeated
        // transformations do not add up.
        v.cnx = x * r._11 + y * r._21 + z * r._31;
        v.cny = x * r._12 + y * r._22 + z * r._32;
        v.cnz = x * r._13 + y * r._23 + z * r._33;
    }
}

// Scaling · rotation · translation.
D3DXMATRIX LocalMatrix(const QVTransformation& t) {
    return matrix::Scaling(t.scale.x, t.scale.y, t.scale.z) * t.rotationMatrix *
           scene::Translation(t.position);
}

} // namespace

bool QVEntity::CanTransform() const {
    if (SegmentRecords() == 0) {
        QV.LogMessage(QV_LOG_ERROR, "Transform: entity \"%s\" has no segment records",
                      name.c_str());
        return false;
    }
    if (!QV.activeCamera || !QV.activeViewport) {
        QV.LogMessage(QV_LOG_ERROR, "Transform: no active camera or viewport");
        return false;
    }
    return true;
}

// A pending change is worked into a temporary matrix; the cached one and the changed flag are left
// for Transform to update.
D3DXMATRIX QVEntity::WorldMatrix() const {
    const D3DXMATRIX local =
        (entityFlags & QV_ENTITY_CHANGED) ? LocalMatrix(transform) : localMatrix;
    return QV.attachmentMatrix * local * QV.sceneMatrix;
}

void QVEntity::Transform() {
    // Cleared before the first return, so an entity that is not transformed does not keep an old
    // visibility.
    visible = 0;
    if (entityFlags & QV_ENTITY_NO_TRANSFORM) {
        return;
    }
    // The cache is renewed before the object is checked, so localMatrix is current even for an
    // entity without segments.
    if (entityFlags & QV_ENTITY_CHANGED) {
        localMatrix = LocalMatrix(transform);
        entityFlags &= ~QV_ENTITY_CHANGED;
    }
    const D3DXMATRIX world = QV.attachmentMatrix * localMatrix * QV.sceneMatrix;
    if (!object || object->segments.empty() || !object->segments[0] || !CanTransform()) {
        return;
    }
    const bool water = name.compare(0, std::strlen(kWaterPlane), kWaterPlane) == 0;
    for (const auto& segment : object->segments) {
        if (water) {
            // The flag is set on the object's segment and is not cleared again by this method.
            segment->flags |= QV_SEGMENT_NEVER_CULLED;
        }
        // Child segments are reached through their parent's links. Starting from them here would
        // place them a second time, without the parent's matrix.
        if (!(segment->flags & QV_SEGMENT_CHILD)) {
            TransformLinked(segment.get(), world, transform.rotationMatrix,
                            QV.worldMatrix[kCameraMatrix]);
        }
    }
    // Selection waits for the whole walk because it needs the final visibility and the bounding
    // boxes that TransformSegment prepared under the same condition.
    if ((entityFlags & QV_ENTITY_SELECTABLE) && QV.selection.active && visible == 1) {
        RunSelection();
    }
}

void QVEntity::TransformLinked(QVSegment* segment, const D3DXMATRIX& parentWorld,
                               const D3DXMATRIX& parentRotation, const D3DXMATRIX& camera) {
    // Siblings nest as well as children, so a proper chain of n segments needs at most n nested
    // calls. With 3 records the depth may reach 4, and the next call is refused.
    if (!HasRecord(segment) || walkDepth > SegmentRecords()) {
        QV.LogMessage(QV_LOG_ERROR, "Transform: no record for segment \"%s\" or a circle of links",
                      segment->name.c_str());
        return;
    }
    // Created after the check, so a refused segment does not change the depth.
    const WalkStep step;
    if (IsSprite(segment)) {
        TransformSprite(segment, parentWorld, parentRotation, camera);
    } else {
        TransformSegment(segment, parentWorld, parentRotation, camera);
    }
}

void QVEntity::TransformSegment(QVSegment* segment, D3DXMATRIX parentWorld,
                                D3DXMATRIX parentRotation, D3DXMATRIX camera) {
    const int32_t i = segment->index;
    QVTransformation& t = segmentTransforms[i];
    // Such a segment still gets its matrices, lights and culling, but its vertices are left to the
    // device.
    const bool hardwareOnly =
        (segment->flags & QV_SEGMENT_CONVERTED) && QV.settings.pipelineMode != 0;
    if (!hardwareOnly) {
        t.parentRotation = parentRotation;
    }
    if (segment->nextSibling) {
        TransformLinked(segment->nextSibling, parentWorld, parentRotation, camera);
    }
    if (segmentFlags[i] & QV_SEGMENT_CHANGED) {
        const D3DXVECTOR3& s = t.scale;
        // Scaling and turning happen about the pivot, which is moved to the origin and back. With
        // pivot x = 2, scale 3 and no turn or offset, a vertex at 3 goes to 1, 3 and then 5, while
        // one at 2 stays at 2.
        segmentMatrices[i] = scene::Translation(-segment->pivot) * matrix::Scaling(s.x, s.y, s.z) *
                             t.rotationMatrix * scene::Translation(segment->pivot) *
                             scene::Translation(t.position);
        segmentFlags[i] &= ~QV_SEGMENT_CHANGED;
    }
    const D3DXMATRIX world = segmentMatrices[i] * parentWorld;
    // A segment left to the hardware hands no rotation of its own down.
    const D3DXMATRIX rotation = hardwareOnly ? parentRotation : t.rotationMatrix * parentRotation;
    if (QVSegment* child = segment->firstChild) {
        TransformLinked(child, world, IsSprite(child) ? rotation : parentRotation, camera);
    }
    const D3DXMATRIX view = world * camera;
    t.worldMatrix = world;
    PlaceSegment(segment, world, view);
    // The box is transformed before the culling return because GetBBox merges the boxes of all
    // segments, including culled ones.
    if (((entityFlags & QV_ENTITY_SELECTABLE) && QV.selection.active) ||
        QV.settings.boundsTransform[0]) {
        segment->boundingBox.Transform(nullptr, kBoxCorners, view, 0);
    }
    if (Culled(segment)) {
        return;
    }
    visible = 1;
    // Both render paths test this flag, so it is set only once the segment has passed the culling.
    segmentFlags[i] |= QV_SEGMENT_IN_VIEW;
    // With the second bounds setting on, only matrices and boxes are wanted, and the vertex work
    // is skipped.
    if (hardwareOnly || QV.settings.boundsTransform[1] || !segment->vertices ||
        !segment->vertexData) {
        return;
    }
    QV.math.TransformVertexList(segment->vertices, segment->vertexData, segment->vertexCount,
                                &view);
    if (segment->flags & QV_SEGMENT_REFLECTIVE) {
        // The rotation is used and not the view matrix, so the camera's turn does not enter these
        // normals.
        TurnNormals(segment, rotation);
    }
}

// Both transform methods call this before culling, so a segment outside the frustum still adds its
// lights to the scene.
void QVEntity::PlaceSegment(QVSegment* segment, const D3DXMATRIX& world, const D3DXMATRIX& view) {
    QVLightList& lights = segment->lights;
    for (long l = 0; l < lights.GetCount(); ++l) {
        QVLight* light = lights.GetLight(l);
        QV.math.Transform(&light->transformedPosition, &light->position, &view);
    }
    lights.AddToScene();
    segment->boundingSphere.Transform(world, &segment->worldSphere);
}

// True (and the segment marked out of view) when its world sphere lies
// wholly outside the active camera's frustum.
bool QVEntity::Culled(QVSegment* segment) {
    // The in-view flag is not set here; the calling method does that after a false result.
    if (segment->flags & QV_SEGMENT_NEVER_CULLED) {
        visible = 1;
        return false;
    }
    // A sphere that is only partly inside counts as in view.
    if (QV.activeCamera->frustum.ContainsBoundingSphere(segment->worldSphere) != QV_OUTSIDE) {
        return false;
    }
    segmentFlags[segment->index] &= ~QV_SEGMENT_IN_VIEW;
    return true;
}

// An entity without segments yields a box of zeros. Otherwise the first segment's box is the start
// and the others widen it, so no artificial extremes are needed.
void QVEntity::GetBBox(D3DXVECTOR3* min, D3DXVECTOR3* max) const {
    const QVSegment* first = object ? object->GetSegment(0) : nullptr;
    if (!first) {
        QV.LogMessage(QV_LOG_ERROR, "GetBBox: entity \"%s\" has no segments", name.c_str());
        *min = *max = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return;
    }
    first->GetBBox(min, max);
    for (int32_t s = 1; s < object->GetNumSegments(); ++s) {
        D3DXVECTOR3 low, high;
        object->segments[static_cast<size_t>(s)]->GetBBox(&low, &high);
        *min =
            D3DXVECTOR3(std::min(min->x, low.x), std::min(min->y, low.y), std::min(min->z, low.z));
        *max = D3DXVECTOR3(std::max(max->x, high.x), std::max(max->y, high.y),
                           std::max(max->z, high.z));
    }
}

// With the camera matrix set to identity, the view matrix in the walk equals the world matrix, so
// the camera-space fields end up holding world positions. Pipeline 0 makes converted segments go
// through this as well.
void QVEntity::TransformToWorldSpace() {
    QV.SetD3DPipeline(0);
    const auto mark = [&](bool never) {
        for (int32_t s = 0; object && s < object->GetNumSegments(); ++s) {
            uint32_t& flags = object->segments[static_cast<size_t>(s)]->flags;
            flags = never ? flags | QV_SEGMENT_NEVER_CULLED : flags & ~QV_SEGMENT_NEVER_CULLED;
        }
    };
    // Segments outside the camera's frustum would otherwise return before their vertices are
    // transformed. The later mark(false) clears the flag on every segment, including any that had
    // it before.
    mark(true);
    const D3DXMATRIX saved = QV.worldMatrix[kCameraMatrix];
    QV.worldMatrix[kCameraMatrix] = scene::Identity();
    Transform();
    mark(false);
    QV.SetD3DPipeline(1);
    // The camera matrix is shared by the engine, so it has to be put back before another entity is
    // transformed.
    QV.worldMatrix[kCameraMatrix] = saved;
}

void QVEntity::DrawBoundingBoxes() {
    // The first setting requests the boxes and the second skips the vertices. Both have to be on
    // before the walk and off again afterwards, as TransformSegment reads them for every entity.
    QV.settings.boundsTransform[0] = 1;
    QV.settings.boundsTransform[1] = 1;
    TransformToWorldSpace();
    for (int32_t s = 0; object && s < object->GetNumSegments(); ++s) {
        object->segments[static_cast<size_t>(s)]->boundingBox.RenderTransformed();
    }
    QV.settings.boundsTransform[0] = 0;
    QV.settings.boundsTransform[1] = 0;
}

} // namespace Quorvane
