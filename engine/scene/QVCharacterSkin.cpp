// Skinning of character layers: bone world matrices from the bones entity's
// keys, software deformation of the mesh by its weights, and the normals of a
// deformed mesh.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCharacter.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

namespace Quorvane {
namespace {

// Poses the skeleton held in a bones entity and bends a mesh to it. CalculateBipedMatrices and
// TransformBoneSegment both run a BoneWalk, which writes a world matrix into the entity's segment
// transformations. DeformMesh reads those matrices, so a bone pass has to come before it. It
// overwrites the vertex positions of the object's segments, rebuilds face normals and then vertex
// normals unless told to skip them, and last copies positions and normals into the object's vertex
// buffers.
D3DXMATRIX Scaling(const D3DXVECTOR3& s) {
    D3DXMATRIX m = scene::Identity();
    m._11 = s.x;
    m._22 = s.y;
    m._33 = s.z;
    return m;
}

// What one pass over a skeleton shares: the matrices and the segments seen,
// so that a linked cycle ends instead of recursing for ever.
struct BoneWalk {
    QVEntity* bones;
    // Indexed by segment index like boneMatrices, so both arrays need an entry for each segment
    // the bones entity has a record for.
    const D3DXMATRIX* user;
    const D3DXMATRIX* boneMatrices;
    bool userOn;
    // Takes effect only when boneMatrices is given; otherwise the bones are computed from the
    // hierarchy.
    bool external;
    std::set<const QVSegment*> seen;

