#include "engine/core/QVVertexBuffer.h"

#include "engine/core/QVEngine.h"

#include <algorithm>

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
    QV.free(vertexValues);
    vertexValues = nullptr;
    if (matrixPalette) {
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
        QV.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(vertexCount), 0,
                                        static_cast<UINT>(indexCount / 3));
    }
    ++QV.drawCallCount;
}

void QVVertexBuffer::Optimize() {}

void QVVertexBuffer::WriteIndices() {
    if (!indexBuffer || !indices) {
        return;
    }
    const bool wide = indexBits == 32;
    void* target = QV.LockIndexBuffer(indexBuffer, indexCount * (wide ? 4 : 2));
    for (int32_t i = 0; target && i < indexCount; ++i) {
        const auto index = static_cast<uint16_t>(indices[i]);
        if (wide) {
            static_cast<uint32_t*>(target)[i] = index;
        } else {
            static_cast<uint16_t*>(target)[i] = index;
        }
    }
    QV.UnlockIndexBuffer(indexBuffer);
}

int32_t QVVertexBuffer::FormatBytes(int32_t fvf) {
    int32_t bytes = 0;
    switch (fvf & 0x400E) {
    case 0x2:
        bytes = 12;
        break;
    case 0x4:
    case 0x6:
    case 0x4002:
        bytes = 16;
        break;
    case 0x8:
        bytes = 20;
        break;
    case 0xA:
        bytes = 24;
        break;
    case 0xC:
        bytes = 28;
        break;
    case 0xE:
        bytes = 32;
        break;
    default:
        break;
    }
    bytes += (fvf & 0x10) ? 12 : 0;
    bytes += ((fvf & 0x20) ? 4 : 0) + ((fvf & 0x40) ? 4 : 0) + ((fvf & 0x80) ? 4 : 0);
    const int32_t sets = std::min((fvf >> 8) & 0xF, 8);
    constexpr int32_t kSetBytes[4] = {8, 12, 16, 4};
    for (int32_t k = 0; k < sets; ++k) {
        bytes += kSetBytes[(fvf >> (16 + 2 * k)) & 3];
    }
    return bytes;
}

} // namespace Quorvane
