// The rendering library's surface and texture as far as the hub reaches them:
// the surface wraps one Direct3D surface; the texture resource holds its
// Direct3D texture, size and frame stamp, and a render texture its depth
// surface. The loaders and converters come with the rendering library.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>

namespace Quorvane {

class QVSurface {
public:
    // Releases the Direct3D surface and empties the field.
    void Release();

    IDirect3DSurface9* surface = nullptr;
};

class QVTexture : public QVEngineResource {
public:
    ~QVTexture() override;

    int32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    IDirect3DTexture9* texture = nullptr;
    float scaleU = 1.0f / 255.0f;
    float scaleV = 1.0f / 255.0f;
    int32_t frameStamp = 0;
    IDirect3DSurface9* depthSurface = nullptr;
};

} // namespace Quorvane
