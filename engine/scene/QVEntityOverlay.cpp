// Screen overlays drawn from sprite entities, and the entity's side of the
// hub's selection test.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"
#include "engine/world/collision/QVRay.h"

namespace Quorvane {
namespace {

// The sprite corners of the two faces.
constexpr int32_t kFaceCorners[kSpriteFaces][3] = {{2, 1, 3}, {3, 1, 4}};

// Along each axis: does the region from a to b overlap low .. high?
bool Overlaps(float a, float b, float low, float high) {
    // Adding one to each span makes a gap of up to one unit count as contact. For whole numbers, a
    // region 0 to 10 meets 11 to 20, since 0 >= 11 - 11, but misses 12 to 20, since 0 < 12 - 11.
    // The spans are b - a and high - low, so each pair has to come in ascending order.
    return a >= low - static_cast<float>(scene::Truncate(b - a + 1.0f)) &&
           a <= low + static_cast<float>(scene::Truncate(high - low + 1.0f));
}

} // namespace

// The overlay methods call this before they touch anything, because PlaceOverlayCorner follows the
// viewport, the camera and the first segment's vertex data without checks of its own.
bool QVEntity::OverlayReady(const char* operation) const {
    const QVSegment* sprite = object ? object->GetSegment(0) : nullptr;
    // A segment record is required because the callers write segmentFlags[0]. The vertex and face
    // counts cover the corner indices up to kSpriteVertices - 1 and the faces that ShowOverlayQuad
    // rewrites.
    if (!sprite || SegmentRecords() < 1 || !sprite->vertexData ||
        sprite->vertexCount < kSpriteVertices || !sprite->faces ||
        sprite->faceCount < kSpriteFaces) {
        QV.LogMessage(QV_LOG_ERROR, "%s: entity \"%s\" does not show a sprite", operation,
                      name.c_str());
        return false;
    }
    if (!QV.activeViewport || !QV.activeCamera) {
        QV.LogMessage(QV_LOG_ERROR, "%s: no active camera or viewport", operation);
        return false;
    }
    return true;
}

// The corner's record placed so that its projection falls on (x, y).
void QVEntity::PlaceOverlayCorner(int32_t corner, float x, float y, float depth) {
    const QVViewport& view = *QV.activeViewport;
    QV_VERTEX_DATA& d = object->segments[0]->vertexData[corner];
    d.screenX = x;
    d.screenY = y;
    d.litStamp = kTransformedStamp;
    // This is the inverse of the projection in BuildSpriteCorners. With centreX and halfWidth both
    // 400, x = 600 at depth 2 gives 200 * (2 / 400) = 1, and projecting that again gives 1 / 2 * 1
    // * 400 + 400 = 600. The y line swaps its terms because screen y grows downwards.
    d.cameraX = (x - view.centreX) * (depth / view.halfWidth);
    d.cameraY = (view.centreY - y) * (depth / view.halfHeight);
    d.cameraZ = depth;
    QV.math.clipcheck(&d, &QV.activeCamera->farClip);
    d.w = d.reciprocalZ;
}

// The rectangle is drawn straight from the corner records, without Transform, so the entity's own
// position, turn and scale have no effect on it. The corners run from bottom left through bottom
// right and top right to top left, all at one depth.
void QVEntity::ShowOverlay(long left, long top, long right, long bottom, float depth) {
    if (!OverlayReady("ShowOverlay")) {
        return;
    }
    // An earlier Transform may have culled the sprite and cleared this flag, and the render paths
    // skip a segment without it.
    segmentFlags[0] |= QV_SEGMENT_IN_VIEW;
    const float l = static_cast<float>(left), t = static_cast<float>(top);
    const float r = static_cast<float>(right), b = static_cast<float>(bottom);
    PlaceOverlayCorner(1, l, b, depth);
    PlaceOverlayCorner(2, r, b, depth);
    PlaceOverlayCorner(3, r, t, depth);
    PlaceOverlayCorner(4, l, t, depth);
    Render();
}

// The check comes before the filter change so that a refused overlay leaves the filter mode as it
// was.
void QVEntity::ShowOverlayExact(long left, long top, long right, long bottom, float depth) {
    if (!OverlayReady("ShowOverlayExact")) {
        return;
    }
    QV.TexFilterMode(0, 0);
    ShowOverlay(left, top, right, bottom, depth);
    // This has to stand before the filter goes back to 1, 1, so that the alpha polygons it draws
    // still get the 0, 0 mode.
    QV.RenderAlphaPolys(1);
    QV.TexFilterMode(1, 1);
}

// Unlike ShowOverlay, each point carries its own depth in z. Of the texture coordinates only x and
// y are used. They are written into the object's faces and stay there after the call.
void QVEntity::ShowOverlayQuad(D3DXVECTOR3 p1, D3DXVECTOR3 p2, D3DXVECTOR3 p3, D3DXVECTOR3 p4,
                               D3DXVECTOR3 t1, D3DXVECTOR3 t2, D3DXVECTOR3 t3, D3DXVECTOR3 t4) {
    if (!OverlayReady("ShowOverlayQuad")) {
        return;
    }
    segmentFlags[0] |= QV_SEGMENT_IN_VIEW;
    // Sprite corners 1 to 4 take p4, p3, p2, p1, each with its coordinates.
    const D3DXVECTOR3* points[] = {nullptr, &p4, &p3, &p2, &p1};
    const D3DXVECTOR3* coordinates[] = {nullptr, &t4, &t3, &t2, &t1};
    // Corner 0 is the sprite's centre vertex and is left alone, which is why both tables begin
    // with a null entry.
    for (int32_t k = 1; k < kSpriteVertices; ++k) {
        PlaceOverlayCorner(k, points[k]->x, points[k]->y, points[k]->z);
    }
    QV_FACE* faces = object->segments[0]->faces;
    for (int32_t f = 0; f < kSpriteFaces; ++f) {
        for (int32_t slot = 0; slot < 3; ++slot) {
            // Faces store coordinates per slot, not per vertex, so a shared corner is written
            // twice. Face 0 has corners 2, 1, 3 and takes t3, t4, t2; face 1 has 3, 1, 4 and takes
            // t2, t4, t1.
            const D3DXVECTOR3& t = *coordinates[kFaceCorners[f][slot]];
            faces[f].u[slot] = t.x;
            faces[f].v[slot] = t.y;
        }
    }
    Render();
}

void QVEntity::RunSelection() {
    QVSelectionTest& test = QV.selection;
    if (!test.entities) {
        QV.LogMessage(QV_LOG_ERROR, "Selection: the selection has no room for entities");
        return;
    }
    D3DXVECTOR3 low, high;
    GetBBox(&low, &high);
    const D3DXVECTOR3& a = test.pointA;
    if (test.mode == QV_SELECT_POINT) {
        // A point exactly on the box's edge misses. PassTriangleSelection has to run before the
        // depth comparison because it may lower nearestDepth, which is then compared with the
        // front of the box.
        if (!(low.x < a.x && a.x < high.x && low.y < a.y && a.y < high.y) ||
            PassTriangleSelection() != 1 || !(test.nearestDepth >= low.z)) {
            return;
        }
        if (test.precise == 0) {
            // Without the triangle test the box's front becomes the depth to beat. After an entity
            // at 40, one at 60 fails because 40 >= 60 is false, while another at 40 replaces the
            // first.
            test.nearestDepth = low.z;
        }
        test.entities[0] = this;
        test.count = 1;
    } else {
        const D3DXVECTOR3& b = test.pointB;
        // The capacity check guards the write at test.count below; once the list is full, further
        // entities are left out without a message.
        if (!Overlaps(a.x, b.x, low.x, high.x) || !Overlaps(a.y, b.y, low.y, high.y) ||
            !Overlaps(a.z, b.z, low.z, high.z) || test.count >= test.maxEntities ||
            PassTriangleSelection() != 1) {
            return;
        }
        test.entities[test.count++] = this;
    }
    int32_t* rect = &entityData[kSelectionRectWord];
    rect[0] = scene::Truncate(low.x);
    rect[1] = scene::Truncate(low.y);
    rect[2] = scene::Truncate(high.x);
    rect[3] = scene::Truncate(high.y);
}

// The result is 1 both for a hit and when the triangle test does not apply: precise is 0, there
// are no vertices, or shaderDrawn is set from drawing.
long QVEntity::PassTriangleSelection() {
    const QVSelectionTest& test = QV.selection;
    const QVSegment* first = object ? object->GetSegment(0) : nullptr;
    if (test.precise == 0 || !first || !first->vertexData || shaderDrawn) {
        return 1;
    }
    // In a hardware mode TransformSegment leaves converted segments without camera-space vertices.
    // Mode 0 makes it fill them in before the ray is tested.
    if (QV.settings.pipelineMode != 0) {
        QV.settings.pipelineMode = 0;
        TransformSelection();
        QV.settings.pipelineMode = 1;
    }
    QVRay ray;
    ray.FromScreenCoordinates(scene::Truncate(test.pointA.x), scene::Truncate(test.pointA.y));
    float distance = 0.0f;
    // A negative index means that no triangle was hit. A hit at exactly the nearest depth so far
    // does not count.
    if (object->PickTriangle(&distance, ray) >= 0 && QV.selection.nearestDepth > distance) {
        QV.selection.nearestDepth = distance;
        return 1;
    }
    return 0;
}

// The object transformed again in software, for the triangle test, at the
// entity's cached local matrix.
void QVEntity::TransformSelection() {
    const D3DXMATRIX world = localMatrix * QV.sceneMatrix;
    for (const auto& segment : object->segments) {
        if (!segment) {
            break;
        }
        if (!(segment->flags & QV_SEGMENT_CHILD)) {
            TransformLinked(segment.get(), world, transform.rotationMatrix,
                            QV.worldMatrix[kCameraMatrix]);
        }
    }
}

} // namespace Quorvane
