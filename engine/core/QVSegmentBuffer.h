// A segment's Direct3D buffers: one material buffer per run of faces that
// share a material, each a chain of vertex buffers drawn with that material,
// and the totals of all the buffers made for the segment.
#pragma once

#include "engine/core/QVVertexBuffer.h"

#include <cstdint>

namespace Quorvane {

class QVMaterial;

struct QV_MATERIALBUFFER {
    QVMaterial* material;
    // The first of a linked list of buffers drawn with the material.
    QVVertexBuffer* buffers;
};

struct QV_SEGMENTBUFFER {
    int32_t count;
    QV_MATERIALBUFFER* materialBuffers;
    int32_t vertexTotal;
    int32_t triangleTotal;
};

} // namespace Quorvane
