// Filled shapes through the device's clear of the render target, lines
// written straight into the locked target surface, and the target itself.
#include "engine/core/QVEngine.h"
#include "engine/core/QVGraphics.h"
#include "engine/core/QVLineList.h"
#include "engine/core/QVRGBInfo.h"
#include "engine/scene/QVCamera.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace Quorvane {

void QVGraphics::SetClip(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    clipLeft = static_cast<float>(left);
    clipTop = static_cast<float>(top);
    clipRight = static_cast<float>(right);
    clipBottom = static_cast<float>(bottom);
}

// Reads 0xRRGGBBAA in the order blue, green, red and drops alpha. Each channel loses its low bits
// and then moves into place. With 5-6-5 shifts of 3, 2, 3 right and 0, 5, 11 left, 0xFF8000FF
// becomes 0xF800 | 0x0400 = 0xFC00.
uint32_t QVGraphics::Color24to16(uint32_t value) const {
    const QV_RGBINFO info = RGBInfoFor(static_cast<D3DFORMAT>(QV.currentMode.format));
    const uint32_t channels[3] = {value >> 8 & 0xFF, value >> 16 & 0xFF, value >> 24 & 0xFF};
    uint32_t pixel = 0;
    for (int i = 0; i < 3; ++i) {
        pixel |= (channels[i] >> info.rightShift[i]) << info.leftShift[i];
    }
    return pixel;
}

uint32_t QVGraphics::Color24to32(uint32_t value) const {
    return Color24to16(value);
}

void QVGraphics::Bar(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Corners may come in any order. They are sorted first, because the clipping below treats x1
    // and y1 as the lower bounds.
    if (x2 < x1) {
        std::swap(x1, x2);
    }
    if (y2 < y1) {
        std::swap(y1, y2);
    }
    x1 = clipLeft > static_cast<float>(x1) ? static_cast<int32_t>(clipLeft) : x1;
    x2 = static_cast<float>(x2) > clipRight ? static_cast<int32_t>(clipRight) : x2;
    y1 = clipTop > static_cast<float>(y1) ? static_cast<int32_t>(clipTop) : y1;
    y2 = static_cast<float>(y2) > clipBottom ? static_cast<int32_t>(clipBottom) : y2;
    // A difference of 0 is still one pixel, since both ends are included. Only a negative one
    // means that clipping left nothing.
    if (x2 - x1 < 0 || y2 - y1 < 0 || !QV.device) {
        return;
    }
    // Direct3D leaves out a rectangle's right and bottom edges, hence the plus one: 10 to 19 is
    // passed as 10 to 20 and fills ten pixels.
    const D3DRECT rect{x1, y1, x2 + 1, y2 + 1};
    // Dropping the alpha byte turns 0xRRGGBBAA into Direct3D's 0xAARRGGBB with alpha 0: 0xFF8000FF
    // becomes 0x00FF8000.
    const D3DCOLOR clear = color >> 8;
    // This fills the device's current render target, whereas Line writes to the target member. The
    // two must be the same surface for bars and lines to appear together.
    const HRESULT hr = QV.device->Clear(1, &rect, D3DCLEAR_TARGET, clear, QV.constantZ, 0);
    if (FAILED(hr)) {
        QV.LogDeviceError(__FILE__, __LINE__, hr);
    }
}

void QVGraphics::HLine(int32_t x1, int32_t x2, int32_t y) {
    Bar(x1, y, x2, y);
}

void QVGraphics::VLine(int32_t x, int32_t y1, int32_t y2) {
    Bar(x, y1, x, y2);
}

void QVGraphics::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Bar(x1, y1, x2, y1);
    Bar(x1, y2, x2, y2);
    Bar(x1, y1, x1, y2);
    Bar(x2, y1, x2, y2);
}

bool QVGraphics::Inside(int32_t x, int32_t y) const {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    return clipLeft <= fx && fx <= clipRight && clipTop <= fy && fy <= clipBottom;
}

