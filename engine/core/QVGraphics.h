// The engine's small 2D drawing module: packed colours, a clip rectangle and
// a target surface; filled rectangles through the device's clear of the
// render target, and lines and one-line texts in the built-in 8x8 font
// written straight into the locked target.
#pragma once

#include "engine/render/Rendering/QV_Texture.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane {

class QVGraphics {
public:
    // The longest formatted text is one less; longer texts are cut.
    static constexpr int32_t kTextBufferSize = 252;

    // 0xRRGGBBAA with alpha 255; components above 255 spill into the next.
    static uint32_t MakeColor(int32_t red, int32_t green, int32_t blue);
    void SetColor(uint32_t value) { color = value; }
    // All four bounds are inclusive pixel coordinates.
    void SetClip(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The colour in the display mode's pixel format (one operation, two names).
    uint32_t Color24to16(uint32_t value) const;
    uint32_t Color24to32(uint32_t value) const;

    void Bar(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void HLine(int32_t x1, int32_t x2, int32_t y);
    void VLine(int32_t x, int32_t y1, int32_t y2);
    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void printf(int32_t x, int32_t y, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void SetTextForeground(uint32_t value) { textForeground = value; }
    void SetTextBackground(uint32_t value) { textBackground = value; }
    // 0 ink only, 1 background only, anything else both.
    void SetTextTransparent(int32_t mode) { textTransparent = mode; }
    void Line3D(const D3DXVECTOR3* from, const D3DXVECTOR3* to);
    // Without an active camera the depth is taken against a far clip of 1.
    void ResizeTexture(int32_t x1, int32_t y1, int32_t x2, int32_t y2, QVTexture* texture);
    // The hub's constant depth becomes 1 / z.
    void SetConstantZ(float z);

    // Makes the surface the target and clips to the whole of it.
    void SetTargetSurface(QVSurface* surface);
    uint8_t* LockTargetSurface();
    void UnlockTargetSurface();
    // A system-memory copy of the target's area, or null.
    QVSurface* NewSurface(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    float clipRight = 0.0f;
    float clipBottom = 0.0f;
    float clipLeft = 0.0f;
    float clipTop = 0.0f;
    uint32_t color = 0;
    uint32_t textForeground = 0;
    uint32_t textBackground = 0;
    int32_t textTransparent = 0;
    int32_t targetWidth = 0;
    int32_t targetHeight = 0;
    int32_t pitch = 0;
    QVSurface* target = nullptr;
    uint8_t* bits = nullptr;

private:
    void DrawTextA(int32_t x, int32_t y, const char* text);
    // Draws one glyph and returns the pen advance.
    int32_t DrawLetter(int16_t code, int32_t x, int32_t y);
    bool Inside(int32_t x, int32_t y) const;
    void PutPixel(int32_t x, int32_t y, uint32_t pixel);
};

} // namespace Quorvane
