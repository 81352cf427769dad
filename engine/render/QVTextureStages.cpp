// Binding textures to the device's stages through the hub's per-stage cache.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"

#include <algorithm>

namespace Quorvane {

void QVEngine::SelectTexture(long stage, QVTexture* texture) {
    IDirect3DBaseTexture9* bound = texture ? texture->Bound() : nullptr;
    if (!bound) {
        return;
    }
    const long last = std::max<long>(capabilities.maxSimultaneousTextures, 1) - 1;
    SetTexture(static_cast<int32_t>(std::clamp(stage, 0L, last)), bound);
    texture->frameStamp = frameStamp;
}

void QVEngine::SelectTextureStages(QVMaterial* material) {
    renderMethodCache[0] = material->identity;
    // A multi-pass method over extra layers draws one texture per pass.
    if (passCount > 1 && extraLayerCount > 0 && renderPass > 0) {
        const int32_t layer = std::min(renderPass - 1, kMaterialLayers - 1);
        SelectTexture(0, material->textures[layer]);
        return;
    }
    SelectTexture(0, material->textures[0]);
    const int32_t stages = std::min<int32_t>(capabilities.maxBlendStages, kMaterialLayers);
    for (int32_t stage = 1; stage < stages; ++stage) {
        SelectTexture(stage, material->textures[stage]);
    }
}

} // namespace Quorvane