void QVGraphics::PutPixel(int32_t x, int32_t y, uint32_t pixel) {
    // A clip rectangle may reach past the surface; nothing is written there.
    if (x < 0 || y < 0 || x >= targetWidth || y >= targetHeight) {
        return;
    }
    // The surface must be locked, as bits and pitch come from the lock. Rows are stepped by pitch
    // because it may be larger than the width times the pixel size.
    const size_t size = QV.currentMode.bitsPerPixel == 16 ? 2 : 4;
    uint8_t* at = bits + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(x) * size;
    if (size == 2) {
        const uint16_t low = static_cast<uint16_t>(pixel);
        std::memcpy(at, &low, 2);
    } else {
        std::memcpy(at, &pixel, 4);
    }
}

// Steps one pixel at a time along the longer axis and adds the shorter distance to an error sum,
// moving sideways when the sum reaches n. From (0,0) to (4,2) it visits (0,0), (1,0), (2,1),
// (3,1), (4,2). Both ends are drawn, and a line of zero length draws one pixel.
void QVGraphics::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t dx = std::abs(x2 - x1);
    const int32_t dy = std::abs(y2 - y1);
    const int32_t sx = x2 < x1 ? -1 : 1;
    const int32_t sy = y2 < y1 ? -1 : 1;
    const bool xMajor = dx >= dy;
    const int32_t n = xMajor ? dx : dy;
    const uint32_t pixel = Color24to16(color);
    if (!LockTargetSurface()) {
        return;
    }
    int32_t error = 0;
    for (int32_t i = 0, x = x1, y = y1; i <= n; ++i) {
        // Each point is tested separately and the walk goes on outside the clip, so a clipped line
        // keeps the same pixels as the whole one.
        if (Inside(x, y)) {
            PutPixel(x, y, pixel);
        }
        error += xMajor ? dy : dx;
        if (error >= n) {
            error -= n;
            (xMajor ? y : x) += xMajor ? sy : sx;
        }
        (xMajor ? x : y) += xMajor ? sx : sy;
    }
    UnlockTargetSurface();
}

// Stores the reciprocal, so a z of 4 becomes 0.25. It must not be zero. ResizeTexture uses the
// stored value as rhw and inverts it to get the distance back.
void QVGraphics::SetConstantZ(float z) {
    QV.constantZ = 1.0f / z;
}

// On failure bits and pitch keep their earlier values, so callers must check the result before
// writing. A successful lock has to be paired with UnlockTargetSurface, after which the pointer is
// no longer valid.
uint8_t* QVGraphics::LockTargetSurface() {
    D3DLOCKED_RECT locked{};
    if (!target || !target->surface || FAILED(target->surface->LockRect(&locked, nullptr, 0))) {
        if (QV.settings.verboseLog) {
            QV.LogMessage(QV_LOG_ERROR, "LockTargetSurface: the target cannot be locked");
        }
        return nullptr;
    }
    bits = static_cast<uint8_t*>(locked.pBits);
    pitch = locked.Pitch;
    return bits;
}

void QVGraphics::UnlockTargetSurface() {
    if (target && target->surface) {
        target->surface->UnlockRect();
    }
}

// The corners are inclusive, so 0 to 63 makes 64 pixels. System memory is needed because
// GetRenderTargetData can copy only into such a surface. The caller owns the result.
QVSurface* QVGraphics::NewSurface(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    auto* made = new QVSurface;
    const HRESULT hr = QV.device
                           ? QV.device->CreateOffscreenPlainSurface(
                                 static_cast<UINT>(x2 - x1 + 1), static_cast<UINT>(y2 - y1 + 1),
                                 static_cast<D3DFORMAT>(QV.currentMode.format), D3DPOOL_SYSTEMMEM,
                                 &made->surface, nullptr)
                           : D3DERR_INVALIDCALL;
    if (FAILED(hr)) {
        QV.LogDeviceError(__FILE__, __LINE__, hr);
        delete made;
        return nullptr;
    }
    if (target && target->surface) {
        QV.device->GetRenderTargetData(target->surface, made->surface);
    }
    return made;
}

