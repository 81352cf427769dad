// The rendering library's surface and texture as far as the hub reaches them:
// the surface wraps one Direct3D surface; the texture resource holds its
// Direct3D texture, size and frame stamp, and a render texture its depth
// surface. The loaders and converters come with the rendering library.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "platform/d3d9/D3D9.h"

#include <Imath/half.h>

#include <cstdint>

namespace Quorvane {

class QVSurface {
public:
    // Releases the Direct3D surface and empties the field.
    void Release();
    // Brings a loaded surface to a size the texture class accepts; every
    // size is accepted as it is, so the surface stays unchanged.
    void Rescale() {}

    IDirect3DSurface9* surface = nullptr;
};

class QVTexture : public QVEngineResource {
public:
    ~QVTexture() override;

    // The conversions that build the Direct3D texture from loaded pixels: a
    // P8 surface with its 6-bit palette, RGBA bytes, or red, green, blue and
    // a spare 16-bit float per pixel. Each gives false, with no texture, when
    // the device cannot make it.
    bool ConvertTexture(QVSurface* surface, const uint8_t (*palette)[3]);
    bool ConvertTexture32(const uint8_t* pixels, int32_t width, int32_t height);
    bool ConvertTextureFloat(const Imath::half* pixels, int32_t width, int32_t height);
    // Pixels in a size the texture class accepts; every size is accepted, so
    // the same pixels and size come back.
    const uint8_t* RescaleTexture32(const uint8_t* pixels, int32_t* width, int32_t* height) {
        (void)width;
        (void)height;
        return pixels;
    }
    const Imath::half* RescaleTextureFloat(const Imath::half* pixels, int32_t* width,
                                           int32_t* height) {
        (void)width;
        (void)height;
        return pixels;
    }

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
