// The processor side of shadow volumes: triangle neighbours by shared vertex
// indices, and the volume of one buffer for one light.
#include "engine/scene/QVShadowVolume.h"

#include <algorithm>
#include <unordered_map>

namespace Quorvane::volume {
namespace {

bool Distinct(const uint32_t* t) {
    return t[0] != t[1] && t[1] != t[2] && t[0] != t[2];
}

bool Holds(const uint32_t* t, uint32_t a, uint32_t b) {
    const auto has = [t](uint32_t i) { return t[0] == i || t[1] == i || t[2] == i; };
    // With a equal to b this asks for a single index, which the search for folded edges relies on.
    return has(a) && has(b);
}

uint64_t EdgeKey(uint32_t a, uint32_t b) {
    // The smaller index goes in the upper half, so the edge gets one key in both directions: 5-2
    // and 2-5 both give 2 above and 5 below. Neighbours with the same winding run along their
    // shared edge in opposite directions.
    return (static_cast<uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
}

// The first triangle other than t, from `from` on, that qualifies; found by
// trying them in order.
int32_t ScanFor(const uint32_t* indices, int32_t count, int32_t t, uint32_t a, uint32_t b) {
    for (int32_t u = 0; u < count; ++u) {
        const uint32_t* other = indices + 3 * u;
        if (u != t && Distinct(other) && Holds(other, a, b)) {
            return u;
        }
    }
    return kNoNeighbour;
}

const D3DXVECTOR3& Position(const BuildInput& in, uint32_t index) {
    // The index must have passed InRange, as nothing is checked here. Index 3 at a stride of 32
    // reads the floats at byte 96.
    return *reinterpret_cast<const D3DXVECTOR3*>(in.vertices + static_cast<size_t>(index) *
                                                                   static_cast<size_t>(in.stride));
}

void Take(QVBoundingBox* box, const D3DXVECTOR3& p) {
    // Only widens the box, so both extremes must first be set to a real point.
    box->maximum = D3DXVECTOR3(std::max(box->maximum.x, p.x), std::max(box->maximum.y, p.y),
                               std::max(box->maximum.z, p.z));
    box->minimum = D3DXVECTOR3(std::min(box->minimum.x, p.x), std::min(box->minimum.y, p.y),
                               std::min(box->minimum.z, p.z));
}

// The box's corners from its extremes: the face at the smallest z first.
void FinishBox(QVBoundingBox* box) {
    const D3DXVECTOR3 lo = box->minimum;
    const D3DXVECTOR3 hi = box->maximum;
    const float zs[2] = {lo.z, hi.z};
    for (int32_t f = 0; f < 2; ++f) {
        // Corners 0 to 3 go round the face at the lowest z and 4 to 7 repeat the same circuit at
        // the highest.
        D3DXVECTOR3* c = box->corners + 4 * f;
        c[0] = D3DXVECTOR3(lo.x, lo.y, zs[f]);
        c[1] = D3DXVECTOR3(hi.x, lo.y, zs[f]);
        c[2] = D3DXVECTOR3(hi.x, hi.y, zs[f]);
        c[3] = D3DXVECTOR3(lo.x, hi.y, zs[f]);
    }
}

bool InRange(const BuildInput& in, const uint32_t* t) {
    const auto limit = static_cast<uint32_t>(in.vertexCount);
    return t[0] < limit && t[1] < limit && t[2] < limit;
}

} // namespace

std::vector<QV_VOLUMEADJACENCY> FindNeighboursSlowly(const uint32_t* indices,
                                                     int32_t triangleCount) {
    // A negative count gives an empty list, and the loop below does not run.
    std::vector<QV_VOLUMEADJACENCY> out(static_cast<size_t>(std::max(triangleCount, 0)));
    for (int32_t t = 0; t < triangleCount; ++t) {
        const uint32_t* tri = indices + 3 * t;
        for (int32_t k = 0; k < 3; ++k) {
            out[static_cast<size_t>(t)].neighbour[k] =
                ScanFor(indices, triangleCount, t, tri[k], tri[(k + 1) % 3]);
        }
    }
    return out;
}

std::vector<QV_VOLUMEADJACENCY> FindNeighbours(const uint32_t* indices, int32_t triangleCount) {
    std::vector<QV_VOLUMEADJACENCY> out(static_cast<size_t>(std::max(triangleCount, 0)));
    // Per edge of a triangle of three different indices: the first two such
    // triangles that have it (triangles are visited in order).
    std::unordered_map<uint64_t, std::pair<int32_t, int32_t>> edges;
    edges.reserve(static_cast<size_t>(std::max(triangleCount, 0)) * 3);
    for (int32_t t = 0; t < triangleCount; ++t) {
        const uint32_t* tri = indices + 3 * t;
        // A triangle with a repeated index may not be a neighbour. It could also list one edge
        // twice and so be entered as its own partner.
        if (!Distinct(tri)) {
            continue;
        }
        for (int32_t k = 0; k < 3; ++k) {
            auto [it, added] =
                edges.try_emplace(EdgeKey(tri[k], tri[(k + 1) % 3]), t, kNoNeighbour);
            // Two entries are enough, because a triangle needs the first one that is not itself.
            // For an edge shared by 4, 7 and 9 the pair is (4, 7): 4 gets 7, while 7 and 9 both
            // get 4. The relation is therefore not mutual on edges with more than two triangles.
            if (!added && it->second.second == kNoNeighbour) {
                it->second.second = t;
            }
        }
    }
    for (int32_t t = 0; t < triangleCount; ++t) {
        const uint32_t* tri = indices + 3 * t;
        for (int32_t k = 0; k < 3; ++k) {
            const uint32_t a = tri[k];
            const uint32_t b = tri[(k + 1) % 3];
            int32_t& n = out[static_cast<size_t>(t)].neighbour[k];
            // Such an edge has no key in the map, since triangles with repeated indices were not
            // entered.
            if (a == b) { // a folded edge: any triangle holding the index
                n = ScanFor(indices, triangleCount, t, a, b);
                continue;
            }
            const auto it = edges.find(EdgeKey(a, b));
            if (it != edges.end()) {
                n = it->second.first != t ? it->second.first : it->second.second;
            }
        }
    }
    return out;
}

int32_t Build(const BuildInput& in, QV_VOLUMEADJACENCY* adjacency, D3DXVECTOR3* out,
              QVBoundingBox* box) {
    const bool directional = in.lightMode == 1;
    // All marks must be set before anything is written, because the silhouette test reads
    // neighbours that come later in the list too.
    for (int32_t t = 0; t < in.triangleCount; ++t) {
        const uint32_t* tri = in.indices + 3 * t;
        adjacency[t].marked = 0;
        // An unmarked triangle writes nothing, and its marked neighbours treat the shared edge as
        // silhouette.
        if (!InRange(in, tri)) {
            continue;
        }
        const D3DXVECTOR3& p0 = Position(in, tri[0]);
        const D3DXVECTOR3& p1 = Position(in, tri[1]);
        const D3DXVECTOR3& p2 = Position(in, tri[2]);
        D3DXVECTOR3 n;
        const D3DXVECTOR3 e1 = p2 - p1;
        const D3DXVECTOR3 e0 = p1 - p0;
        // For p0 (0, 0, 0), p1 (0, 1, 0), p2 (1, 0, 0) this gives (0, 0, 1), pointing to the back
        // of a triangle that is clockwise seen from -z. A light towards +z then gives 1, so the
        // triangle is marked. Edge-on and zero-area triangles give 0 and are marked as well.
        D3DXVec3Cross(&n, &e1, &e0);
        const D3DXVECTOR3 towards = directional ? in.light : in.light - p1;
        adjacency[t].marked = D3DXVec3Dot(&n, &towards) >= 0.0f ? 1 : 0;
    }
    const bool boxed =
        (in.flags & QV_VOLUME_BOXED) && box && in.triangleCount > 0 && InRange(in, in.indices);
    if (boxed) {
        // Seeds the extremes that Take widens. This vertex counts even if its triangle is
        // unmarked, so the box may be larger than the volume.
        box->maximum = box->minimum = Position(in, in.indices[0]);
    }
    const D3DXVECTOR3 push = in.light * in.extrusion;
    int32_t written = 0;
    const auto emit = [&](const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c) {
        out[written++] = a;
        out[written++] = b;
        out[written++] = c;
    };
    for (int32_t t = 0; t < in.triangleCount; ++t) {
        if (!adjacency[t].marked) {
            continue;
        }
        const uint32_t* tri = in.indices + 3 * t;
        D3DXVECTOR3 p[3];
        D3DXVECTOR3 q[3];
        for (int32_t i = 0; i < 3; ++i) {
            p[i] = Position(in, tri[i]);
            // For a positional light the distance from it grows by 1 + extrusion: light at y = 10,
            // point at 4, extrusion 2 gives 4 - 12 = -8, which is 18 away instead of 6.
            q[i] = directional ? p[i] - push : p[i] + (p[i] - in.light) * in.extrusion;
        }
        // Reversed, so that the near cap faces the light; the far cap keeps the triangle's own
        // order and faces away, which closes the volume outwards.
        emit(p[2], p[1], p[0]);
        if (boxed) {
            for (int32_t i = 0; i < 3; ++i) {
                Take(box, p[i]);
                Take(box, q[i]);
            }
        }
        if (in.flags & QV_VOLUME_FAR_CAP) {
            emit(q[0], q[1], q[2]);
        }
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t n = adjacency[t].neighbour[k];
            // The range test must precede the lookup: adjacency may cover more triangles than this
            // build, whose marks would be stale.
            const bool silhouette =
                n == kNoNeighbour || n >= in.triangleCount || !adjacency[n].marked;
            if (silhouette || (in.flags & QV_VOLUME_ALL_EDGES)) {
                const int32_t j = (k + 1) % 3;
                // Two triangles form the wall from the edge to its pushed copy. Two marked
                // triangles sharing one edge get walls on their four outer edges, so with two near
                // caps that is 10 triangles or 30 vertices.
                emit(p[k], p[j], q[k]);
                emit(p[j], q[j], q[k]);
            }
        }
    }
    if (boxed) {
        FinishBox(box);
    }
    return written;
}

} // namespace Quorvane::volume