    // A bone and its children; the children's sibling chain is walked in a
    // loop with one parent, the matrices held on the stack.
    void One(QVSegment* g, const D3DXMATRIX& parent, const D3DXMATRIX& parentRotation);
    // A segment already in seen ends the chain at that point; the siblings behind it are not
    // visited from here.
    void Chain(QVSegment* first, const D3DXMATRIX& parent, const D3DXMATRIX& parentRotation) {
        for (QVSegment* g = first; g && seen.insert(g).second; g = g->nextSibling) {
            One(g, parent, parentRotation);
        }
    }
};

// Computes the world matrix of one bone and hands it down to the children through Chain. The
// bone's own siblings are left to the caller.
void BoneWalk::One(QVSegment* g, const D3DXMATRIX& parent, const D3DXMATRIX& parentRotation) {
    // A bone without a record is dropped together with its whole subtree, since the children are
    // reached only further down.
    if (g->index < 0 || g->index >= bones->SegmentRecords()) {
        return;
    }
    QVTransformation& t = bones->segmentTransforms[g->index];
    const bool withUser = userOn && user;
    D3DXMATRIX world;
    D3DXMATRIX accumulated;
    // Given matrices are taken as absolute: the parent's matrix is not multiplied in, and
    // parentRotation receives the bone's own world matrix without its translation.
    if (external && boneMatrices) {
        world = withUser ? user[g->index] * boneMatrices[g->index] : boneMatrices[g->index];
        t.parentRotation = scene::WithoutTranslation(world);
        accumulated = t.parentRotation;
    } else {
        // Vectors are rows, so the product acts from left to right: pivot to the origin, scale,
        // rotate, pivot back, then move. With pivot (0,2,0), scale 2, no rotation and position
        // (1,0,0), the point (0,3,0) goes through (0,1,0), (0,2,0) and (0,4,0) to (1,4,0).
        const D3DXMATRIX local = scene::Translation(-g->pivot) * Scaling(t.scale) *
                                 t.rotationMatrix * scene::Translation(g->pivot) *
                                 scene::Translation(t.position);
        // The user matrix stands leftmost and so acts before the bone's own transformation. The
        // children inherit it through world.
        world = withUser ? user[g->index] * local * parent : local * parent;
        // The children get the rotation including this bone, while the bone itself records the
        // rotation of its parents only. Scale enters neither.
        accumulated = t.rotationMatrix * parentRotation;
        t.parentRotation = parentRotation;
    }
    if (g->firstChild) {
        Chain(g->firstChild, world, accumulated);
    }
    t.worldMatrix = world;
}

} // namespace

void QVCharacter::CalculateBipedMatrices(QVEntity* bones, const D3DXMATRIX* user,
                                         const D3DXMATRIX* boneMatrices, bool userOn,
                                         bool external) {
    if (!bones || !bones->object) {
        return;
    }
    BoneWalk walk{bones, user, boneMatrices, userOn, external, {}};
    const D3DXMATRIX identity = scene::Identity();
    // Only segments without the child flag start a walk. One does not follow their nextSibling;
    // this loop finds the other roots itself. A child that no parent links to keeps its earlier
    // world matrix.
    for (const auto& segment : bones->object->segments) {
        if (!(segment->flags & QV_SEGMENT_CHILD) && walk.seen.insert(segment.get()).second) {
            walk.One(segment.get(), identity, identity);
        }
    }
}

// Poses the segment, the siblings that follow it and all their descendants under the given parent.
// Passing a segment from the middle of a chain leaves the siblings before it untouched.
void QVCharacter::TransformBoneSegment(QVEntity* bones, QVSegment* segment, D3DXMATRIX parent,
                                       D3DXMATRIX parentRotation, const D3DXMATRIX* user,
                                       const D3DXMATRIX* boneMatrices, bool userOn, bool external) {
    if (!bones || !segment) {
        return;
    }
    BoneWalk walk{bones, user, boneMatrices, userOn, external, {}};
    walk.Chain(segment, parent, parentRotation);
}

void QVCharacter::DeformMesh(QVObject* object, QVEntity* bones, const QV_DEFORMED_MESH* weights,
                             bool skipNormals) {
    if (!object || !bones || !weights) {
        return;
    }
    const int32_t boneCount = bones->SegmentRecords();
    // Both limits are needed: the weights may cover fewer segments than the object, and
    // LoadWeights compares them with a mesh only when it is given one.
    for (int32_t s = 0; s < weights->segmentCount && s < object->GetNumSegments(); ++s) {
        QVSegment& segment = *object->segments[static_cast<size_t>(s)];
        const QV_SEGMENT_WEIGHTS& w = weights->segments[s];
        // A segment whose count differs is reported and skipped, because its weights are matched
        // to vertices purely by index.
        if (segment.vertexCount != w.vertexCount) {
            char text[256];
            std::snprintf(text, sizeof text,
                          "Number of vertices in mesh doesn't match animation data.  Was "
                          "expecting %i but got %i from segment %s.",
                          w.vertexCount, segment.vertexCount, segment.name.c_str());
            QV.FatalError(text, "CHR_DeformMesh");
            continue;
        }
        for (int32_t v = 0; v < w.vertexCount; ++v) {
            const QV_VERTEX_INFO& info = w.vertices[v];
            // The old position is not used: the vertex becomes the weighted sum alone. Without a
            // usable influence it lands at the origin.
            D3DXVECTOR3 p(0.0f, 0.0f, 0.0f);
            for (int32_t i = 0; i < info.count; ++i) {
                const QV_INFLUENCE& f = info.influences[i];
                if (f.bone < 0 || f.bone >= boneCount) {
                    continue;
                }
                D3DXVECTOR3 moved;
                // The offset is the vertex as seen from this bone, one per influence, so no bind
                // matrix is needed here.
                const D3DXVECTOR3 offset(f.offset[0], f.offset[1], f.offset[2]);
                D3DXVec3TransformCoord(&moved, &offset,
                                       &bones->segmentTransforms[f.bone].worldMatrix);
                // Weights are not normalised. Moved points at x = 4 and x = 8 with weights 0.75
                // and 0.25 give 3 + 2 = 5; if the second bone were out of range the result would
                // be 3.
                p += moved * f.weight;
            }
            segment.vertices[v].x = p.x;
            segment.vertices[v].y = p.y;
            segment.vertices[v].z = p.z;
        }
    }
    // Face normals come first because the vertex normals are averaged from them. When skipped, the
    // copy below still writes the normals the vertices already hold.
    if (!skipNormals) {
        InitializeFaceNormals(object);
        InitializeVertexNormals(object);
    }
    if (!object->segmentBuffers) {
        return;
    }
    for (int32_t s = 0; s < weights->segmentCount && s < object->GetNumSegments(); ++s) {
        const QVSegment& segment = *object->segments[static_cast<size_t>(s)];
        const QV_SEGMENTBUFFER& buffer = object->segmentBuffers[s];
        for (int32_t m = 0; m < buffer.count; ++m) {
            for (QVVertexBuffer* b = buffer.materialBuffers[m].buffers; b; b = b->next) {
                auto* bytes = static_cast<uint8_t*>(QV.LockVertexBuffer(b->vertexBuffer));
                for (int32_t i = 0; bytes && b->sourceVertices && i < b->vertexCount; ++i) {
                    // Maps a buffer vertex back to its mesh vertex, so several buffer vertices can
                    // take their values from the same one.
                    const int32_t from = b->sourceVertices[i];
                    if (from < 0 || from >= segment.vertexCount) {
                        continue;
                    }
                    const QV_VERTEX& v = segment.vertices[from];
                    // Position and normal overwrite the first 24 bytes of each buffer vertex, so
                    // the vertex format has to begin with these six floats. The rest of the stride
                    // is kept.
                    const float values[6] = {v.x, v.y, v.z, v.nx, v.ny, v.nz};
                    std::memcpy(bytes +
                                    static_cast<size_t>(i) * static_cast<size_t>(b->vertexStride),
                                values, sizeof values);
                }
                if (bytes) {
                    QV.UnlockVertexBuffer(b->vertexBuffer);
                }
            }
        }
    }
}

void QVCharacter::InitializeFaceNormals(QVObject* object) {
    for (const auto& segment : object->segments) {
        for (int32_t f = 0; segment->faces && f < segment->faceCount; ++f) {
            QV_FACE& face = segment->faces[f];
            if (!face.corners[0] || !face.corners[1] || !face.corners[2]) {
                continue;
            }
            const auto at = [&](int32_t c) {
                return D3DXVECTOR3(face.corners[c]->x, face.corners[c]->y, face.corners[c]->z);
            };
            // The order of the corners decides the side the normal points to: (0,0,0), (1,0,0),
            // (1,1,0) give edges (1,0,0) and (0,1,0) and the normal (0,0,1).
            const D3DXVECTOR3 ab = at(1) - at(0);
            const D3DXVECTOR3 bc = at(2) - at(1);
            D3DXVECTOR3 n;
            D3DXVec3Cross(&n, &ab, &bc);
            const float length2 = D3DXVec3Dot(&n, &n);
            // A face without area gets a zero normal instead of a division by zero.
            const D3DXVECTOR3 unit = length2 > 0.0f ? n / std::sqrt(length2) : D3DXVECTOR3(0, 0, 0);
            face.normal[0] = unit.x;
            face.normal[1] = unit.y;
            face.normal[2] = unit.z;
        }
    }
}

// Gives each vertex the plain average of its faces' normals, regardless of face size. The result
// is not brought back to unit length: (1,0,0) and (0,1,0) average to (0.5,0.5,0).
void QVCharacter::InitializeVertexNormals(QVObject* object) {
    for (const auto& segment : object->segments) {
        std::vector<int32_t> uses(static_cast<size_t>(std::max(segment->vertexCount, 0)), 0);
        for (int32_t v = 0; segment->vertices && v < segment->vertexCount; ++v) {
            segment->vertices[v].nx = segment->vertices[v].ny = segment->vertices[v].nz = 0.0f;
        }
        for (int32_t f = 0; segment->faces && f < segment->faceCount; ++f) {
            const QV_FACE& face = segment->faces[f];
            for (QV_VERTEX* corner : face.corners) {
                // Faces hold pointers, so the index comes from the distance to the segment's first
                // vertex. A null corner, or one outside this segment, is left out.
                const ptrdiff_t v = corner ? corner - segment->vertices : -1;
                if (v < 0 || v >= segment->vertexCount) {
                    continue;
                }
                corner->nx += face.normal[0];
                corner->ny += face.normal[1];
                corner->nz += face.normal[2];
                ++uses[static_cast<size_t>(v)];
            }
        }
        for (int32_t v = 0; segment->vertices && v < segment->vertexCount; ++v) {
            const auto n = static_cast<float>(uses[static_cast<size_t>(v)]);
            // A vertex no face uses keeps the zero normal set above.
            if (n > 0.0f) {
                segment->vertices[v].nx /= n;
                segment->vertices[v].ny /= n;
                segment->vertices[v].nz /= n;
            }
        }
    }
}

} // namespace Quorvane
