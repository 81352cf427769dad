// The step-by-step building of mesh objects and the texture projections.
#include "engine/scene/QVShapeBuilder.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVArrays.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"

#include <bit>
#include <cmath>

namespace Quorvane {
namespace {

// Slightly below pi / 2, which is about 1.570796.
constexpr float kQuarterTurn = 1.57075f;
constexpr float kTwoPi = 6.2831855f;

} // namespace

QVObject* QVShapeBuilder::BeginObject(const std::string& name, int32_t) {
    object = static_cast<QVObject*>(QV.CreateResource(name, QV_RESOURCE_OBJECT));
    if (object) {
        object->animationLength = -1;
    }
    segmentCount = 0;
    return object;
}

void QVShapeBuilder::BeginSegment(const std::string& name, int32_t faces, int32_t vertices) {
    // Needs an object from BeginObject. The arrays get exactly the given sizes and the cursors
    // advance without a check, so callers must keep to the announced numbers of vertices and
    // faces.
    segment = object->AddSegment(name);
    segment->flags = 0;
    segment->faceCount = faces;
    segment->vertexCount = vertices;
    segment->layerCount = 0;
    segment->faces = AllocArray<QV_FACE>(faces);
    segment->vertices = AllocArray<QV_VERTEX>(vertices);
    segment->vertexData = AllocArray<QV_VERTEX_DATA>(vertices);
    faceCursor = segment->faces;
    vertexCursor = segment->vertices;
    dataCursor = segment->vertexData;
}

void QVShapeBuilder::SetSegmentFlags(int32_t flags) {
    segment->flags = static_cast<uint32_t>(flags);
}

void QVShapeBuilder::SetVertex(float x, float y, float z) {
    vertexCursor->x = x;
    vertexCursor->y = y;
    vertexCursor->z = z;
    // Both cursors move in step, so vertex n is tied to data record n.
    vertexCursor->data = dataCursor;
    ++vertexCursor;
    ++dataCursor;
}

void QVShapeBuilder::SetFaceVertices(int32_t a, int32_t b, int32_t c) {
    const int32_t numbers[3] = {a, b, c};
    for (int32_t k = 0; k < 3; ++k) {
        // Corners are pointers into the vertex array allocated by BeginSegment, so a face may name
        // a vertex whose position is set later. A number out of range gives a null corner.
        const bool inside = numbers[k] >= 0 && numbers[k] < segment->vertexCount;
        faceCursor->corners[k] = inside ? segment->vertices + numbers[k] : nullptr;
    }
}

void QVShapeBuilder::UpdateScales() {
    const QVTexture* texture = frontMaterial ? frontMaterial->textures[0] : nullptr;
    // Without a front material or first texture the scales of the previous face stay in force.
    if (texture) {
        scaleU = texture->scaleU * 255.0f;
        scaleV = texture->scaleV * 255.0f;
    }
}

void QVShapeBuilder::SetFaceUV(float u0, float v0, float u1, float v1, float u2, float v2) {
    // The scales are read now, so the front material has to be chosen before the coordinates are
    // given. With a texture scale of 1, a u of 0.5 is stored as 127.5.
    UpdateScales();
    const float u[3] = {u0, u1, u2};
    const float v[3] = {v0, v1, v2};
    for (int32_t k = 0; k < 3; ++k) {
        faceCursor->u[k] = scaleU * u[k];
        faceCursor->v[k] = scaleV * v[k];
    }
}

void QVShapeBuilder::SetFaceShades(float a, float b, float c) {
    // The float's bits are stored unconverted in the integer field: 1.0 becomes 0x3F800000.
    faceCursor->colour[0] = std::bit_cast<uint32_t>(a);
    faceCursor->colour[1] = std::bit_cast<uint32_t>(b);
    faceCursor->colour[2] = std::bit_cast<uint32_t>(c);
}

void QVShapeBuilder::EndFace() {
    // The setters work on the face under the cursor until this call moves on. Flags and materials
    // are builder state and carry over to the next face.
    faceCursor->flags = faceFlags;
    faceCursor->frontMaterial = frontMaterial;
    faceCursor->backMaterial = backMaterial;
    ++faceCursor;
}

void QVShapeBuilder::EndObject() {
    // Works on the finished geometry, so all segments must be filled first.
    object->CalculateBoundingBox();
    object->InitializeFaceNormals();
    object->InitializeVertexNormals();
}

float QVShapeBuilder::fract(float x) {
    // Rounding down makes negative values wrap as well: -0.25 gives 0.75.
    return x - std::floor(x);
}

void QVShapeBuilder::xyztoh(float x, float, float z, float* heading) {
    // The cases avoid dividing by a zero z and tell front from back, which atan of the quotient
    // cannot. Headings run from about -pi / 2 to 3 pi / 2: x = 1, z = 1 gives -0.785, while x =
    // -1, z = -1 gives pi - 0.785 = 2.356.
    if (x == 0.0f && z == 0.0f) {
        *heading = 0.0f;
    } else if (z == 0.0f) {
        *heading = x < 0.0f ? kQuarterTurn : -kQuarterTurn;
    } else if (z < 0.0f) {
        *heading = scene::kPi - std::atan(x / z);
    } else {
        *heading = -std::atan(x / z);
    }
}

void QVShapeBuilder::xyztohp(float x, float y, float z, float* heading, float* pitch) {
    xyztoh(x, y, z, heading);
    // Straight up or down has no horizontal length to divide by. Otherwise (3, 5, 4) has length 5
    // and a pitch of atan(1) = 0.785.
    if (x == 0.0f && z == 0.0f) {
        *pitch = y == 0.0f ? 0.0f : (y < 0.0f ? -kQuarterTurn : kQuarterTurn);
    } else {
        *pitch = std::atan(y / std::sqrt(x * x + z * z));
    }
}

void QVShapeBuilder::GenerateUV(float x, float y, float z, float* u, float* v) const {
    const float d[3] = {x - projectionCentre[0], y - projectionCentre[1], z - projectionCentre[2]};
    const float* s = projectionSize;
    const int32_t axis = projectionAxis;
    // The centre lands on 0.5 and the size spans 0 to 1: an offset of 1 in a size of 4 gives u =
    // 0.75. v is flipped, and tiling is not applied.
    if (projectionType == QV_PROJECT_PLANAR) {
        if (axis == 0) {
            *u = d[2] / s[2] + 0.5f;
            *v = 0.5f - d[1] / s[1];
        } else if (axis == 1) {
            *u = d[0] / s[0] + 0.5f;
            *v = 0.5f - d[2] / s[2];
        } else {
            *u = d[0] / s[0] + 0.5f;
            *v = 0.5f - d[1] / s[1];
        }
        return;
    }
    // Any other type leaves u and v as the caller had them.
    if (projectionType != QV_PROJECT_CYLINDRICAL && projectionType != QV_PROJECT_SPHERICAL) {
        return;
    }
    float t[3];
    // Turns the offset so that the projection axis becomes t[1], the direction that xyztohp
    // measures pitch against and xyztoh ignores.
    if (axis == 0) {
        t[0] = d[2], t[1] = d[0], t[2] = -d[1];
    } else if (axis == 1) {
        t[0] = -d[0], t[1] = d[1], t[2] = d[2];
    } else {
        t[0] = -d[0], t[1] = d[2], t[2] = -d[1];
    }
    const int32_t along = axis == 0 ? 0 : (axis == 1 ? 1 : 2);
    float heading = 0.0f;
    if (projectionType == QV_PROJECT_CYLINDRICAL) {
        xyztoh(t[0], t[1], t[2], &heading);
        *u = 1.0f - heading / kTwoPi;
        // A heading of -pi / 2 gives u = 1.25, so it is wrapped to 0.25 before tiling; three tiles
        // make that 0.75. The wrap after it keeps u below 1.
        if (tilesU != 1.0f) {
            *u = fract(*u) * tilesU;
        }
        *u = fract(*u);
        *v = fract(0.5f - d[along] / s[along]);
        return;
    }
    float pitch = 0.0f;
    xyztohp(t[0], t[1], t[2], &heading, &pitch);
    *u = 1.0f - heading / kTwoPi;
    *v = 0.5f - pitch / scene::kPi;
    // Unlike the cylindrical case, the tiled value is not wrapped again: with three tiles u runs
    // from 0 up to 3.
    if (tilesU != 1.0f) {
        *u = fract(*u) * tilesU;
    }
    if (tilesV != 1.0f) {
        *v = fract(*v) * tilesV;
    }
}

} // namespace Quorvane
