// A segment buffer: the material and vertex-buffer pairs of a mesh, drawn
// together by the hub's segment drawing.
#pragma once

#include "engine/core/QVVertexBuffer.h"

#include <cstdint>

namespace Quorvane {

class QVMaterial;

struct QV_SEGMENT {
    QVMaterial* material;
    // The first of a linked list of buffers drawn with the material.
    QVVertexBuffer* buffers;
};

struct QV_SEGMENTBUFFER {
    int32_t count;
    QV_SEGMENT* segments;
};

} // namespace Quorvane
