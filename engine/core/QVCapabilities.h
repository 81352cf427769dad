// The device's capabilities as the engine keeps them, read from the caps of
// the selected device entry, and the format queries made against Direct3D.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstdint>

namespace Quorvane {

class QVCapabilities {
public:
    void DetectCardCapabilities();
    bool GetShadowMapSupport() const;
    int32_t IsTextureFormatSupported(D3DFORMAT format, D3DFORMAT adapterFormat) const;
    int32_t GetPixelShaderProfile() const { return pixelShaderProfile; }
    int32_t GetVertexShaderProfile() const { return vertexShaderProfile; }
    bool GetHDRSupport() const;
    void GetDXTSupport();
    int32_t IsOcclusionQuerySupported() const;

    // Profile numbers of shader versions; -1 for a version not listed.
    static int32_t VertexProfileOf(DWORD version);
    static int32_t PixelProfileOf(DWORD version);

    int32_t alphaBlend = 0;
    int32_t bilinearFilter = 0;
    int32_t fogTable = 0;
    int32_t fogVertex = 0;
    int32_t hardwareTransform = 0;
    int32_t nonLocalTextureMemory = 0;
    uint8_t maxBlendStages = 0;
    int32_t maxActiveLights = 0;
    uint8_t maxSimultaneousTextures = 0;
    int32_t maxTextureHeight = 0;
    int32_t maxTextureWidth = 0;
    int32_t pointMipFilter = 0;
    int32_t nPatches = 0;
    int32_t simultaneousRenderTargets = 0;
    int32_t pixelShaderVersion = 0;
    uint8_t pow2Textures = 0;
    uint8_t projectedTextures = 0;
    int32_t scissorTest = 0;
    uint8_t separateTextureMemory = 0;
    uint8_t squareTexturesOnly = 0;
    int32_t trilinearFilter = 0;
    int32_t twoSidedStencil = 0;
    int32_t vertexShaderVersion = 0;
    int32_t vertexShaderProfile = -1;
    int32_t pixelShaderProfile = -1;
    int32_t wBuffer = 0;
    int32_t dxt[5] = {0, 0, 0, 0, 0};
};

} // namespace Quorvane
