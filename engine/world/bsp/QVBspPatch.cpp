// Curved patches: a grid of quadratic Bezier spans, tessellated once at load
// time. Each direction gets as many points as its most bent span needs to lie
// within 20 units of the curve (at most 17), and the grid is filled by
// halving the spans between the control points.
#include "engine/core/QVEngine.h"
#include "engine/world/bsp/QVBsp.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Quorvane {
namespace {

// Turns one patch face into a triangle mesh in a buffer of its own. PreparePatch collects the
// control points, has FindPatchSize choose the grid from their curvature, and spreads the control
// points over that grid at even distances. The two Bezier methods fill the gaps in place,
// positions first and then texture coordinates and normals, after which vertices and indices are
// written and the face's record is pointed at the mesh. The control spacing must be the same in
// PreparePatch and SubdivideSurface, or the curves would start from empty points.
constexpr float kFlatEnough = 400.0f; // 20 units, squared
// Level 3 means 2 << 3 = 16 steps to a span.
constexpr int32_t kMaxLevel = 3;

D3DXVECTOR3 Half(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return (a + b) * 0.5f;
}

// The level of the first span along one direction whose ends differ; -1 when
// every span is degenerate. Point (line, k) is points[line * lineStep + k *
// pointStep].
long DirectionLevel(const D3DXVECTOR3* points, long lines, long length, long lineStep,
                    long pointStep) {
    for (long line = 0; line < lines; ++line) {
        // Neighbouring spans share an end point, hence the step of 2: five control points form the
        // spans 0-1-2 and 2-3-4.
        for (long k = 0; k + 1 < length; k += 2) {
            const D3DXVECTOR3 span[3] = {points[line * lineStep + k * pointStep],
                                         points[line * lineStep + (k + 1) * pointStep],
                                         points[line * lineStep + (k + 2) * pointStep]};
            // A span that ends where it starts is passed over, even if its middle point lies
            // elsewhere.
            if (span[0] != span[2]) {
                return QVBsp::FindPatchLevelSize(span);
            }
        }
    }
    return -1;
}

long GridPoints(long level, long controls) {
    // Each span gets 2 << level steps, plus one closing point for the line. Level 2 with 5
    // controls gives 8 * 2 + 1 = 17 points.
    return (2L << level) * ((controls - 1) / 2) + 1;
}

// One grid line's `count` values (of `width` floats at `offset` in each
// point) subdivided in place, `stride` points apart.
void Subdivide(int controls, int points, int stride, CURVEPOINTS* line, size_t offset, int width) {
    const auto at = [&](int i) {
        return reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(line + i * stride) + offset);
    };
    // e starts as the distance between control points and halves on each pass. With 17 points and
    // 5 controls it runs 4, 2, 1, and the first pass handles the spans 0-4-8 and 8-12-16.
    for (int e = (points - 1) / std::max(controls - 1, 1); e > 0; e /= 2) {
        for (int i = 0; i + 2 * e <= points - 1; i += 2 * e) {
            float* p0 = at(i);
            float* p1 = at(i + e);
            float* p2 = at(i + 2 * e);
            for (int c = 0; c < width; ++c) {
                // De Casteljau's split: a and b become the middle controls of the two halves, and
                // p1 moves from its control position onto the curve. Values 0, 8, 0 give a = 4, b
                // = 4 and p1 = 4.
                const float a = (p0[c] + p1[c]) * 0.5f;
                const float b = (p1[c] + p2[c]) * 0.5f;
                p1[c] = (a + b) * 0.5f;
                // On the last pass no grid point lies between p0 and p1, so only the middle is
                // stored.
                if (e / 2 > 0) {
                    at(i + e / 2)[c] = a;
                    at(i + 3 * e / 2)[c] = b;
                }
            }
        }
    }
}

