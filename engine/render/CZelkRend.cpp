/*
 * Draws game entities through a software transform and collects their triangles in one vertex
 * buffer. Beg binds the buffer and empties the batch; Render then checks range and level of
 * detail, transforms the entity and passes its visible segments on. Their faces are culled,
 * clipped where needed and written as screen-ready corners by Batch, and Flush draws what has
 * gathered when the buffer is full or at End. Much of the state between these steps lives in the
 * shared QV hub (current face, corner data, pass and layer settings), so the order of calls
 * matters.
 */
#include "engine/render/CZelkRend.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/render/QVPipelineMath.h"
#include "engine/render/QVPipelineSteps.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSegment.h"
#include "engine/world/entities/QVGameEntity.h"
#include "engine/world/terrain/QVTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quorvane {

CZelkRend* CZelkRend::m_instance = nullptr;
int32_t CZelkRend::m_bZelkRend = 0;
int32_t CZelkRend::m_bNoDraw = 0;

namespace {

// An entity moved since its last transform: its water test is redone.
constexpr int32_t kMovedFlag = QV_ENTITY_CHANGED;

// The level-of-detail mode whose switch the renderer leaves alone.
constexpr uint8_t kLodDynamic = 2;

bool DoubleSided(const QVMaterial& material) {
    return material.cull == QV_CULL_NONE;
}

// Outside the terrain's extent nothing is drawn; without a terrain there is
// no extent to leave.
bool OutsideTerrain(const QVGameEntity& gameEntity) {
    // The edges still count as inside, and height isn't tested.
    const QVTerrain* terrain = QV.gameEngine.GetTerrain();
    if (!terrain) {
        return false;
    }
    const D3DXVECTOR3& p = gameEntity.position;
    return p.x < 0.0f || p.z < 0.0f || p.x > terrain->worldSizeX || p.z > terrain->worldSizeZ;
}

} // namespace

void CZelkRend::Init() {
    if (m_instance) {
        return;
    }
    m_instance = new CZelkRend();
    // Room for 6144 vertices of 32 bytes, 196608 bytes in all, or 2048 triangles. If creation
    // fails the instance still exists, and Batch reports an error instead of writing.
    if (QV.device && FAILED(QV.device->CreateVertexBuffer(kCapacity * kStride, D3DUSAGE_WRITEONLY,
                                                          0x1C4, D3DPOOL_MANAGED,
                                                          &m_instance->vertexBuffer, nullptr))) {
        m_instance->vertexBuffer = nullptr;
        QV.LogMessage(QV_LOG_ERROR, "CZelkRend: the vertex buffer could not be made");
    }
    m_bZelkRend = 1;
}

void CZelkRend::Free() {
    if (m_instance) {
        if (m_instance->vertexBuffer) {
            if (m_instance->locked) {
                m_instance->vertexBuffer->Unlock();
            }
            // The hub must not go on naming a buffer that is about to be released.
            if (QV.streamCache[0].buffer == m_instance->vertexBuffer) {
                QV.SetStreamSource(0, nullptr, 0);
            }
            m_instance->vertexBuffer->Release();
        }
        delete m_instance;
    }
    m_instance = nullptr;
    m_bZelkRend = 0;
}

void CZelkRend::Beg() {
    // There is one slot for the saved mode, so Beg and End pairs can't be nested.
    savedPipeline = QV.settings.pipelineMode;
    if (savedPipeline != 0) {
        QV.SetD3DPipeline(0);
    }
    // Set on the device itself: a draw from caller memory in between leaves
    // the device without stream 0 while the hub's cache still names it.
    if (vertexBuffer && QV.device) {
        QV.device->SetStreamSource(0, vertexBuffer, 0, kStride);
        QV.streamCache[0] = QVStreamCacheEntry{vertexBuffer, kStride};
    }
    count = 0;
    reserved = 0;
    // The pointer is dropped without an unlock, so the batch before must have been flushed.
    locked = nullptr;
}

void CZelkRend::End() {
    QV.SetD3DPipeline(savedPipeline);
    Flush();
}

