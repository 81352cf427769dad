// Mesh vertex records: a vertex of a mesh and the per-frame data that the
// transform, clip and lighting steps write for it.
#pragma once

#include <cstdint>

namespace Quorvane {

struct QV_VERTEX_DATA;

struct QV_VERTEX {
    float x, y, z;    // object space
    float nx, ny, nz; // normal
    QV_VERTEX_DATA* data;
    float cnx, cny, cnz; // camera-space normal
};

struct QV_VERTEX_DATA {
    float screenX, screenY; // pixels; secondary projection goes to u, v
    float cameraZ;
    float red, green, blue;
    int16_t litStamp;
    uint16_t clipFlags;
    float alpha;
    float reciprocalZ;
    float u, v;
    float w; // carried with u and v: the reciprocal depth again
    float cameraX;
    uint32_t reserved;
    float cameraY;
};

// Clip flags of QV_VERTEX_DATA::clipFlags.
enum QVClipFlag : uint16_t {
    QV_CLIP_FAR = 1,
    QV_CLIP_BELOW = 2,
    QV_CLIP_ABOVE = 4,
    QV_CLIP_LEFT = 8,
    QV_CLIP_RIGHT = 16,
    QV_CLIP_NEAR = 32,
};

} // namespace Quorvane
