// The alpha pass: the queued triangles drawn farthest first, batched while
// their material stays the same, plain or through the sprite effect.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"

#include <algorithm>

namespace Quorvane {
namespace {

// FlushAlphaBatch compares this with renderMethodCache[1] and, when they match, sets the fog
// render state to on after the draw.
constexpr int32_t kFogRestoringMethod = 69;

// Positions of the sprite effect's parameters in spriteEffectHandles.
enum SpriteHandle : int32_t {
    kMap0 = 0,
    // The per-layer parameters lie in runs of three, reached by adding the layer index 0 to 2:
    // maps take slots 1 to 3, scales 6 to 8, positions 9 to 11 and limits 12 to 14. Moving one
    // start value means moving its whole run.
    kMap1 = 1,
    kMapCount = 4,
    kAlphaScale = 5,
    kScale1 = 6,
    kPosition1 = 9,
    kLimit1 = 12,
};

// Records that cannot share a draw call: an effect record never shares one.
bool Differ(const D3DRENDERSTRUCT& current, const D3DRENDERSTRUCT& next) {
    const bool effect = current.effectTexture != nullptr;
    // An effect on either side splits the batch, even between two records of one material, because
    // the effect's parameters are set from a single record per draw. Plain records are compared by
    // the batch's material.
    return effect != (next.effectTexture != nullptr) || effect || QV.batchMaterial != next.material;
}

// Null unless the effect is both switched on and loaded. RenderAlphaPolys switches it off again at
// its end, so it has to be asked for before each pass that wants it.
ID3DXEffect* SpriteEffect() {
    return QV.spriteEffectOn && QV.spriteEffect ? QV.spriteEffect->effect : nullptr;
}

void SetEffectValue(int32_t handle, const void* data, UINT bytes) {
    if (D3DXHANDLE h = QV.spriteEffectHandles[handle]) {
        QV.spriteEffect->effect->SetValue(h, data, bytes);
    }
}

// A missing handle or a null texture leaves the parameter at its earlier value.
void SetEffectTexture(int32_t handle, const QVTexture* texture) {
    D3DXHANDLE h = QV.spriteEffectHandles[handle];
    if (h && texture) {
        QV.spriteEffect->effect->SetTexture(h, texture->texture);
    }
}

} // namespace

// Draws the queue under pipeline 0 and then puts the caller's pipeline back. With clear at zero
// the queue stays, so the same triangles can be drawn again.
void QVEngine::RenderAlphaPolys(int32_t clear) {
    batchTriangles = 0;
    batchMaterial = nullptr;
    const int32_t savedPipeline = settings.pipelineMode;
    if (savedPipeline != 0) {
        SetD3DPipeline(0);
    }
    if (alphaElementCount > 0 && device) {
        DrawAlphaTriangles(0);
    }
    softwareVertexProcessing = -1;
    SetD3DPipeline(savedPipeline);
    spriteEffectOn = 0;
    if (clear) {
        alphaElementCount = 0;
    }
}

// The argument first counts in sorted order, not in queue order. Batches are flushed by looking
// one record ahead: plain one-layer materials A, A, B give one flush after the second A and one
// after the loop for B.
void QVEngine::DrawAlphaTriangles(int32_t first) {
    const int32_t count = std::min(alphaElementCount, alphaCapacity);
    device->SetVertexShader(nullptr);
    device->SetFVF(kTLVertexFormat);
    device->SetPixelShader(nullptr);
    // With sorting off, the null values leave the order as queued.
    QuickSort(settings.alphaSortMode ? alphaDepth : nullptr, static_cast<unsigned>(count));
    ID3DXEffect* effect = SpriteEffect();
    UINT passes = 0;
    const bool begun = effect && SUCCEEDED(effect->Begin(&passes, D3DXFX_DONOTSAVESHADERSTATE));
    // DrawAlphaRecord overwrites extraLayerCount for each record, so the value is kept here and
    // restored after the loop.
    const int32_t savedLayers = extraLayerCount;
    const D3DRENDERSTRUCT* last = nullptr;
    for (int32_t i = std::max(first, 0); i < count; ++i) {
        const D3DRENDERSTRUCT& record = alphaElements[alphaOrder[i]];
        if (!record.material) {
            continue;
        }
        DrawAlphaRecord(record, alphaPass[alphaOrder[i]]);
        last = &record;
        const bool full = batchTriangles >= kBatchTriangles;
        // The last record is never flushed here, since it has no successor to compare with; the
        // flush after the loop takes it.
        if (i + 1 < count && (full || (batchMaterial && batchTriangles &&
                                       Differ(record, alphaElements[alphaOrder[i + 1]])))) {
            FlushAlphaBatch(record, begun);
        }
    }
    if (last && batchTriangles) {
        FlushAlphaBatch(*last, begun);
    }
    if (begun) {
        effect->End();
    }
    extraLayerCount = savedLayers;
}

void QVEngine::DrawAlphaRecord(const D3DRENDERSTRUCT& record, uint8_t extraLayers) {
    QVMaterial* material = record.material;
    currentMaterial = material;
    // The mask keeps the index below kRenderMethods; it acts as a plain wrap only while that count
    // is a power of two.
    currentRenderMethod = material->renderMethod & (kRenderMethods - 1);
    currentLayerCount = std::max<int32_t>(material->layerCount, 1);
    // At most all layers but the first count as extra: 3 layers with a request for 5 give 2, and a
    // one-layer material gives 0.
    extraLayerCount = std::min<int32_t>(extraLayers, currentLayerCount - 1);
    drawNow = 1;
    lightNow = 0;
    passCount = renderMethodPasses[currentRenderMethod];
    const QV_VERTEX_DATA_STAGED* c = record.corners;
    for (renderPass = 1; renderPass <= passCount; ++renderPass) {
        CallRenderMethod();
        // Layered triangles go through the stored loaders, and batchMaterial is not set on this
        // path, unlike the one-layer path below.
        if (currentLayerCount >= 2) {
            if (passCount > 1) {
                Graphics_LoadTriangleStoredPass(&c[0], &c[1], &c[2], renderPass);
            } else {
                Graphics_LoadTriangleStored(&c[0], &c[1], &c[2]);
            }
            continue;
        }
        Graphics_LoadTriangle(&c[0], &c[1], &c[2]);
        batchMaterial = material;
    }
}

// Draws the collected triangles and empties the batch. The record is the last one loaded; it
// decides whether the effect is used, which works because Differ never lets an effect record share
// a batch.
void QVEngine::FlushAlphaBatch(const D3DRENDERSTRUCT& record, bool spriteEffectBegun) {
    const bool throughEffect = spriteEffectBegun && record.effectTexture;
    if (throughEffect) {
        // The parameters go in before BeginPass, as D3DX would need CommitChanges for values set
        // inside a pass.
        SetSpriteEffectParams(record);
        spriteEffect->effect->BeginPass(0);
    }
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(batchTriangles), batchVertices,
                            kTLVertexStride);
    if (throughEffect) {
        spriteEffect->effect->EndPass();
    }
    batchMaterial = nullptr;
    batchTriangles = 0;
    ++drawCallCount;
    if (renderMethodCache[1] == kFogRestoringMethod && fog.enabled &&
        (capabilities.fogTable || capabilities.fogVertex)) {
        SetRenderState(D3DRS_FOGENABLE, 1);
    }
}

