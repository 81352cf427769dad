// One drawable piece of a mesh on the device: a vertex buffer and an index
// buffer made together, their counts and format, a system-memory copy of the
// indices and the bone palette of a skinned piece.
#pragma once

#include "engine/render/QVVertexShader.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>

class ID3DXMesh;

namespace Quorvane {

// The bones a skinned buffer's vertices refer to, loaded three constant
// registers apiece from the first register on.
struct QV_MATRIXPALETTE {
    int32_t* bones;
    int32_t count;
    int32_t firstRegister;
};

class QVVertexBuffer {
public:
    QVVertexBuffer() = default;
    ~QVVertexBuffer();
    QVVertexBuffer(const QVVertexBuffer&) = delete;
    QVVertexBuffer& operator=(const QVVertexBuffer&) = delete;

    // Makes both buffers; the owner fills the format, stride and counts.
    void CreateBuffer(int32_t fvf, int32_t stride, int32_t vertexCount, int32_t indexCount,
                      int32_t software, QVVertexShader* shader);
    // One indexed triangle list; counts a draw call even when nothing is drawn.
    void Render();
    IDirect3DVertexBuffer9* GetVertexBuffer() const { return vertexBuffer; }
    IDirect3DIndexBuffer9* GetIndexBuffer() const { return indexBuffer; }
    // Reorders an attached mesh for the vertex cache; nothing without one.
    void Optimize();

    int32_t materialIndex = 0;
    int32_t softwareProcessing = 0;
    int32_t fvf = 0;
    IDirect3DIndexBuffer9* indexBuffer = nullptr;
    int16_t* indices = nullptr;
    int32_t indexBits = 16;
    QV_MATRIXPALETTE* matrixPalette = nullptr;
    ID3DXMesh* mesh = nullptr; // no mesh is ever attached
    QVVertexBuffer* next = nullptr;
    int32_t indexCount = 0;
    int32_t vertexCount = 0;
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    IDirect3DVertexBuffer9* secondStream = nullptr;
    int32_t* sourceVertices = nullptr;
    int32_t vertexStride = 0;
};

} // namespace Quorvane
