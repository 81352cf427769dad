// The skinning weights of a character's mesh: per segment and vertex the bones
// that move it, and the bind matrices that hardware skinning multiplies with
// the bones' world matrices. Characters own and fill it; the matrix-palette
// drawing reads the bind matrices while a character is drawn.
#pragma once

#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane {

struct QV_INFLUENCE {
    int32_t bone; // a segment of the bones object
    float offset[3];
    float weight;
};

struct QV_VERTEX_INFO {
    int32_t count;
    QV_INFLUENCE* influences;
};

struct QV_SEGMENT_WEIGHTS {
    int32_t vertexCount;
    QV_VERTEX_INFO* vertices;
};

struct QV_DEFORMED_MESH {
    int32_t segmentCount;
    QV_SEGMENT_WEIGHTS* segments;
    int32_t bindMatrixCount;
    D3DXMATRIX* bindMatrices; // null without hardware skinning
};

} // namespace Quorvane
