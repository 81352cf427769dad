// Bump maps built from height pictures: du/dv maps (V8U8, L6V5U5) from the
// first palette component of a palettised picture, and dot3 normal maps
// (A8R8G8B8) from 32-bit pictures.
#include "engine/core/QVEngine.h"
#include "engine/render/Rendering/QV_Texture.h"
#include "engine/render/Rendering/QV_TextureSteps.h"

#include <cmath>
#include <cstring>

namespace Quorvane {
namespace {

// The du, dv of one texel of a height level; missing neighbours at the
// borders are the texel itself (or its own row).
void Slopes(const uint8_t* heights, int32_t pitch, int32_t w, int32_t h, int32_t x, int32_t y,
            int32_t* du, int32_t* dv) {
    const uint8_t* row = heights + static_cast<size_t>(y) * pitch;
    const int32_t c = row[x];
    // At a border the neighbour is the texel itself, which adds no slope. A texel lower than both
    // sides takes its drop from the left: 200, 50, 180 gives du = 150, where left minus right
    // would give just 20. The vertical slope has no such case.
    const int32_t l = row[x > 0 ? x - 1 : x];
    const int32_t r = row[x < w - 1 ? x + 1 : x];
    const int32_t above = heights[static_cast<size_t>(y > 0 ? y - 1 : y) * pitch + x];
    const int32_t below = heights[static_cast<size_t>(y < h - 1 ? y + 1 : y) * pitch + x];
    *du = c < l && c < r ? l - c : l - r;
    *dv = above - below;
}

void WriteSlopes(int32_t kind, const uint8_t* heights, int32_t pitch, int32_t w, int32_t h,
                 const D3DLOCKED_RECT& locked) {
    // A row never writes past the locked pitch, even if the level is wider.
    const int32_t texels = std::min(w, locked.Pitch / 2);
    for (int32_t y = 0; y < h; ++y) {
        auto* out = static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
        for (int32_t x = 0; x < texels; ++x, out += 2) {
            int32_t du = 0;
            int32_t dv = 0;
            Slopes(heights, pitch, w, h, x, y, &du, &dv);
            if (kind == 13) {
                // L6V5U5 keeps du in the low five bits, dv in the next five and luminance in the
                // top six, which 0x8000 sets to 32 of 63. The mask leaves a negative slope as
                // five-bit two's complement: du = -20 becomes 29 and dv = 40 becomes 5, packed as
                // 0x80BD.
                const auto packed =
                    static_cast<uint16_t>((((dv >> 3) & 31) << 5) | ((du >> 3) & 31) | 0x8000);
                std::memcpy(out, &packed, 2);
            } else {
                // V8U8 stores du in the first byte and dv in the second, both read as signed by
                // the device.
                out[0] = static_cast<uint8_t>(du);
                out[1] = static_cast<uint8_t>(dv);
            }
        }
    }
}

uint32_t TexelAt(const uint8_t* pixels, int32_t w, int32_t x, int32_t y) {
    uint32_t value = 0;
    // Copying the bytes avoids any demand on the alignment of the pixel buffer.
    std::memcpy(&value, pixels + (static_cast<size_t>(y) * w + x) * 4, 4);
    return value;
}

float HeightOf(uint32_t value) {
    // The height is taken from bits 16 to 23 alone and scaled to 0 to 1; the other channels do not
    // affect it.
    return static_cast<float>((value >> 16) & 0xFF) / 255.0f;
}

void WriteNormals(const uint8_t* pixels, int32_t w, int32_t h, const D3DLOCKED_RECT& locked) {
    const int32_t texels = std::min(w, locked.Pitch / 4);
    for (int32_t y = 0; y < h; ++y) {
        auto* out = static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
        for (int32_t x = 0; x < texels; ++x) {
            const uint32_t own = TexelAt(pixels, w, x, y);
            const uint32_t right = TexelAt(pixels, w, x < w - 1 && y > 0 ? x + 1 : x, y);
            const uint32_t lower = TexelAt(pixels, w, x, y < h - 1 ? y + 1 : y);
            uint32_t normal = 0;
            // Where all three texels are zero, the output stays 0 and is not a flat normal. Level
            // ground of any other value gives (0, 0, 1), stored as 0x8080FF.
            if (own != 0 || right != 0 || lower != 0) {
                const float hOwn = HeightOf(own);
                // The normal leans away from rising ground. Its z of 1 keeps the length at 1 or
                // more, so the division below cannot meet zero.
                float vector[3] = {-(HeightOf(right) - hOwn), -(HeightOf(lower) - hOwn), 1.0f};
                const float length = std::sqrt(vector[0] * vector[0] + vector[1] * vector[1] +
                                               vector[2] * vector[2]);
                for (float& component : vector) {
                    component /= length;
                }
                normal = QVTexture::VectortoRGBA(vector, 0.0f);
            }
            std::memcpy(out + x * 4, &normal, 4);
        }
    }
}

} // namespace

bool QVTexture::InitBumpMap(QVSurface* surface, int32_t bumpKind, D3DFORMAT d3dFormat,
                            const uint8_t (*palette)[3]) {
    if (!surface || !surface->surface) {
        QV.FatalError("Bump map image not loaded", "InitBump");
        return false;
    }
    // Set before any level is built, because MipMapCreate is to average raw heights while it is
    // on, and cleared again whether or not the levels succeed.
    heightMapFlag = 1;
    const int32_t w = surface->GetWidth();
    const int32_t h = surface->GetHeight();
    const int32_t levels = texture_steps::LevelCount(*this, w, h);
    const bool made = texture_steps::BuildLevels(
        texture, w, h, levels, d3dFormat, "InitBumpMap",
        [&](int32_t level, const D3DLOCKED_RECT& locked) {
            // Each level gets its own temporary surface, and its slopes are worked out from the
            // reduced heights, not by shrinking the slopes of a larger level.
            QVSurface* heights = MipMapCreate(surface, level, 1, palette);
            int32_t pitch = 0;
            const uint8_t* bytes = heights ? heights->Lock(&pitch) : nullptr;
            if (bytes) {
                WriteSlopes(bumpKind, bytes, pitch, heights->GetWidth(), heights->GetHeight(),
                            locked);
                heights->Unlock();
            }
            if (heights) {
                // Release must come before DeleteSurface, which frees just the wrapper object and
                // would leave the Direct3D surface alive.
                heights->Release();
                QV.DeleteSurface(heights);
            }
            return bytes != nullptr;
        });
    heightMapFlag = 0;
    return made;
}

bool QVTexture::InitBumpMapDot3(const uint8_t* pixels, int32_t w, int32_t h) {
    if (!pixels) {
        QV.FatalError("Bump map image not loaded", "InitBump");
        return false;
    }
    const int32_t levels = texture_steps::LevelCount(*this, w, h);
    return texture_steps::BuildLevels(texture, w, h, levels, D3DFMT_A8R8G8B8, " ",
                                      [&](int32_t level, const D3DLOCKED_RECT& locked) {
                                          // Each level is reduced from the full-size pixels, not
                                          // from the level before. The temporary is freed below,
                                          // while the source pixels stay with the caller.
                                          uint8_t* reduced = MipMapCreate32(pixels, w, h, level, 1);
                                          if (!reduced) {
                                              return false;
                                          }
                                          WriteNormals(reduced, w >> level, h >> level, locked);
                                          QV.free(reduced);
                                          return true;
                                      });
}

uint32_t QVTexture::VectortoRGBA(const float* vector, float /*unused*/) {
    const auto scaled = [&](int32_t c) {
        // Maps -1 to 1 onto 1 to 255, with 0 at 128. Components outside that range would spill
        // into the neighbouring byte, so pass a normalised vector. (-0.707, 0, 0.707) gives 38,
        // 128 and 217, or 0x2680D9, with the top byte left at 0.
        return static_cast<uint32_t>(static_cast<int32_t>(vector[c] * 127.0f + 128.0f));
    };
    return (scaled(0) << 16) + (scaled(1) << 8) + scaled(2);
}

uint32_t QVTexture::Make888(uint8_t red, uint8_t green, uint8_t blue) {
    // Widens a 6-bit palette component to 8 bits: 63 gives 255 and 32 gives 129. Inputs must not
    // exceed 63, since 64 would already give 259 and run into the next channel.
    const auto wide = [](uint8_t c) { return static_cast<uint32_t>(c * 255 / 63); };
    return 0xFF000000u | wide(red) << 16 | wide(green) << 8 | wide(blue);
}

} // namespace Quorvane
