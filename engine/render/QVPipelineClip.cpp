// Clipping against the six planes of the normalised view volume (x = ±z,
// y = ±z, near and far), projection of the pieces and their back-face test.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/render/QVPipelineMath.h"
#include "engine/render/QVPipelineSteps.h"
#include "engine/scene/QVCamera.h"

#include <algorithm>
#include <bit>

namespace Quorvane {
namespace {

// The signed distance of a vertex from a plane; the sign tells the side.
float PlaneDistance(uint32_t plane, const QV_VERTEX_DATA& v) {
    // Inside is positive for five planes but negative for the far one. CrossingAt divides two such
    // distances, so the sign cancels out.
    switch (plane) {
    case QV_CLIP_FAR:
        return v.cameraZ - QV.activeCamera->farClip;
    case QV_CLIP_BELOW:
        return v.cameraY + v.cameraZ;
    case QV_CLIP_ABOVE:
        return v.cameraZ - v.cameraY;
    case QV_CLIP_LEFT:
        return v.cameraX + v.cameraZ;
    case QV_CLIP_RIGHT:
        return v.cameraZ - v.cameraX;
    default:
        return v.cameraZ - QV.activeCamera->nearClip;
    }
}

// The planes below `plane` that the vertex lies outside of.
uint16_t OutsideBelow(uint32_t plane, const QV_VERTEX_DATA& v) {
    const float nearClip = QV.activeCamera->nearClip;
    const float farClip = QV.activeCamera->farClip;
    const struct {
        uint16_t bit;
        bool out;
    } tests[] = {{QV_CLIP_RIGHT, v.cameraX > v.cameraZ}, {QV_CLIP_LEFT, v.cameraX < -v.cameraZ},
                 {QV_CLIP_ABOVE, v.cameraY > v.cameraZ}, {QV_CLIP_BELOW, v.cameraY < -v.cameraZ},
                 {QV_CLIP_FAR, v.cameraZ > farClip},     {QV_CLIP_NEAR, v.cameraZ < nearClip}};
    uint16_t flags = 0;
    for (const auto& test : tests) {
        // Only planes still to be visited are flagged: after the cut at 8, bits 4, 2 and 1 are
        // tested. The plane just cut is left out, as rounding could put the new vertex slightly
        // outside it again.
        if (test.bit < plane && test.out) {
            flags |= test.bit;
        }
    }
    return flags;
}

// The fraction of the way from `in` to `out` at which the edge meets the plane.
float CrossingAt(uint32_t plane, const QV_VERTEX_DATA& in, const QV_VERTEX_DATA& out) {
    const float dIn = PlaneDistance(plane, in);
    // With distances 3 inside and -1 outside the fraction is 3 / 4 = 0.75; for the far plane -3
    // and 1 give the same. Equal distances would divide by zero, so the inside vertex is taken
    // instead.
    const float span = dIn - PlaneDistance(plane, out);
    return span != 0.0f ? dIn / span : 0.0f;
}

// This form returns a exactly at t = 0 and b exactly at t = 1.
float Mix(float a, float b, float t) {
    return a * (1.0f - t) + b * t;
}

// Mixes camera-space position, colour and texture coordinates. Screen position and reciprocalZ are
// not mixed, because projection is not linear; they are computed anew when the piece is projected.
void MixVertex(const QV_VERTEX_DATA& in, const QV_VERTEX_DATA& out, float t, QV_VERTEX_DATA& r) {
    r.cameraX = Mix(in.cameraX, out.cameraX, t);
    r.cameraY = Mix(in.cameraY, out.cameraY, t);
    r.cameraZ = Mix(in.cameraZ, out.cameraZ, t);
    r.red = Mix(in.red, out.red, t);
    r.green = Mix(in.green, out.green, t);
    r.blue = Mix(in.blue, out.blue, t);
    r.alpha = Mix(in.alpha, out.alpha, t);
    r.u = Mix(in.u, out.u, t);
    r.v = Mix(in.v, out.v, t);
    r.w = Mix(in.w, out.w, t);
}

// The overloads here and below let the one Clip template serve plain and staged vertices, the
// latter with their layer coordinates.
void Intersect(uint32_t plane, const QV_VERTEX_DATA* in, const QV_VERTEX_DATA* out,
               QV_VERTEX_DATA* result) {
    QV.IntersectD3D(plane, in, out, result);
}

void Intersect(uint32_t plane, const QV_VERTEX_DATA_STAGED* in, const QV_VERTEX_DATA_STAGED* out,
               QV_VERTEX_DATA_STAGED* result) {
    QV.IntersectStagedD3D(plane, in, out, result);
}

void Project(QV_VERTEX_DATA* destination, const QV_VERTEX_DATA* source) {
    QV.ClipProjectD3D(destination, source);
}

void Project(QV_VERTEX_DATA_STAGED* destination, const QV_VERTEX_DATA_STAGED* source) {
    QV.ClipProjectStagedD3D(destination, source);
}

// Clips (k, l, m) against `plane` and the planes below it; every piece keeps
// the winding and reaches `piece` projected and not yet culled.
template <class V, class Piece> void Clip(V* k, V* l, V* m, uint32_t plane, const Piece& piece) {
    // All planes are done. Only vertices made by clipping need projecting; original corners
    // already carry screen positions. The projected copies live in this frame, so `piece` must not
    // keep the pointers it receives.
    if (plane == 0) {
        V projected[3];
        V* corners[3] = {k, l, m};
        for (int32_t i = 0; i < 3; ++i) {
            if (corners[i]->clipFlags & QV_CLIP_MADE) {
                Project(&projected[i], corners[i]);
                corners[i] = &projected[i];
            }
        }
        piece(corners[0], corners[1], corners[2]);
        return;
    }
    // Plane bits are visited as 32, 16, 8, 4, 2, 1, and 0 ends the recursion.
    const uint32_t next = plane >> 1;
    // One bit per corner: K and M outside give 1 | 4 = 5.
    const int32_t out = ((k->clipFlags & plane) ? 1 : 0) | ((l->clipFlags & plane) ? 2 : 0) |
                        ((m->clipFlags & plane) ? 4 : 0);
    // The new corners live in this frame while the deeper calls use them. Intersect is always
    // given the inside vertex first, so two faces sharing an edge compute the same crossing point
    // whichever way each runs along it.
    V a;
    V b;
    switch (out) {
    case 0:
        Clip(k, l, m, next, piece);
        break;
    case 3: // K and L outside
        Intersect(plane, m, k, &a);
        Intersect(plane, m, l, &b);
        Clip(m, &a, &b, next, piece);
        break;
    case 5: // K and M outside
        Intersect(plane, l, k, &a);
        Intersect(plane, l, m, &b);
        Clip(&a, l, &b, next, piece);
        break;
    case 6: // L and M outside
        Intersect(plane, k, l, &a);
        Intersect(plane, k, m, &b);
        Clip(k, &a, &b, next, piece);
        break;
    // One corner outside leaves a four-sided piece, here a, l, m, b, split along a-m into (a, l,
    // m) and (a, m, b). Both keep the order K, L, M, on which the back-face test depends.
    case 1: // K only
        Intersect(plane, l, k, &a);
        Intersect(plane, m, k, &b);
        Clip(&a, l, m, next, piece);
        Clip(&a, m, &b, next, piece);
        break;
    case 2: // L only
        Intersect(plane, k, l, &a);
        Intersect(plane, m, l, &b);
        Clip(k, &a, m, next, piece);
        Clip(&a, &b, m, next, piece);
        break;
    case 4: // M only
        Intersect(plane, k, m, &a);
        Intersect(plane, l, m, &b);
        Clip(&a, k, l, next, piece);
        Clip(&a, l, &b, next, piece);
        break;
    default: // wholly outside
        break;
    }
}

// Meant for pieces that Clip has already projected. A cull setting other than QV_CULL_BACK lets
// both sides through.
bool Culled(const QV_VERTEX_DATA& a, const QV_VERTEX_DATA& b, const QV_VERTEX_DATA& c) {
    return QV.currentMaterial->cull == QV_CULL_BACK && IsBackFace(a, b, c);
}

// The plane to start from: 32 = all six, 0 = none.
uint32_t PlaneBit(long plane) {
    // Limits the value first, then rounds down to a single bit: 100 gives 32, 20 gives 16, and -5
    // gives 0.
    return std::bit_floor(static_cast<uint32_t>(std::clamp(plane, 0L, 32L)));
}

} // namespace

// Opens the template to callers elsewhere; culling and drawing the pieces are up to `piece`.
void ClipTriangle(QV_VERTEX_DATA* a, QV_VERTEX_DATA* b, QV_VERTEX_DATA* c, long plane,
                  const QVClipPiece& piece) {
    Clip(a, b, c, PlaneBit(plane), piece);
}

// The result starts as a copy of `in`, so unmixed fields hold its values. `result` must not be
// `out`, which would be overwritten before it is read.
void QVEngine::IntersectD3D(long plane, const QV_VERTEX_DATA* in, const QV_VERTEX_DATA* out,
                            QV_VERTEX_DATA* result) {
    const uint32_t bit = PlaneBit(plane);
    const float t = CrossingAt(bit, *in, *out);
    *result = *in;
    MixVertex(*in, *out, t, *result);
    // QV_CLIP_MADE marks the vertex for projection later, as its screen position is still that of
    // `in`.
    result->clipFlags = static_cast<uint16_t>(QV_CLIP_MADE | OutsideBelow(bit, *result));
}

void QVEngine::IntersectStagedD3D(long plane, const QV_VERTEX_DATA_STAGED* in,
                                  const QV_VERTEX_DATA_STAGED* out, QV_VERTEX_DATA_STAGED* result) {
    const uint32_t bit = PlaneBit(plane);
    const float t = CrossingAt(bit, *in, *out);
    *result = *in;
    MixVertex(*in, *out, t, *result);
    // At least slot 0 is mixed, to stay in step with u and v. Slots beyond the current layer count
    // keep the values of `in`.
    const int32_t layers = std::clamp(currentLayerCount, 1, kStagedLayers);
    for (int32_t k = 0; k < layers; ++k) {
        result->layers[k][0] = Mix(in->layers[k][0], out->layers[k][0], t);
        result->layers[k][1] = Mix(in->layers[k][1], out->layers[k][1], t);
    }
    result->clipFlags = static_cast<uint16_t>(QV_CLIP_MADE | OutsideBelow(bit, *result));
}

// weights[0] belongs to b and weights[1] to a: 0.25 and 0.75 give a quarter of b. The weights are
// not normalised, and clipFlags and the screen position are left untouched.
void QVEngine::IntersectClip(const float* weights, const QV_VERTEX_DATA* a, const QV_VERTEX_DATA* b,
                             QV_VERTEX_DATA* result) {
    for (float QV_VERTEX_DATA::*field :
         {&QV_VERTEX_DATA::cameraX, &QV_VERTEX_DATA::cameraY, &QV_VERTEX_DATA::cameraZ,
          &QV_VERTEX_DATA::red, &QV_VERTEX_DATA::green, &QV_VERTEX_DATA::blue,
          &QV_VERTEX_DATA::alpha, &QV_VERTEX_DATA::u, &QV_VERTEX_DATA::v, &QV_VERTEX_DATA::w}) {
        result->*field = b->*field * weights[0] + a->*field * weights[1];
    }
}

void QVEngine::ClipProjectD3D(QV_VERTEX_DATA* destination, const QV_VERTEX_DATA* source) {
    *destination = *source;
    destination->clipFlags = 0;
    // A depth of zero gives r = 0 and places the vertex at the viewport centre instead of dividing
    // by zero.
    const float r = source->cameraZ != 0.0f ? 1.0f / source->cameraZ : 0.0f;
    destination->reciprocalZ = r;
    // With cameraX 1, cameraZ 2, halfWidth 320 and centreX 320 this gives 0.5 * 320 + 320 = 480.
    // The vertical formula subtracts, because screen y grows downwards.
    destination->screenX =
        source->cameraX * r * activeViewport->halfWidth + activeViewport->centreX;
    destination->screenY =
        activeViewport->centreY - source->cameraY * r * activeViewport->halfHeight;
}

void QVEngine::ClipProjectStagedD3D(QV_VERTEX_DATA_STAGED* destination,
                                    const QV_VERTEX_DATA_STAGED* source) {
    *destination = *source;
    // Works on the plain vertex part only, so the layers copied just before remain.
    ClipProjectD3D(destination, source);
}

void QVEngine::ClipAndRenderTri(QV_VERTEX_DATA* a, QV_VERTEX_DATA* b, QV_VERTEX_DATA* c,
                                long plane) {
    Clip(a, b, c, PlaneBit(plane), [this](QV_VERTEX_DATA* k, QV_VERTEX_DATA* l, QV_VERTEX_DATA* m) {
        if (Culled(*k, *l, *m)) {
            return;
        }
        if (drawNow) {
            Graphics_LoadTriangle(k, l, m);
            DrawLoadedTriangle(D3DPT_TRIANGLELIST);
        } else {
            // Each piece gets a key from its own depths, written before the piece is stored.
            WriteDepthKey(k->cameraZ, l->cameraZ, m->cameraZ);
            StoreTriangle(k, l, m);
        }
    });
}

void QVEngine::ClipAndRenderTriStaged(QV_VERTEX_DATA_STAGED* a, QV_VERTEX_DATA_STAGED* b,
                                      QV_VERTEX_DATA_STAGED* c, long plane) {
    // Pass 0 is free to mean all layers, as real passes count from 1.
    ClipAndRenderTriStagedPass(a, b, c, plane, 0);
}

// Pass 0 draws every layer; a pass from 1 draws the layer of that number.
void QVEngine::ClipAndRenderTriStagedPass(QV_VERTEX_DATA_STAGED* a, QV_VERTEX_DATA_STAGED* b,
                                          QV_VERTEX_DATA_STAGED* c, long plane, long pass) {
    using S = QV_VERTEX_DATA_STAGED;
    Clip(a, b, c, PlaneBit(plane), [this, pass](S* k, S* l, S* m) {
        if (Culled(*k, *l, *m)) {
            return;
        }
        if (!drawNow) {
            WriteDepthKey(k->cameraZ, l->cameraZ, m->cameraZ);
            StoreTriangleStaged(k, l, m);
        } else if (pass == 0) {
            Graphics_LoadTriangleStored(k, l, m);
        } else {
            Graphics_LoadTriangleStoredPass(k, l, m, pass);
        }
    });
}

void QVEngine::ClipAndRenderWire(QV_VERTEX_DATA* a, QV_VERTEX_DATA* b, QV_VERTEX_DATA* c,
                                 long plane) {
    // Stays 0 when clipping leaves no piece, since the callback then never runs and no edge is
    // drawn.
    wireVisible = 0;
    TestWireCulling(a, b, c, plane);
    if (!wireVisible) {
        return;
    }
    QV_VERTEX_DATA* corners[3] = {a, b, c};
    const uint8_t flags[3] = {QV_FACE_EDGE_01, QV_FACE_EDGE_12, QV_FACE_EDGE_20};
    for (int32_t edge = 0; edge < 3; ++edge) {
        if (currentFace->flags & flags[edge]) {
            // The remainder closes the outline: edge 2 runs from corner 2 back to corner 0.
            ClipAndRenderLine(corners[edge], corners[(edge + 1) % 3], plane);
        }
    }
}

void QVEngine::TestWireCulling(QV_VERTEX_DATA* a, QV_VERTEX_DATA* b, QV_VERTEX_DATA* c,
                               long plane) {
    Clip(a, b, c, PlaneBit(plane), [this](QV_VERTEX_DATA* k, QV_VERTEX_DATA* l, QV_VERTEX_DATA* m) {
        // Every piece overwrites the answer and the last one decides; this works because the
        // pieces keep the winding of the face.
        wireVisible = currentMaterial->cull != QV_CULL_BACK || !IsBackFace(*k, *l, *m);
    });
}

void QVEngine::ClipAndRenderLine(QV_VERTEX_DATA* a, QV_VERTEX_DATA* b, long plane) {
    // The edges of a face share corners, so the clipping works on copies and leaves the originals
    // for the next edge.
    QV_VERTEX_DATA ends[2] = {*a, *b};
    for (uint32_t bit = PlaneBit(plane); bit != 0; bit >>= 1) {
        const bool firstOut = (ends[0].clipFlags & bit) != 0;
        const bool secondOut = (ends[1].clipFlags & bit) != 0;
        if (firstOut && secondOut) {
            return;
        }
        if (firstOut || secondOut) {
            QV_VERTEX_DATA& outside = ends[firstOut ? 0 : 1];
            QV_VERTEX_DATA crossing;
            // The crossing goes to a separate vertex because IntersectD3D copies `in` to its
            // result before reading `out`. It then replaces the outside end, with flags for the
            // remaining planes only.
            IntersectD3D(bit, &ends[firstOut ? 1 : 0], &outside, &crossing);
            outside = crossing;
        }
    }
    for (QV_VERTEX_DATA& end : ends) {
        // An end that was never cut keeps the screen position it came with.
        if (end.clipFlags & QV_CLIP_MADE) {
            const QV_VERTEX_DATA made = end;
            ClipProjectD3D(&end, &made);
        }
    }
    Graphics_LoadTriangle(&ends[0], &ends[1], &ends[1]);
    DrawLoadedTriangle(D3DPT_LINELIST);
}

} // namespace Quorvane