// Every control column first, then every row, for the values at `offset`.
void SubdivideSurface(const int* patchSize, const int* gridSize, CURVEPOINTS* grid, size_t offset,
                      int width) {
    const int u = gridSize[0];
    const int v = gridSize[1];
    const int spacing = (u - 1) / std::max(patchSize[0] - 1, 1);
    // Only columns holding control points have data yet. The row pass afterwards needs them
    // finished in each row, so the two loops can't trade places. The lower bound of 1 keeps the
    // loop moving if the spacing comes out as 0.
    for (int c = 0; c < u; c += std::max(spacing, 1)) {
        Subdivide(patchSize[1], v, u, grid + c, offset, width);
    }
    for (int r = 0; r < v; ++r) {
        Subdivide(patchSize[0], u, 1, grid + r * u, offset, width);
    }
}

void WriteVertex(uint8_t* at, const CURVEPOINTS& p) {
    // Swaps the second and third axes for the engine. The fields fill 44 bytes: position, normal,
    // colour at 24, texture at 28 and lightmap at 36, the same layout as AddVertex writes.
    const float head[6] = {p.position[0], p.position[2], p.position[1],
                           p.normal[0],   p.normal[2],   p.normal[1]};
    const uint32_t white = 0xFFFFFFFF;
    std::memcpy(at, head, sizeof head);
    std::memcpy(at + 24, &white, 4);
    std::memcpy(at + 28, p.texture, 8);
    std::memcpy(at + 36, p.lightmap, 8);
}

// Grid sizes keep the control points on grid lines: (controls - 1) x k + 1.
long Fitted(long points, long controls) {
    const long limited = std::min<long>(points, kMaxPatchSide);
    // Rounds down to a size that fits, so there must be at least 2 controls. For 5 controls, 17
    // points stay 17, while 16 become 15 / 4 * 4 + 1 = 13.
    return (limited - 1) / (controls - 1) * (controls - 1) + 1;
}

} // namespace

long QVBsp::FindPatchLevelSize(const D3DXVECTOR3* span) {
    D3DXVECTOR3 p0 = span[0];
    D3DXVECTOR3 p1 = span[1];
    D3DXVECTOR3 p2 = span[2];
    for (long level = 0; level < kMaxLevel; ++level) {
        const D3DXVECTOR3 middle = Half(Half(p0, p1), Half(p1, p2));
        // Measures how far the curve's middle lies from the control point. For heights 0, 100, 0
        // the middle is 50, and 50 squared is over 400. The first half 0, 50, 50 has its middle at
        // 37.5, and 12.5 squared is about 156, so the level is 1.
        const D3DXVECTOR3 off = middle - p1;
        if (D3DXVec3Dot(&off, &off) < kFlatEnough) {
            return level;
        }
        // Goes on with the first half of the span only; p0 stays as it is.
        p1 = Half(p0, p1);
        p2 = middle;
    }
    return kMaxLevel;
}

void QVBsp::FindPatchSize(const long* patchSize, const D3DXVECTOR3* points, long* gridSize) {
    const long w = patchSize[0];
    const long h = patchSize[1];
    // The same points are read twice: as h rows with neighbours 1 apart, then as w columns with
    // neighbours w apart.
    long levels[2] = {DirectionLevel(points, h, w, w, 1), DirectionLevel(points, w, h, 1, w)};
    for (long& level : levels) {
        if (level < 0) {
            QV.FatalError("Bad mesh control points", " ");
            level = 0;
        }
    }
    gridSize[0] = GridPoints(levels[0], w);
    gridSize[1] = GridPoints(levels[1], h);
}

void QVBsp::BezierCreateSurfaceCoord(const int* patchSize, const int* gridSize, CURVEPOINTS* grid) {
    SubdivideSurface(patchSize, gridSize, grid, offsetof(CURVEPOINTS, position), 3);
}

void QVBsp::BezierCreateSurfaceTexCoord(const int* patchSize, const int* gridSize,
                                        CURVEPOINTS* grid) {
    // Four floats take in the lightmap pair along with the texture pair, so the two must stay
    // adjacent in CURVEPOINTS.
    SubdivideSurface(patchSize, gridSize, grid, offsetof(CURVEPOINTS, texture), 4);
    // Normals are blended like the other values and not brought back to unit length.
    SubdivideSurface(patchSize, gridSize, grid, offsetof(CURVEPOINTS, normal), 3);
}