// Goes through the device as a line list of two points instead of the locked surface, and the clip
// rectangle is not applied here. Alpha is dropped.
void QVGraphics::Line3D(const D3DXVECTOR3* from, const D3DXVECTOR3* to) {
    QVLineList line(2, true);
    line.SetColor(static_cast<uint8_t>(color >> 24), static_cast<uint8_t>(color >> 16),
                  static_cast<uint8_t>(color >> 8));
    line.SetVertex(0, from);
    line.SetVertex(1, to);
    line.Render();
}

namespace {

// The field order must follow the vertex format below: position with rhw, diffuse, specular, then
// one pair of texture coordinates, 16 + 8 + 8 = 32 bytes.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};

static_assert(sizeof(ScreenVertex) == 32);

constexpr DWORD kScreenVertexFormat =
    D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

void DrawTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    const ScreenVertex triangle[3] = {a, b, c};
    // Drawing from user memory leaves the device's stream 0 unset, so later buffer draws must bind
    // their own stream again.
    const HRESULT hr =
        QV.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScreenVertex));
    ++QV.drawCallCount;
    if (FAILED(hr)) {
        QV.LogDeviceError(__FILE__, __LINE__, hr);
    }
}

} // namespace

// The texture stretched over the rectangle, both corners included; edges
// cut by the clip rectangle move their texture coordinates in proportion.
void QVGraphics::ResizeTexture(int32_t x1, int32_t y1, int32_t x2, int32_t y2, QVTexture* texture) {
    float left = static_cast<float>(x1), top = static_cast<float>(y1);
    float right = static_cast<float>(x2), bottom = static_cast<float>(y2);
    if (clipLeft > right || left > clipRight || clipTop > bottom || top > clipBottom ||
        !QV.device) {
        return;
    }
    float uLeft = QV.settings.minTextureCoordinate, vTop = QV.settings.minTextureCoordinate;
    float uRight = QV.settings.maxTextureCoordinate, vBottom = QV.settings.maxTextureCoordinate;
    // The size is taken before clipping, as each cut is a share of the whole rectangle. A
    // rectangle 100 wide that loses 25 on the left moves uLeft by 0.25. The corners must be in
    // ascending order here, unlike in Bar.
    const float width = right - left, height = bottom - top;
    if (left < clipLeft) {
        uLeft += (clipLeft - left) / width;
        left = clipLeft;
    }
    if (top < clipTop) {
        vTop += (clipTop - top) / height;
        top = clipTop;
    }
    if (right > clipRight) {
        uRight -= (right - clipRight) / width;
        right = clipRight;
    }
    if (bottom > clipBottom) {
        vBottom -= (bottom - clipBottom) / height;
        bottom = clipBottom;
    }
    QV.SelectTexture(0, texture);
    QV.defaultRenderStyle.SetActive();
    QV.renderMethodCache[0] = -1;
    QV.renderMethodCache[1] = 0;
    const float farClip = QV.activeCamera ? QV.activeCamera->farClip : 1.0f;
    // The distance as a share of the far clip: a constantZ of 0.02 means 50, and with a far clip
    // of 200 the depth is 0.25.
    const float z = (1.0f / QV.constantZ) / farClip;
    const auto corner = [&](float x, float y, float u, float v) {
        return ScreenVertex{x, y, z, QV.constantZ, 0xFFFFFFFFu, 0, u, v};
    };
    const ScreenVertex topLeft = corner(left, top, uLeft, vTop);
    // The right and bottom corners are included, so the quad reaches one pixel further: 0 to 63
    // spans 64.
    const ScreenVertex topRight = corner(right + 1.0f, top, uRight, vTop);
    const ScreenVertex bottomRight = corner(right + 1.0f, bottom + 1.0f, uRight, vBottom);
    const ScreenVertex bottomLeft = corner(left, bottom + 1.0f, uLeft, vBottom);
    // The vertices are already in screen space, so no vertex shader may be left bound to transform
    // them.
    QV.device->SetVertexShader(nullptr);
    QV.device->SetFVF(kScreenVertexFormat);
    QV.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    QV.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    // Both triangles share the diagonal from top left to bottom right and run clockwise on screen,
    // so culling treats them alike.
    DrawTriangle(topLeft, bottomRight, bottomLeft);
    DrawTriangle(topLeft, topRight, bottomRight);
}

} // namespace Quorvane