void CZelkRend::Render(QVGameEntity* gameEntity) {
    if (QV.gameEngine.drawMode != 1 || !gameEntity || !gameEntity->sceneEntity ||
        (gameEntity->sceneEntity->entityFlags & QV_ENTITY_NO_DRAW)) {
        return;
    }
    if (QVObject* object = gameEntity->sceneEntity->object; object && object->segmentBuffers) {
        object->FreeD3DPipelineData();
    }
    gameEntity->CoordinateFix();
    gameEntity->CheckRange(gameEntity->sceneEntity, QV.gameEngine.visibilityRange);
    if (OutsideTerrain(*gameEntity)) {
        // Clears the mark as well, so the entity doesn't count as in range while it is left out.
        gameEntity->flags &= static_cast<uint16_t>(~QV_GE_IN_RANGE);
        return;
    }
    if (!(gameEntity->flags & QV_GE_IN_RANGE)) {
        return;
    }
    if (gameEntity->lodMode != kLodDynamic && QV.activeCamera) {
        const D3DXVECTOR3 d = QV.activeCamera->position - gameEntity->position;
        gameEntity->SwitchLOD(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    }
    // Read after SwitchLOD, so the transform and the drawing use whatever entity the level switch
    // leaves in place.
    QVEntity* entity = gameEntity->sceneEntity;
    // Sampled before Transform, because the flag speaks of movement since the last transform. The
    // water test itself waits until the new transform is done.
    const bool moved = (entity->entityFlags & kMovedFlag) != 0;
    entity->Transform();
    // The flag is tested again because it may differ after Transform.
    if (entity->object && !(entity->entityFlags & QV_ENTITY_NO_DRAW)) {
        for (const auto& segment : entity->object->segments) {
            RenderSegment(entity, segment.get());
        }
    }
    if (moved) {
        gameEntity->GetWaterIntersection();
    }
    if (gameEntity->NodeWasVisible()) {
        gameEntity->flags |= QV_GE_DRAWN;
    }
}

void CZelkRend::RenderSegment(QVEntity* entity, QVSegment* segment) {
    const int32_t index = segment->index;
    // The index must lie within the entity's per-segment records, as the flags and transforms
    // below are read with it.
    if (index < 0 || index >= entity->SegmentRecords() ||
        !(entity->segmentFlags[index] & QV_SEGMENT_IN_VIEW)) {
        return;
    }
    entity->SetSegmentLighting(segment, &entity->segmentTransforms[index]);
    // The hub carries the segment's extra layers to the render method and to Flush.
    QV.extraLayerCount = segment->layerCount;
    QV.extraLayerTable = segment->layerCount >= 1 ? segment->layers : nullptr;
    if (segment->faces && segment->faceCount > 0) {
        AddElement(segment->faces, segment->faceCount);
    }
}

// Corner data is published before the material, and AddElement, the render method and Batch all
// read it from the hub.
bool CZelkRend::MakeFaceCurrent(QV_FACE& face) {
    QV.currentFace = &face;
    for (int32_t i = 0; i < 3; ++i) {
        QV.currentVertices[i] = face.corners[i];
        QV.currentData[i] = face.corners[i]->data;
    }
    return QV.MakeMaterialCurrent(face.frontMaterial);
}

void CZelkRend::CallRenderMethod() {
    if (QVRenderMethod method = QV.renderMethods[QV.currentRenderMethod]) {
        method();
    }
}

void CZelkRend::AddElement(QV_FACE* faces, long faceCount) {
    // Flush draws the whole batch with this one material, whichever faces are waiting. Reading the
    // first face needs a count above zero, which RenderSegment checks.
    material = faces[0].frontMaterial;
    for (long f = 0; f < faceCount; ++f) {
        QV_FACE& face = faces[f];
        if (!face.frontMaterial || !face.corners[0] || !face.corners[1] || !face.corners[2]) {
            continue;
        }
        const uint16_t f0 = face.corners[0]->data->clipFlags;
        const uint16_t f1 = face.corners[1]->data->clipFlags;
        const uint16_t f2 = face.corners[2]->data->clipFlags;
        // A clip flag marks a plane the corner lies beyond. Flags 1, 1 and 3 share a bit, so the
        // face is wholly outside and skipped. Flags 1, 2 and 0 share none, so it goes to the
        // clipper. With all zero it is batched as it is.
        const bool inside = (f0 | f1 | f2) == 0;
        if ((!inside && (f0 & f1 & f2) != 0) || !MakeFaceCurrent(face)) {
            continue;
        }
        QV_VERTEX_DATA* const* d = QV.currentData;
        // Faces that need clipping are tested later, piece by piece, in ClipAndRenderTri.
        if (inside && !DoubleSided(*face.frontMaterial) && IsBackFace(*d[0], *d[1], *d[2])) {
            continue;
        }
        if (inside) {
            ++QV.triangleCount;
        }
        QV.lightNow = 1;
        // The condition groups as (inside or alpha), so this is 1 just for a clipped face whose
        // method has no alpha mark.
        QV.drawNow = inside || QV.renderMethodAlpha[QV.currentRenderMethod] ? 0 : 1;
        QV.passCount = QV.renderMethodPasses[QV.currentRenderMethod];
        for (QV.renderPass = 1; QV.renderPass <= QV.passCount; ++QV.renderPass) {
            CallRenderMethod();
            // Lighting is asked for in the first pass and not repeated in later ones.
            QV.lightNow = 0;
            if (inside) {
                Batch();
            } else {
                ClipAndRenderTri(d[0], d[1], d[2], QV_CLIP_NEAR);
            }
        }
    }
}

void CZelkRend::ClipAndRenderTri(QV_VERTEX_DATA* a, QV_VERTEX_DATA* b, QV_VERTEX_DATA* c,
                                 long plane) {
    // Batch reads its corners from the hub, so each clipped piece replaces them. The face's own
    // corners must be put back, because the caller's d points at this same array and the next pass
    // would otherwise clip the last piece.
    QV_VERTEX_DATA* const face[3] = {QV.currentData[0], QV.currentData[1], QV.currentData[2]};
    ClipTriangle(a, b, c, plane, [this](QV_VERTEX_DATA* k, QV_VERTEX_DATA* l, QV_VERTEX_DATA* m) {
        if (!DoubleSided(*QV.currentMaterial) && IsBackFace(*k, *l, *m)) {
            return;
        }
        QV.currentData[0] = k;
        QV.currentData[1] = l;
        QV.currentData[2] = m;
        Batch();
    });
    std::copy(face, face + 3, QV.currentData);
}

HRESULT CZelkRend::Batch() {
    // At 6141 vertices one more triangle just fits; at 6144 the batch is drawn first and filling
    // restarts at the front.
    if (count + 3 > capacity) {
        Flush();
    }
    if (!vertexBuffer) {
        return D3DERR_INVALIDCALL;
    }
    // The buffer is locked by the first triangle and stays locked until Flush. After a failed lock
    // the pointer is null, so the next triangle tries again.
    if (!locked) {
        const HRESULT result = vertexBuffer->Lock(0, 0, &locked, D3DLOCK_DISCARD);
        if (FAILED(result)) {
            locked = nullptr;
            return result;
        }
    }
    auto* out = static_cast<D3DTLVERTEX_1*>(locked) + count;
    for (int32_t i = 0; i < 3; ++i) {
        out[i] = PipelineVertex(*QV.currentData[i]);
    }
    count += 3;
    return D3D_OK;
}

HRESULT CZelkRend::Flush() {
    // The buffer must be unlocked before the device draws from it.
    if (locked) {
        vertexBuffer->Unlock();
        locked = nullptr;
    }
    HRESULT result = D3D_OK;
    if (count > 0 && !m_bNoDraw && material && QV.device) {
        QV.SetD3DPipeline(0);
        if (QV.MakeMaterialCurrent(material)) {
            // The corners are already transformed and lit, so no shaders are used.
            QV.device->SetVertexShader(nullptr);
            QV.device->SetFVF(fvf);
            QV.device->SetPixelShader(nullptr);
            // Extra layers can't exceed those the material has beyond its first: 3 wanted with 2
            // in the material leaves 1.
            QV.extraLayerCount = std::min(QV.extraLayerCount, material->layerCount - 1);
            // The method now runs to set up the draw for the whole batch, with lighting off
            // because the colours were fixed when the corners were written.
            QV.drawNow = 1;
            QV.lightNow = 0;
            QV.passCount = QV.renderMethodPasses[QV.currentRenderMethod];
            QV.renderPass = 1;
            CallRenderMethod();
            ++QV.drawCallCount;
            result = QV.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(count / 3));
        }
    }
    // Emptied even if nothing was drawn, so Batch starts again at the front.
    count = 0;
    return result;
}

} // namespace Quorvane