void QVBsp::PreparePatch(long f) {
    const BSPface_t& face = faces[static_cast<size_t>(f)];
    const long w = face.patchSize[0];
    const long h = face.patchSize[1];
    std::vector<D3DXVECTOR3> controls(static_cast<size_t>(w * h));
    for (size_t i = 0; i < controls.size(); ++i) {
        const float* p = verts[static_cast<size_t>(face.vertex) + i].position;
        controls[i] = D3DXVECTOR3(p[0], p[1], p[2]);
    }
    const long patchSize[2] = {w, h};
    long found[2];
    FindPatchSize(patchSize, controls.data(), found);
    const int size[2] = {static_cast<int>(Fitted(found[0], w)),
                         static_cast<int>(Fitted(found[1], h))};
    const int patch[2] = {static_cast<int>(w), static_cast<int>(h)};
    const int u = size[0];
    const int v = size[1];
    // One grid serves all calls, so two patches can't be prepared at the same time. It is cleared
    // so that nothing of the previous patch remains.
    static CURVEPOINTS grid[kMaxPatchSide * kMaxPatchSide];
    std::memset(grid, 0, sizeof grid);
    for (long r = 0; r < h; ++r) {
        for (long c = 0; c < w; ++c) {
            const BSPvert_t& vertex = verts[static_cast<size_t>(face.vertex + r * w + c)];
            // Places control (r, c) on its grid line. For a 3 x 3 patch on a 5 x 5 grid, control
            // (1, 1) lands at 1 * 2 * 5 + 1 * 2 = 12.
            CURVEPOINTS& point = grid[r * ((v - 1) / (h - 1)) * u + c * ((u - 1) / (w - 1))];
            std::memcpy(point.position, vertex.position, sizeof point.position);
            std::memcpy(point.normal, vertex.normal, sizeof point.normal);
            std::memcpy(point.texture, vertex.texture, sizeof point.texture);
            std::memcpy(point.lightmap, vertex.lightmap, sizeof point.lightmap);
        }
    }
    BezierCreateSurfaceCoord(patch, size, grid);
    BezierCreateSurfaceTexCoord(patch, size, grid);

    // buffers_ owns the mesh through a pointer, so the address kept in faceData stays valid as the
    // list grows.
    buffers_.push_back(std::make_unique<BSPmeshbuffer_t>());
    BSPmeshbuffer_t* mesh = buffers_.back().get();
    mesh->vertexCount = u * v;
    mesh->vertexFormat = kBspVertexFormat;
    mesh->vertexSize = kBspVertexSize;
    if (QV.device) {
        mesh->vertexBuffer = QV.MakeVertexBuffer(kBspVertexFormat, kBspVertexSize, u * v, 0);
        if (!mesh->vertexBuffer) {
            QV.FatalError("Cannot allocate vertex BSPBuffer", " ");
            return;
        }
        auto* at = static_cast<uint8_t*>(QV.LockVertexBuffer(mesh->vertexBuffer));
        for (int i = 0; at && i < u * v; ++i) {
            WriteVertex(at + i * kBspVertexSize, grid[i]);
        }
        QV.UnlockVertexBuffer(mesh->vertexBuffer);
    }
    std::vector<uint16_t> list;
    for (int r = 0; r + 1 < v; ++r) {
        for (int c = 0; c + 1 < u; ++c) {
            // Each grid cell makes two triangles. With u = 5 the first cell gives 0, 5, 1 and 1,
            // 5, 6. The indices are 16-bit, so the grid may not exceed 65536 points.
            const auto a = static_cast<uint16_t>(r * u + c);
            const auto b = static_cast<uint16_t>((r + 1) * u + c);
            list.insert(list.end(),
                        {a, b, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 1), b,
                         static_cast<uint16_t>(b + 1)});
        }
    }
    mesh->indexCount = static_cast<int32_t>(list.size());
    mesh->indexBuffer = MakeIndices(list.data(), static_cast<long>(list.size()));
    BSPfacedata_t& data = faceData[static_cast<size_t>(f)];
    data.buffer = mesh;
    data.firstIndex = 0;
    data.firstVertex = 0;
    // A 5 x 5 grid has 16 cells and so 32 triangles.
    data.triangles = 2 * (u - 1) * (v - 1);
}

} // namespace Quorvane
