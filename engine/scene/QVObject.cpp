/*
 * Holds the geometry work on a mesh object's segments: counting and finding, normals, bounds,
 * edits to vertices and faces, and picking. Face normals are made from the corners, and vertex
 * normals are then averaged from the face normals, so InitializeFaceNormals has to run before
 * InitializeVertexNormals. The edits change the segments' arrays alone and leave normals and
 * bounds for the caller to make again. Picking relies on the camera depths and clip flags already
 * stored in the vertices' working records.
 */
#include "engine/scene/QVObject.h"

#include "engine/core/QVEngine.h"
#include "engine/world/collision/QVRay.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>

namespace Quorvane {
namespace {

// The starting value for the nearest depth in PickTriangle; a face this deep or deeper is not
// reported.
constexpr float kNoHit = 500000.0f;

bool SameName(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts keep negative char values away from toupper, which does not accept them.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

bool HasCorners(const QV_FACE& face) {
    return face.corners[0] && face.corners[1] && face.corners[2];
}

D3DXVECTOR3 Position(const QV_VERTEX* v) {
    return D3DXVECTOR3(v->x, v->y, v->z);
}

void FaceNormal(QV_FACE* face) {
    face->normal[0] = face->normal[1] = face->normal[2] = 0.0f;
    if (!HasCorners(*face)) {
        return;
    }
    const D3DXVECTOR3 p0 = Position(face->corners[0]);
    const D3DXVECTOR3 p1 = Position(face->corners[1]);
    const D3DXVECTOR3 p2 = Position(face->corners[2]);
    // The edges follow the winding, which decides the side the normal points to: corners (0,0,0),
    // (1,0,0), (0,1,0) give (0,0,1). A face without area or with a missing corner keeps the zero
    // normal.
    const D3DXVECTOR3 a = p1 - p0;
    const D3DXVECTOR3 b = p2 - p1;
    D3DXVECTOR3 n;
    D3DXVec3Cross(&n, &a, &b);
    const float squared = D3DXVec3LengthSq(&n);
    if (squared > 0.0f) {
        D3DXVec3Normalize(&n, &n);
        face->normal[0] = n.x;
        face->normal[1] = n.y;
        face->normal[2] = n.z;
    }
}

// The lighting stamp of a vertex's working record doubles as a 16-bit count
// of the faces that use it while vertex normals are made.
uint16_t UseCount(const QV_VERTEX& v) {
    return v.data ? static_cast<uint16_t>(v.data->litStamp) : 0;
}

void SetUseCount(QV_VERTEX* v, uint16_t count) {
    if (v->data) {
        // The cast back in UseCount undoes this one, so counts above 32767 survive: 40000 is
        // stored as -25536 and read as 40000.
        v->data->litStamp = static_cast<int16_t>(count);
    }
}

// Clears the sums, adds each face's normal to its corners while counting the uses, then averages
// and normalises. The lighting stamps are overwritten and hold the use counts afterwards.
void VertexNormals(QVSegment* s) {
    if (!s->vertices) {
        return;
    }
    for (int32_t i = 0; i < s->vertexCount; ++i) {
        QV_VERTEX& v = s->vertices[i];
        v.nx = v.ny = v.nz = 0.0f;
        SetUseCount(&v, 0);
    }
    for (int32_t f = 0; s->faces && f < s->faceCount; ++f) {
        const QV_FACE& face = s->faces[f];
        for (QV_VERTEX* corner : face.corners) {
            if (!corner) {
                continue;
            }
            corner->nx += face.normal[0];
            corner->ny += face.normal[1];
            corner->nz += face.normal[2];
            SetUseCount(corner, static_cast<uint16_t>(UseCount(*corner) + 1));
        }
    }
    for (int32_t i = 0; i < s->vertexCount; ++i) {
        QV_VERTEX& v = s->vertices[i];
        const uint16_t uses = UseCount(v);
        // An unused vertex keeps its zero normal and the division by zero is avoided. A vertex
        // without a working record also counts 0 and keeps the plain sum.
        if (uses == 0) {
            continue;
        }
        const float share = 1.0f / static_cast<float>(uses);
        D3DXVECTOR3 n(v.nx * share, v.ny * share, v.nz * share);
        D3DXVec3Normalize(&n, &n);
        v.nx = n.x;
        v.ny = n.y;
        v.nz = n.z;
    }
}

} // namespace

QVObject::~QVObject() {
    FreeCollisionData();
    FreeD3DPipelineData();
}

int32_t QVObject::GetNumFaces() const {
    int32_t total = 0;
    for (const auto& s : segments) {
        total += s->faceCount;
    }
    return total;
}

int32_t QVObject::GetNumVertices() const {
    int32_t total = 0;
    for (const auto& s : segments) {
        total += s->vertexCount;
    }
    return total;
}

QVSegment* QVObject::GetSegment(int32_t index) const {
    return index >= 0 && index < GetNumSegments() ? segments[static_cast<size_t>(index)].get()
                                                  : nullptr;
}

QVMaterial* QVObject::FirstMaterial() const {
    if (segments.empty()) {
        return nullptr;
    }
    const QVSegment& segment = *segments.front();
    for (int32_t f = 0; segment.faces && f < segment.faceCount; ++f) {
        if (segment.faces[f].frontMaterial) {
            return segment.faces[f].frontMaterial;
        }
    }
    return nullptr;
}

QVSegment* QVObject::AddSegment(const std::string& segmentName) {
    auto segment = std::make_unique<QVSegment>();
    segment->name = segmentName;
    // Taken before the push, so the first segment gets 0. The returned pointer stays valid when
    // the vector grows, because the vector holds only pointers to the segments.
    segment->index = GetNumSegments();
    segments.push_back(std::move(segment));
    return segments.back().get();
}

QVSegment* QVObject::FindSegment(const std::string& segmentName) const {
    for (const auto& s : segments) {
        if (SameName(s->name, segmentName)) {
            return s.get();
        }
    }
    return nullptr;
}

void QVObject::InitializeFaceNormals() {
    for (const auto& s : segments) {
        for (int32_t f = 0; s->faces && f < s->faceCount; ++f) {
            FaceNormal(&s->faces[f]);
        }
    }
}

void QVObject::InitializeVertexNormals() {
    for (const auto& s : segments) {
        VertexNormals(s.get());
    }
}

void QVObject::CalculateBoundingBox() {
    for (const auto& s : segments) {
        s->CalculateBoundingBox();
    }
    if (segments.empty()) {
        return;
    }
    // Starting from a real box rather than from zero keeps the origin out of the result when no
    // segment reaches it.
    D3DXVECTOR3 low = segments[0]->boundingBox.minimum;
    D3DXVECTOR3 high = segments[0]->boundingBox.maximum;
    for (const auto& s : segments) {
        const QVBoundingBox& box = s->boundingBox;
        low = D3DXVECTOR3(std::min(low.x, box.minimum.x), std::min(low.y, box.minimum.y),
                          std::min(low.z, box.minimum.z));
        high = D3DXVECTOR3(std::max(high.x, box.maximum.x), std::max(high.y, box.maximum.y),
                           std::max(high.z, box.maximum.z));
    }
    boundingBox.SetExtent(low, high);
    const D3DXVECTOR3& c = boundingBox.centre;
    boundingSphere.centre = D3DXVECTOR4(c.x, c.y, c.z, 1.0f);
    boundingSphere.radius = boundingBox.CalculateRadius();

    // The ground rectangle (x and z) of the segments' transformed corners.
    D3DXVECTOR4* out = boundingBox.transformedCorners;
    const D3DXVECTOR4* first = segments[0]->boundingBox.transformedCorners;
    // Copied whole, so corners 0 and 6 take their y and w from the first segment; only x and z are
    // replaced below.
    out[0] = first[0];
    out[6] = first[6];
    float lowX = first[0].x, lowZ = first[0].z, highX = first[6].x, highZ = first[6].z;
    for (const auto& s : segments) {
        for (const int32_t k : {0, 1, 4, 5}) {
            const D3DXVECTOR4& corner = s->boundingBox.transformedCorners[k];
            lowX = std::min(lowX, corner.x);
            lowZ = std::min(lowZ, corner.z);
            highX = std::max(highX, corner.x);
            highZ = std::max(highZ, corner.z);
        }
    }
    // Corners 5 and 6 share the high end of the rectangle. Segments covering x from 0 to 2 and
    // from 5 to 7 give 0 as the low x and 7 as the high x. Corners 2, 3 and 7 are not written.
    const std::pair<int32_t, std::pair<float, float>> ground[] = {{0, {lowX, lowZ}},
                                                                  {1, {highX, lowZ}},
                                                                  {4, {lowX, highZ}},
                                                                  {5, {highX, highZ}},
                                                                  {6, {highX, highZ}}};
    for (const auto& [k, xz] : ground) {
        out[k].x = xz.first;
        out[k].z = xz.second;
    }
}

// Boxes, collision data and Direct3D buffers keep the old positions until they are made again.
void QVObject::TranslateVertices(D3DXVECTOR3 offset) {
    for (const auto& s : segments) {
        for (int32_t i = 0; s->vertices && i < s->vertexCount; ++i) {
            s->vertices[i].x += offset.x;
            s->vertices[i].y += offset.y;
            s->vertices[i].z += offset.z;
        }
    }
}

// Texture coordinates and colours move with their corners, so the look of the face is kept. The
// stored normals still point the old way until InitializeFaceNormals runs again.
void QVObject::FlipFaceNormals() {
    for (const auto& s : segments) {
        for (int32_t f = 0; s->faces && f < s->faceCount; ++f) {
            QV_FACE& face = s->faces[f];
            std::swap(face.corners[0], face.corners[2]);
            std::swap(face.vertexNumbers[0], face.vertexNumbers[2]);
            std::swap(face.u[0], face.u[2]);
            std::swap(face.v[0], face.v[2]);
            std::swap(face.colour[0], face.colour[2]);
        }
    }
}

void QVObject::SetFaceFlags(uint8_t bits, int32_t mode) {
    if (mode != QV_FLAGS_SET && mode != QV_FLAGS_CLEAR && mode != QV_FLAGS_REPLACE) {
        return;
    }
    for (const auto& s : segments) {
        for (int32_t f = 0; s->faces && f < s->faceCount; ++f) {
            uint8_t& flags = s->faces[f].flags;
            if (mode == QV_FLAGS_SET) {
                flags = static_cast<uint8_t>(flags | bits);
            } else if (mode == QV_FLAGS_CLEAR) {
                // The complement is made as an int, so the result is cut back to 8 bits: flags 5
                // with bits 4 cleared leaves 1.
                flags = static_cast<uint8_t>(flags & ~bits);
            } else {
                flags = bits;
            }
        }
    }
}

int32_t QVObject::PickTriangle(float* distance, const QVRay& ray) const {
    float best = kNoHit;
    int32_t result = -1;
    for (const auto& s : segments) {
        for (int32_t f = 0; s->faces && f < s->faceCount; ++f) {
            const QV_FACE& face = s->faces[f];
            // HasCorners comes first because the test after it dereferences the corners.
            const bool usable =
                HasCorners(face) &&
                std::all_of(std::begin(face.corners), std::end(face.corners),
                            [](const QV_VERTEX* c) { return c->data && c->data->clipFlags == 0; });
            float t = 0.0f;
            if (!usable ||
                !ray.IntersectsTriangle(face.corners[0], face.corners[1], face.corners[2], &t)) {
                continue;
            }
            // Faces are ranked by their nearest corner's camera depth, not by where the ray hits:
            // depths of 12, 9 and 15 count as 9.
            const float d =
                std::min({face.corners[0]->data->cameraZ, face.corners[1]->data->cameraZ,
                          face.corners[2]->data->cameraZ});
            // Of faces with equal depth the first one found wins. The caller's distance is written
            // only on a hit, so it keeps its old value when the result is -1.
            if (d > 0.0f && d < best) {
                best = d;
                result = f;
                *distance = d;
            }
        }
    }
    return result;
}

} // namespace Quorvane
