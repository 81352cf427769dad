// Smoothing for the foreign readers: the faces around a vertex fall into the
// groups that smooth into each other, and every group past the first gets a
// copy of the vertex, so that vertex normals are shared only within a group.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVArrays.h"
#include "engine/scene/QVForeignModel.h"
#include "engine/scene/QVSegment.h"

#include <numeric>
#include <vector>

namespace Quorvane::foreign {

namespace {

// One place where a face uses the vertex being examined: the face's index and which of its three
// corners.
struct Use {
    int32_t face;
    int32_t corner;
};

// Finds the representative of a group in a union-find forest, where a root is its own parent. Each
// step points the entry at its grandparent, which shortens later lookups.
int32_t Root(std::vector<int32_t>& parent, int32_t i) {
    while (parent[static_cast<size_t>(i)] != i) {
        i = parent[static_cast<size_t>(i)] =
            parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    }
    return i;
}

// The vertex each corner takes (face × 3 + corner), the copies appended
// after the segment's vertices; `sources` names the vertex each copy copies.
std::vector<int32_t> Assign(const QVSegment& s, const SmoothTest& smooth,
                            std::vector<int32_t>* sources) {
    std::vector<std::vector<Use>> uses(static_cast<size_t>(s.vertexCount));
    for (int32_t f = 0; f < s.faceCount; ++f) {
        for (int32_t k = 0; k < 3; ++k) {
            const QV_VERTEX* corner = s.faces[f].corners[k];
            // A corner that does not point into this segment's vertex array joins no group; its
            // target stays -1 and the rebuild leaves it alone.
            if (corner >= s.vertices && corner < s.vertices + s.vertexCount) {
                uses[static_cast<size_t>(corner - s.vertices)].push_back({f, k});
            }
        }
    }
    std::vector<int32_t> target(static_cast<size_t>(s.faceCount) * 3, -1);
    int32_t next = s.vertexCount;
    for (int32_t v = 0; v < s.vertexCount; ++v) {
        const std::vector<Use>& around = uses[static_cast<size_t>(v)];
        std::vector<int32_t> parent(around.size());
        std::iota(parent.begin(), parent.end(), 0);
        for (size_t i = 0; i < around.size(); ++i) {
            for (size_t j = 0; j < i; ++j) {
                const int32_t a = around[i].face;
                const int32_t b = around[j].face;
                // Joining pairs makes smoothing transitive: if A smooths with B and B with C, all
                // three share a vertex even when A and C do not. A face that uses the vertex twice
                // stays in one group without asking `smooth`.
                if (a == b || smooth(a, b)) {
                    parent[static_cast<size_t>(Root(parent, static_cast<int32_t>(i)))] =
                        Root(parent, static_cast<int32_t>(j));
                }
            }
        }
        std::vector<int32_t> groupVertex(around.size(), -1);
        for (size_t i = 0; i < around.size(); ++i) {
            const auto root = static_cast<size_t>(Root(parent, static_cast<int32_t>(i)));
            if (groupVertex[root] < 0) {
                // The group of the first use keeps the original vertex. With 8 vertices, if faces
                // 0 and 1 smooth at vertex 3 and face 2 does not, faces 0 and 1 keep 3, face 2
                // takes 8, and `sources[0]` is 3. `next` and `sources` must grow together, because
                // the origin of copy n is looked up at n - vertexCount.
                const bool first = root == static_cast<size_t>(Root(parent, 0));
                groupVertex[root] = first ? v : next++;
                if (!first) {
                    sources->push_back(v);
                }
            }
            target[static_cast<size_t>(around[i].face) * 3 +
                   static_cast<size_t>(around[i].corner)] = groupVertex[root];
        }
    }
    return target;
}

} // namespace

// The grouping only reads the segment, and both new arrays are allocated before anything in it
// changes, so a false return leaves it as it was. Having no faces or vertices, or needing no
// copies, counts as success.
bool SplitUnsmoothed(QVSegment* s, const SmoothTest& smooth) {
    if (!s->faces || !s->vertices || !s->vertexData) {
        return true;
    }
    std::vector<int32_t> sources;
    const std::vector<int32_t> target = Assign(*s, smooth, &sources);
    if (sources.empty()) {
        return true;
    }
    const int64_t total = int64_t{s->vertexCount} + static_cast<int64_t>(sources.size());
    if (total > INT32_MAX) {
        return false;
    }
    const auto count = static_cast<int32_t>(total);
    auto* vertices = AllocArray<QV_VERTEX>(count);
    auto* data = AllocArray<QV_VERTEX_DATA>(count);
    if (!vertices || !data) {
        QV.free(vertices);
        QV.free(data);
        return false;
    }
    for (int32_t v = 0; v < count; ++v) {
        const int32_t from =
            v < s->vertexCount ? v : sources[static_cast<size_t>(v - s->vertexCount)];
        vertices[v] = s->vertices[from];
        data[v] = s->vertexData[from];
        // The copied struct carries the old `data` pointer, whose array is freed below, so the
        // link is set anew.
        vertices[v].data = &data[v];
    }
    for (int32_t f = 0; f < s->faceCount; ++f) {
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t v = target[static_cast<size_t>(f) * 3 + static_cast<size_t>(k)];
            if (v >= 0) {
                s->faces[f].corners[k] = &vertices[v];
                s->faces[f].vertexNumbers[k] = v;
            }
        }
    }
    QV.free(s->vertices);
    QV.free(s->vertexData);
    s->vertices = vertices;
    s->vertexData = data;
    s->vertexCount = count;
    return true;
}

} // namespace Quorvane::foreign
