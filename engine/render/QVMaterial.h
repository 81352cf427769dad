// The material resource: how a face looks. Colour and alpha, specular colour
// and power, up to sixteen texture layers with per-layer environment mapping,
// the render method that selects the drawing function, an optional effect and
// shaders, the culling of its faces, and the following material of a chain.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "engine/render/QVMaterialEffect.h"
#include "engine/render/QVPixelShader.h"
#include "engine/render/QVRenderStyle.h"
#include "engine/render/QVVertexShader.h"
#include "engine/render/Rendering/QV_Texture.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>

namespace Quorvane {

inline constexpr int32_t kMaterialLayers = 16;

// How the faces of a material are culled.
enum QVMaterialCull : uint8_t {
    QV_CULL_BACK = 0,     // normal back-face culling
    QV_CULL_NONE = 1,     // double-sided
    QV_CULL_REVERSED = 2, // the other winding is the front
};

class QVMaterial : public QVEngineResource {
public:
    QVMaterial();

    void SetColor(float red, float green, float blue);
    void SetAlpha(uint8_t value) { diffuse[3] = static_cast<float>(value); }
    // The fourth specular value is left alone.
    void SetSpecular(float red, float green, float blue, float specularPower);
    // Layers outside 0..15 are ignored.
    void SetTexture(long layer, QVTexture* texture);
    // Layer 0 only.
    void SetEnvironmentMap(uint8_t on) { environmentMap[0] = on; }
    void SetEnvironmentAxis(uint8_t axis) { environmentAxis[0] = axis; }
    void SetRenderMethod(long method) { renderMethod = static_cast<int32_t>(method); }
    void SetEffect(QVMaterialEffect* materialEffect) { effect = materialEffect; }

    // Per layer: which of the hub's three environment matrices (0, 1, 2), and
    // whether the layer's coordinates come from the camera-space normal.
    uint8_t environmentAxis[kMaterialLayers] = {};
    uint8_t environmentMap[kMaterialLayers] = {};
    // Index into the render-method table; 0 draws nothing, 96 and above are
    // the multi-layer methods.
    int32_t renderMethod = 0;
    QVTexture* textures[kMaterialLayers] = {};
    // Bump-environment matrix 00, 01, 10, 11 and luminance scale, handed to
    // the device as they are.
    DWORD bumpMatrix[4] = {};
    DWORD bumpScale = 0;
    // 0 to 255 each, in the order blue, green, red, alpha.
    float diffuse[4] = {};
    QVMaterialEffect* effect = nullptr;
    QVVertexShader* vertexShader = nullptr;
    QVPixelShader* pixelShader = nullptr;
    // The material drawn after this one, by name; resolved once.
    std::string nextName;
    QVMaterial* next = nullptr;
    bool nextResolved = false;
    // Written by the face pipeline from the render method.
    uint8_t layerCount = 0;
    // Activated by the render-style method (slot 2).
    QVRenderStyle renderStyle;
    // Blue, green, red and a fourth value; power 0 means no specular.
    float specular[4] = {};
    float power = 0.0f;
    uint8_t cull = QV_CULL_BACK;
    // Unique per material in the process: even and never 0 in its low 16
    // bits, so that neither a reset lighting stamp (0) nor a forced one (-1,
    // 0xFBFF) can match it. The render methods remember the last material by
    // it and the vertex lighting stamps its low 16 bits.
    const int32_t identity;
};

} // namespace Quorvane