void QVEngine::SetSpriteEffectParams(const D3DRENDERSTRUCT& record) {
    SetEffectTexture(kMap0, currentMaterial ? currentMaterial->textures[0] : nullptr);
    int32_t maps = 1;
    // Layers end at the first null texture: with layers 0 and 2 set but 1 null, only layer 0 is
    // passed and maps is 2. The base map is counted too, so maps runs from 1 to 4.
    for (int32_t k = 0; k < 3 && record.layerTextures[k]; ++k, ++maps) {
        SetEffectTexture(kMap1 + k, record.layerTextures[k]);
        SetEffectValue(kPosition1 + k, record.layerPositions[k], sizeof(record.layerPositions[k]));
        SetEffectValue(kScale1 + k, record.layerScales[k], sizeof(record.layerScales[k]));
        SetEffectValue(kLimit1 + k, record.layerLimits[k], sizeof(record.layerLimits[k]));
    }
    SetEffectValue(kMapCount, &maps, sizeof(maps));
    SetEffectValue(kAlphaScale, &record.alphaScale, sizeof(record.alphaScale));
}

void QVEngine::SortAlphaPolys() {
    if (alphaElementCount > 0 && settings.alphaSortMode != 0) {
        QuickSort(alphaDepth, static_cast<unsigned>(alphaElementCount));
    }
}

// A shell sort with the gaps 1, 4, 13, 40, ...; equal keys are not exchanged.
// Without values the order stays the identity.
void QVEngine::QuickSort(const float* values, unsigned count) {
    // A negative capacity becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned limit.
    const unsigned n = std::min(count, static_cast<unsigned>(std::max(alphaCapacity, 0)));
    for (unsigned i = 0; i < n; ++i) {
        alphaOrder[i] = static_cast<int32_t>(i);
    }
    if (!values) {
        return;
    }
    unsigned h = 1;
    // Finds the first gap not below n, and the division then steps back down: n = 20 climbs to 40,
    // then sorts with 13, 4 and 1. For n of 0 or 1 the first gap is already 0 and nothing is
    // compared.
    while (h < n) {
        h = 3 * h + 1;
    }
    for (h /= 3; h > 0; h /= 3) {
        for (unsigned i = 0; i + h < n; ++i) {
            for (unsigned k = i;;) {
                const float a = values[alphaOrder[k]];
                const float c = values[alphaOrder[k + h]];
                // Larger values come first: {1, 3, 2} gives the order 1, 2, 0. The equality test
                // also keeps two equal infinities in place, whose difference is NaN and not above
                // zero.
                if (a - c > 0.0f || a == c) {
                    break;
                }
                std::swap(alphaOrder[k], alphaOrder[k + h]);
                // Stops before the subtraction, since k is unsigned and would wrap round.
                if (k < h) {
                    break;
                }
                k -= h;
            }
        }
    }
}

} // namespace Quorvane
