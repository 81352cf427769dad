/*
 * Owns a mesh's Direct3D vertex and index buffers, along with CPU-side arrays and a bone palette,
 * and draws them as a triangle list. CreateBuffer must run before Render can draw; the vertex and
 * index counts that Render uses are not set there. The destructor gives Direct3D objects back with
 * Release and memory blocks with QV.free.
 */
#include "engine/core/QVVertexBuffer.h"

#include "engine/core/QVEngine.h"

namespace Quorvane {

QVVertexBuffer::~QVVertexBuffer() {
    if (vertexBuffer) {
        vertexBuffer->Release();
        vertexBuffer = nullptr;
    }
    if (indexBuffer) {
        indexBuffer->Release();
        indexBuffer = nullptr;
    }
    QV.free(indices);
    indices = nullptr;
    QV.free(sourceVertices);
    sourceVertices = nullptr;
    if (matrixPalette) {
        // The bones go first, as their pointer is stored in the palette block.
        QV.free(matrixPalette->bones);
        QV.free(matrixPalette);
        matrixPalette = nullptr;
    }
}

void QVVertexBuffer::CreateBuffer(int32_t format, int32_t stride, int32_t vertices,
                                  int32_t indexTotal, int32_t software, QVVertexShader* shader) {
    if (shader && shader->declarationText && shader->declarationText[0] != '\0') {
        D3DVERTEXELEMENT9 scratch[kMaxDeclElements];
        QV.ParseVertexDecl(shader->declarationText, scratch);
    }
    softwareProcessing = software;
    indexBits = QV.settings.indices32 ? 32 : 16;
    vertexBuffer = QV.MakeVertexBuffer(format, stride, vertices, software);
    indexBuffer = QV.MakeIndexBuffer(indexTotal, software);
}

void QVVertexBuffer::Render() {
    if (vertexBuffer) {
        QV.device->SetIndices(indexBuffer);
        // Three indices make one triangle: 36 indices draw 12.
        QV.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(vertexCount), 0,
                                        static_cast<UINT>(indexCount / 3));
    }
    ++QV.drawCallCount;
}

void QVVertexBuffer::Optimize() {}

} // namespace Quorvane
