// Projection of camera-space points and whole vertex runs to the screen.
#include "engine/core/QVEngine.h"
#include "engine/core/QVMath.h"
#include "engine/scene/QVCamera.h"

#include <algorithm>

namespace Quorvane {
namespace {

// Screen coordinates of one vertex that needs no clipping.
void ProjectVertex(QV_VERTEX_DATA* d, const QVViewport& view, const QVSettings& settings) {
    // Relies on the reciprocalZ that clipcheck stores, so it must run after it. Camera x 1 at
    // depth 2 gives r = 0.5; with halfWidth and centreX both 320, screenX is 0.5 * 320 + 320 =
    // 480. Y is subtracted because screen rows grow downwards.
    const float r = d->reciprocalZ;
    d->screenX = std::clamp(r * d->cameraX * view.halfWidth + view.centreX,
                            static_cast<float>(view.left), static_cast<float>(view.right));
    d->screenY = std::clamp(view.centreY - r * d->cameraY * view.halfHeight,
                            static_cast<float>(view.top), static_cast<float>(view.bottom));
    // Replaces whatever u and v held with a second projection of the same point, which is not
    // clamped.
    if (settings.secondaryProjection == 1) {
        d->u = r * d->cameraX * settings.secondaryScaleX + settings.secondaryCentreX;
        d->v = settings.secondaryCentreY - r * d->cameraY * settings.secondaryScaleY;
    }
}

} // namespace

// Divides by z itself, so z must not be 0. Nothing is clamped: a point outside the view gives a
// position outside the viewport.
D3DXVECTOR2 QVMath::Project(const D3DXVECTOR3* v) const {
    const QVViewport* view = QV.activeViewport;
    if (!view || !v) {
        QV.LogMessage(QV_LOG_ERROR, "Project: no active viewport");
        return D3DXVECTOR2(0.0f, 0.0f);
    }
    return D3DXVECTOR2(v->x / v->z * view->halfWidth + view->centreX,
                       view->centreY - v->y / v->z * view->halfHeight);
}

void QVMath::TransformVertexList(const QV_VERTEX* vertices, QV_VERTEX_DATA* data, int32_t count,
                                 const D3DXMATRIX* m) {
    // Cleared before the early return, so a failed call does not leave the flags of an earlier
    // run.
    clipUnion = 0;
    const QVCamera* camera = QV.activeCamera;
    const QVViewport* view = QV.activeViewport;
    if (!camera || !view) {
        QV.LogMessage(QV_LOG_ERROR, "TransformVertexList: no active camera or viewport");
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        QV_VERTEX_DATA* d = &data[i];
        TransformVertex(&vertices[i], m, d);
        d->litStamp = kTransformedStamp;
        // Skipping clipcheck here also skips its division by z. The near flag stays in the vertex
        // alone and does not enter clipUnion, and this loop sets neither w nor a screen position.
        if (camera->nearClip > d->cameraZ) {
            d->clipFlags = QV_CLIP_NEAR;
            continue;
        }
        clipcheck(d, &camera->farClip);
        d->w = d->reciprocalZ;
        if (d->clipFlags != 0) {
            clipUnion |= d->clipFlags;
            continue;
        }
        ProjectVertex(d, *view, QV.settings);
    }
}

} // namespace Quorvane
