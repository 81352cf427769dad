// The nearest palette colour, and screenshots of the 2D target surface saved
// as numbered Windows bitmaps in the current folder.
#include "engine/core/QVEngine.h"
#include "platform/d3dx9/SurfaceSave.h"

#include <cstdio>

namespace Quorvane {

// Compares squared differences over all 256 entries, so the palette must have that many. On a tie
// the lowest index wins.
uint8_t QVEngine::ClosestColor(uint8_t a, uint8_t b, uint8_t c, const uint8_t (*palette)[3]) {
    // Above any possible distance, as the largest is sqrt(3 * 255 * 255), about 442; the first
    // entry is therefore taken.
    float best = 33333.0f;
    uint8_t index = 0;
    for (int32_t i = 0; i < 256; ++i) {
        const int32_t d0 = palette[i][0] - a;
        const int32_t d1 = palette[i][1] - b;
        const int32_t d2 = palette[i][2] - c;
        const int32_t sum = d0 * d0 + d1 * d1 + d2 * d2;
        const float distance = sum == 0 ? 0.0f : math.FastSqrt(static_cast<float>(sum));
        if (distance < best) {
            best = distance;
            index = static_cast<uint8_t>(i);
        }
    }
    return index;
}

void QVEngine::DumpScreenshot(const char* prefix) {
    char name[256];
    // Takes the first number whose file cannot be opened, so gaps are filled: with 0001 and 0003
    // present, the shot becomes 0002.
    for (int32_t n = 1; n < INT32_MAX; ++n) {
        string.Format(name, sizeof(name), "%s%04i.bmp", prefix, n);
        FILE* existing = std::fopen(name, "rb");
        if (!existing) {
            break;
        }
        std::fclose(existing);
    }
    IDirect3DSurface9* surface = graphics.target ? graphics.target->surface : nullptr;
    D3DXSaveSurfaceToFileA(name, D3DXIFF_BMP, surface, nullptr, nullptr);
}

} // namespace Quorvane
