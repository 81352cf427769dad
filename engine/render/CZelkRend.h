// The batched renderer: game entities go through the software transform and
// clipping, and their pre-transformed triangles collect in one write-only
// vertex buffer drawn with one call per flush (up to 2048 triangles) instead
// of one call per triangle. One instance serves the game's unit figures and
// the engine world's entity queues; each figure is drawn between Beg and End.
#pragma once

#include "engine/core/QVVertex.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>

namespace Quorvane {

class QVEntity;
class QVGameEntity;
class QVMaterial;
class QVSegment;

class CZelkRend {
public:
    static constexpr int32_t kCapacity = 6144;
    static constexpr int32_t kStride = 32;

    // Makes the instance and its vertex buffer once; a second call does nothing.
    static void Init();
    // Releases the buffer and deletes the instance.
    static void Free();

    // Switches to the pre-transformed pipeline, binds the buffer to stream 0
    // and empties the batch.
    void Beg();
    // Transforms, clips and batches the visible segments of one game entity.
    void Render(QVGameEntity* gameEntity);
    // Restores the pipeline mode and draws what waits.
    void End();

    void RenderSegment(QVEntity* entity, QVSegment* segment);
    void AddElement(QV_FACE* faces, long count);
    void ClipAndRenderTri(QV_VERTEX_DATA* a, QV_VERTEX_DATA* b, QV_VERTEX_DATA* c, long plane);
    // Writes the current corners into the buffer, flushing first when full;
    // 0 or the failing Direct3D result (nothing written).
    HRESULT Batch();
    // Draws the waiting vertices with the batch material's render method;
    // they are dropped afterwards, drawn or not. 0 or the failing result.
    HRESULT Flush();

    static CZelkRend* m_instance;
    static int32_t m_bZelkRend;
    // Non-zero: flushes discard their vertices.
    static int32_t m_bNoDraw;

    int32_t capacity = kCapacity;
    int32_t count = 0;
    int32_t savedPipeline = 0;
    int32_t reserved = 0;
    int32_t stride = kStride;
    void* locked = nullptr;
    uint32_t fvf = 0x1C4;
    QVMaterial* material = nullptr;
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;

private:
    // Makes the face current; false when its slot draws nothing.
    bool MakeFaceCurrent(QV_FACE& face);
    void CallRenderMethod();
};

} // namespace Quorvane
