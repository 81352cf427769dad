// The engine's lockable picture in system memory: one Direct3D off-screen
// plain surface, sized, locked, stretched into the 2D drawing target and
// turned into a texture.
#pragma once

#include "engine/core/QVRGBInfo.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <string>

namespace Quorvane {

class QVTexture;

class QVSurface {
public:
    QVSurface() = default;
    // A scratch-pool surface when both sizes are positive; otherwise, or when
    // the device refuses, no picture.
    QVSurface(long width, long height, D3DFORMAT format);

    // Releases the Direct3D surface and empties the field.
    void Release();
    HRESULT GetDescription(D3DSURFACE_DESC* description) const;
    // 0 without a picture.
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    // The first byte of the locked picture and its pitch; null without a
    // picture or when the lock fails.
    uint8_t* Lock(int32_t* pitch);
    void Unlock();
    // 0 without a picture; else the channel layout of the surface's format.
    int32_t GetRGBInfo(QV_RGBINFO* info) const;
    // Brings the picture to a size the device takes as a texture.
    void Rescale();
    // Stretches the source's 8-bit texels into the rectangle of the locked 2D
    // target, clipped to the 2D clip window.
    void Resize(int x1, int y1, int x2, int y2, QVSurface* source);
    static void ResizeHorizontalLine(const uint8_t* source, uint8_t* destination, int32_t step,
                                     uint32_t fraction, uint32_t fractionStep, int32_t count);
    // A texture resource of that name made from the picture, which is emptied.
    QVTexture* MakeTexture(const std::string& name);
    // Copies 16-bit texels of the 2D target from (x1, y1) into this surface,
    // as far as both surfaces reach.
    void ReadRegion(long x1, long y1, long x2, long y2);

    IDirect3DSurface9* surface = nullptr;
};

} // namespace Quorvane
