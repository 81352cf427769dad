// The texture resource: one Direct3D texture made from a decoded picture
// (palettised surface, 32-bit or half-float pixels) in the format the
// engine's setting and the device allow, with its own mip chain and bump
// maps; or a render, cube or shadow-map target re-made after device loss.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "engine/render/Rendering/QV_Surface.h"
#include "platform/d3d9/D3D9.h"

#include <Imath/half.h>

#include <cstdint>

namespace Quorvane {

// What a texture is made from or for.
enum QVTextureKind : int32_t {
    QV_TEXTURE_PICTURE = 0,
    QV_TEXTURE_RENDER = 1,
    QV_TEXTURE_CUBE_RENDER = 2,
    QV_TEXTURE_SHADOW_MAP = 3,
};

class QVTexture : public QVEngineResource {
public:
    ~QVTexture() override;

    // Render, cube and shadow-map targets release their Direct3D objects and
    // make them again at the same size.
    void OnLostDevice() override;
    void OnResetDevice() override;

    // What a stage binds: the 2D, cube or volume texture; null without one.
    IDirect3DBaseTexture9* Bound() const;

    // The conversions that build the Direct3D texture from loaded pixels: a
    // P8 surface with its 6-bit palette, RGBA bytes, or red, green, blue and
    // alpha as 16-bit floats per pixel. False, with no texture, when the
    // device cannot make it (after the fatal error).
    bool ConvertTexture(QVSurface* surface, const uint8_t (*palette)[3]);
    bool ConvertTexture32(const uint8_t* pixels, int32_t width, int32_t height);
    bool ConvertTextureFloat(const Imath::half* pixels, int32_t width, int32_t height);
    // Pixels in a size the device accepts: the same buffer when it already
    // has one, else a resampled engine-allocated buffer (the old one freed).
    uint8_t* RescaleTexture32(uint8_t* pixels, int32_t* width, int32_t* height);
    Imath::half* RescaleTextureFloat(Imath::half* pixels, int32_t* width, int32_t* height);
    // Level 0 locked (no error check) and unlocked.
    void* Lock(int32_t* pitch);
    void Unlock();

    // The conversion steps.
    D3DFORMAT DetermineFormat(int32_t* kind, int32_t* bytesPerTexel) const;
    int32_t DetermineNumberOfMipmaps(int32_t width, int32_t height) const;
    QVSurface* MipMapCreate(QVSurface* surface, int32_t level, int32_t mode,
                            const uint8_t (*palette)[3]) const;
    static uint8_t* MipMapCreate32(const uint8_t* source, int32_t width, int32_t height,
                                   int32_t level, int32_t mode);
    static Imath::half* MipMapCreateFloat(const Imath::half* source, int32_t width, int32_t height,
                                          int32_t level, int32_t mode);
    // Edge bleeding follows the texture's format setting.
    void D3D_PutImg(int32_t kind, D3DFORMAT format, const uint8_t* source, int32_t sourcePitch,
                    uint8_t* destination, int32_t destinationPitch, int32_t width, int32_t height,
                    const uint8_t (*palette)[3]) const;
    static void D3D_PutImg32(int32_t kind, D3DFORMAT format, const uint8_t* source,
                             uint8_t* destination, int32_t pitch, int32_t width, int32_t height);
    static void D3D_PutImgFloat(const Imath::half* source, uint8_t* destination, int32_t pitch,
                                int32_t width, int32_t height);
    static uint8_t* Resize32(const uint8_t* source, int32_t width, int32_t height, int32_t newWidth,
                             int32_t newHeight);
    static Imath::half* ResizeFloat(const Imath::half* source, int32_t width, int32_t height,
                                    int32_t newWidth, int32_t newHeight);
    static void ResizeHorizontalLine32(const uint8_t* source, uint8_t* destination, uint32_t step,
                                       int32_t count);
    static void ResizeHorizontalLineFloat(const Imath::half* source, Imath::half* destination,
                                          uint32_t step, int32_t count);
    // Rounds a size to what the device takes against the given limits (see
    // the texture and surface rescalers); true when it changed.
    static bool LegalSize(int32_t* width, int32_t* height, int32_t maxWidth, int32_t maxHeight);
    bool InitBumpMap(QVSurface* surface, int32_t kind, D3DFORMAT format,
                     const uint8_t (*palette)[3]);
    bool InitBumpMapDot3(const uint8_t* pixels, int32_t width, int32_t height);
    static uint32_t VectortoRGBA(const float* vector, float unused);
    static uint32_t Make888(uint8_t red, uint8_t green, uint8_t blue);

    // The texture-format setting at creation (for shadow maps the low byte
    // of their Direct3D format).
    int32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    // The 2D texture; the cube target's and a volume file's own objects.
    IDirect3DTexture9* texture = nullptr;
    IDirect3DCubeTexture9* cubeTexture = nullptr;
    IDirect3DVolumeTexture9* volumeTexture = nullptr;
    // The frame counter when last bound.
    int32_t frameStamp = 0;
    uint8_t alphaFlag = 0;
    uint8_t modelFlag = 0;
    IDirect3DTexture9* depthTexture = nullptr;
    IDirect3DSurface9* depthSurface = nullptr;
    int32_t kind = QV_TEXTURE_PICTURE;
    // A render target's explicit format, kept for re-making it after a reset
    // (unknown = the display format).
    D3DFORMAT renderFormat = D3DFMT_UNKNOWN;
    float scaleU = 1.0f / 255.0f;
    float scaleV = 1.0f / 255.0f;
    // Set while a bump map is built: the mip filter averages raw heights.
    int32_t heightMapFlag = 0;
};

} // namespace Quorvane
