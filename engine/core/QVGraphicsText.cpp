// One-line texts in the built-in 8x8 font, written into the locked target
// surface glyph by glyph, clipped to the clip rectangle.
#include "engine/core/QVEngine.h"
#include "engine/core/QVGraphics.h"
#include "engine/core/QVGraphicsFont.h"

#include <cstdarg>
#include <cstdio>

namespace Quorvane {

// Text longer than kTextBufferSize - 1 characters is cut, since vsnprintf gets the buffer size and
// writes the closing zero itself.
void QVGraphics::printf(int32_t x, int32_t y, const char* format, ...) {
    char text[kTextBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    DrawTextA(x, y, text);
}

void QVGraphics::DrawTextA(int32_t x, int32_t y, const char* text) {
    if (!LockTargetSurface()) {
        return;
    }
    for (const char* c = text; *c; ++c) {
        // Bytes from 128 up become negative here, so DrawLetter returns 0 and they take no room on
        // the line.
        x += DrawLetter(static_cast<int16_t>(static_cast<signed char>(*c)), x, y);
    }
    UnlockTargetSurface();
}

int32_t QVGraphics::DrawLetter(int16_t code, int32_t x, int32_t y) {
    if (code < 0 || code > 127) {
        return 0;
    }
    const QVBuiltinGlyph glyph = BuiltinGlyph(code);
    const int32_t w = glyph.width;
    const int32_t h = glyph.height;
    const int32_t stride = (w + 7) / 8;
    const uint8_t* rows = glyph.rows;
    int32_t firstRow = 0;
    // The right and bottom clip edges are inclusive, hence the + 1: x = 0, w = 8 and clipRight = 5
    // leave columns 0 to 5, which is 6.
    int32_t visibleW = static_cast<float>(x + w) > clipRight
                           ? static_cast<int32_t>(clipRight - static_cast<float>(x) + 1.0f)
                           : w;
    int32_t visibleH = static_cast<float>(y + h) > clipBottom
                           ? static_cast<int32_t>(clipBottom - static_cast<float>(y) + 1.0f)
                           : h;
    // With y = -3 and clipTop = 0, drawing starts at glyph row 3, 5 of 8 rows remain and y becomes
    // 0. visibleH has to be computed before y moves.
    if (clipTop > static_cast<float>(y)) {
        firstRow = static_cast<int32_t>(clipTop) - y;
        visibleH -= firstRow;
        y = static_cast<int32_t>(clipTop);
    }
    // A glyph wholly outside still returns its width, so the letters after it keep their places.
    if (visibleW < 0 || visibleH < 0) {
        return w;
    }
    const uint32_t ink = Color24to16(textForeground);
    const uint32_t paper = Color24to16(textBackground);
    for (int32_t row = 0; row < visibleH; ++row) {
        for (int32_t c = 0; c < visibleW; ++c) {
            if (static_cast<float>(x + c) < clipLeft) {
                continue;
            }
            const bool set = (rows[(firstRow + row) * stride + c / 8] >> (7 - c % 8)) & 1;
            // Mode 0 draws only the ink, 1 only the paper, and other values draw both.
            if (set && textTransparent != 1) {
                PutPixel(x + c, y + row, ink);
            } else if (!set && textTransparent != 0) {
                PutPixel(x + c, y + row, paper);
            }
        }
    }
    return w;
}

} // namespace Quorvane
