// The alpha list: triangles of deferred-alpha render methods are queued with
// a depth key and the extra-layer count, and drawn by the alpha pass.
#include "engine/core/QVEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace Quorvane {
namespace {

// The list grows by half its size, at least this many records, so that a
// frame of many thousand sprite triangles copies the list a few times only.
constexpr size_t kAlphaGrowth = 100;
// The single-precision factor of the mean depth key.
constexpr float kThird = 0.33333f;

// A zero-filled copy of `old` (its first `used` bytes) in `bytes`; null and
// logged when it cannot be had.
void* Grown(const void* old, size_t used, size_t bytes) {
    void* block = std::calloc(1, bytes);
    if (!block) {
        QV.LogMessage(QV_LOG_FATAL, "%s", kAllocationFailureText);
        return nullptr;
    }
    if (old && used) {
        std::memcpy(block, old, used);
    }
    return block;
}

} // namespace

void QVEngine::ExpandPolys() {
    const size_t oldCount = static_cast<size_t>(std::max(alphaCapacity, 0));
    const size_t newCount = oldCount + std::max(kAlphaGrowth, oldCount / 2);
    void* order = Grown(alphaOrder, oldCount * sizeof(int32_t), newCount * sizeof(int32_t));
    void* depth = Grown(alphaDepth, oldCount * sizeof(float), newCount * sizeof(float));
    void* pass = Grown(alphaPass, oldCount, newCount);
    void* elements = Grown(alphaElements, oldCount * sizeof(D3DRENDERSTRUCT),
                           newCount * sizeof(D3DRENDERSTRUCT));
    if (!order || !depth || !pass || !elements) {
        // The list keeps its old arrays; the triangles that do not fit are dropped.
        for (void* block : {order, depth, pass, elements}) {
            std::free(block);
        }
        return;
    }
    std::free(alphaOrder);
    std::free(alphaDepth);
    std::free(alphaPass);
    std::free(alphaElements);
    alphaOrder = static_cast<int32_t*>(order);
    alphaDepth = static_cast<float*>(depth);
    alphaPass = static_cast<uint8_t*>(pass);
    alphaElements = static_cast<D3DRENDERSTRUCT*>(elements);
    alphaCapacity = static_cast<int32_t>(newCount);
}

D3DRENDERSTRUCT* QVEngine::NextAlphaRecord() {
    if (alphaElementCount >= alphaCapacity) {
        ExpandPolys();
    }
    return alphaElementCount < alphaCapacity ? &alphaElements[alphaElementCount] : nullptr;
}

void QVEngine::WriteDepthKey(float z0, float z1, float z2) {
    if (!NextAlphaRecord()) {
        return;
    }
    float key = 0.0f;
    switch (settings.alphaSortMode) {
    case 1:
        key = std::max({z0, z1, z2});
        break;
    case 2:
        key = std::min({z0, z1, z2});
        break;
    case 3:
        key = (z0 + z1 + z2) * kThird;
        break;
    default:
        return;
    }
    alphaDepth[alphaElementCount] = key;
}

void QVEngine::StoreTriangle(const QV_VERTEX_DATA* a, const QV_VERTEX_DATA* b,
                             const QV_VERTEX_DATA* c) {
    D3DRENDERSTRUCT* record = NextAlphaRecord();
    if (!record) {
        return;
    }
    static_cast<QV_VERTEX_DATA&>(record->corners[0]) = *a;
    static_cast<QV_VERTEX_DATA&>(record->corners[1]) = *b;
    static_cast<QV_VERTEX_DATA&>(record->corners[2]) = *c;
    FinishAlphaRecord(record);
}

void QVEngine::StoreTriangleStaged(const QV_VERTEX_DATA_STAGED* a, const QV_VERTEX_DATA_STAGED* b,
                                   const QV_VERTEX_DATA_STAGED* c) {
    D3DRENDERSTRUCT* record = NextAlphaRecord();
    if (!record) {
        return;
    }
    record->corners[0] = *a;
    record->corners[1] = *b;
    record->corners[2] = *c;
    FinishAlphaRecord(record);
}

void QVEngine::FinishAlphaRecord(D3DRENDERSTRUCT* record) {
    record->material = currentMaterial;
    // A reused record must not keep the sprite-effect values of an earlier
    // frame: the staging function fills them afresh when it wants them.
    record->effectTexture = nullptr;
    std::fill(std::begin(record->layerTextures), std::end(record->layerTextures), nullptr);
    record->alphaScale = 0.0f;
    std::memset(record->layerPositions, 0, sizeof(record->layerPositions));
    std::memset(record->layerScales, 0, sizeof(record->layerScales));
    std::memset(record->layerLimits, 0, sizeof(record->layerLimits));
    alphaPass[alphaElementCount] = static_cast<uint8_t>(std::clamp(extraLayerCount, 0, 255));
    if (gameEngine.renderStagingFunction) {
        gameEngine.renderStagingFunction(record);
    }
    if (++alphaElementCount == alphaCapacity) {
        ExpandPolys();
    }
}

} // namespace Quorvane
