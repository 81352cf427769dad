// The texture conversions' shared steps and the box-filtered reductions that
// make the lower mip levels.
#include "engine/render/Rendering/QV_TextureSteps.h"

#include "engine/core/QVEngine.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Quorvane {
namespace texture_steps {

// The engine's allocator takes a signed 32-bit size, so a larger request is refused here before
// the cast could turn it negative.
void* Allocate(size_t bytes) {
    if (bytes > static_cast<size_t>(INT32_MAX)) {
        QV.LogMessage(QV_LOG_FATAL, "%s", kAllocationFailureText);
        return nullptr;
    }
    return QV.malloc(static_cast<int32_t>(bytes));
}

// For a packed format the right shift is 8 minus the channel's bits and the left shift is its
// lowest bit. A1R5G5B5 shifts alpha right by 7, so only alpha of 128 or more sets its single bit.
FormatShifts GetFormatShifts(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R8G8B8:
        return {{0, 0, 0, 0}, {16, 8, 0, 0}, {true, true, true, false}};
    case D3DFMT_A8R8G8B8:
        return {{0, 0, 0, 0}, {16, 8, 0, 24}, {true, true, true, true}};
    case D3DFMT_R5G6B5:
        return {{3, 2, 3, 0}, {11, 5, 0, 0}, {true, true, true, false}};
    case D3DFMT_A1R5G5B5:
        return {{3, 3, 3, 7}, {10, 5, 0, 15}, {true, true, true, true}};
    case D3DFMT_A4R4G4B4:
        return {{4, 4, 4, 4}, {8, 4, 0, 12}, {true, true, true, true}};
    case D3DFMT_R3G3B2:
        return {{5, 5, 6, 0}, {5, 2, 0, 0}, {true, true, true, false}};
    case D3DFMT_A8R3G3B2:
        return {{5, 5, 6, 0}, {5, 2, 0, 8}, {true, true, true, true}};
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_A8L8:
    case D3DFMT_A4L4:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_X8L8V8U8:
        return {{0, 0, 0, 0}, {0, 0, 0, 0}, {true, true, true, true}};
    // A format outside the table has no used channel, so Pack gives 0 for every texel.
    default:
        return {{0, 0, 0, 0}, {0, 0, 0, 0}, {false, false, false, false}};
    }
}

// Low bits are cut off, not rounded. In A4R4G4B4, red 255, green 128, blue 16 and alpha 255 become
// 15, 8, 1 and 15, which gives 0xFF81.
uint32_t Pack(const FormatShifts& shifts, const uint8_t* rgba) {
    uint32_t texel = 0;
    for (int32_t c = 0; c < 4; ++c) {
        if (shifts.used[c]) {
            // The cast to unsigned comes before the left shift because alpha at bit 24 would
            // overflow a signed int.
            texel |= static_cast<uint32_t>(rgba[c] >> shifts.right[c]) << shifts.left[c];
        }
    }
    return texel;
}

void LogFailure(int line, HRESULT result) {
    if (QV.settings.verboseLog) {
        QV.LogMessage(QV_LOG_ERROR, " File: %s\nLine: %d\nError: %s\n", "QV_Texture", line,
                      QV.GetErrorString(result));
    }
}

// The constant false lets a caller report and return in one statement, as BuildLevels does.
bool Fatal(int line, HRESULT result, const char* text, const char* caption) {
    LogFailure(line, result);
    QV.FatalError(text, caption);
    return false;
}

int32_t LevelCount(const QVTexture& texture, int32_t width, int32_t height) {
    const int32_t count =
        QV.mipLevels == -1 ? texture.DetermineNumberOfMipmaps(width, height) : QV.mipLevels;
    // CreateTexture reads 0 levels as a request for the full chain, so a setting of 0 is raised to
    // 1 here.
    return std::max(count, 1);
}

} // namespace texture_steps

namespace {

// Reduces a picture of texels of `bytes` bytes by 2^level: mode 0 takes each
// square's top-left texel, mode 1 hands the square to `average`.
template <size_t bytes, class Average>
uint8_t* Reduce(const uint8_t* source, int32_t width, int32_t height, int32_t level, int32_t mode,
                Average average) {
    // The level is tested first because shifting by a negative or too large count is undefined; 30
    // is also the largest level for which 1 << level fits a signed int. A side that would shrink
    // to nothing gives null, which callers take as the end of the chain.
    if (level < 0 || level > 30 || (width >> level) < 1 || (height >> level) < 1) {
        return nullptr;
    }
    const int32_t outWidth = width >> level;
    const int32_t outHeight = height >> level;
    auto* out = static_cast<uint8_t*>(
        texture_steps::Allocate(bytes * static_cast<size_t>(outWidth) * outHeight));
    if (!out) {
        return nullptr;
    }
    const int32_t n = 1 << level;
    for (int32_t y = 0; y < outHeight; ++y) {
        for (int32_t x = 0; x < outWidth; ++x) {
            // Finds the top-left texel of the source square. At level 2 in a picture 16 wide,
            // output texel (1, 1) starts at source (4, 4), texel 68. Sides that don't divide
            // evenly lose their remainder: at level 1 the last column of a width of 5 is not read.
            const uint8_t* corner =
                source + (static_cast<size_t>(y) * n * width + static_cast<size_t>(x) * n) * bytes;
            uint8_t* to = out + (static_cast<size_t>(y) * outWidth + x) * bytes;
            // The whole texel is copied first even in mode 1, because the averages overwrite only
            // the three colours. Alpha is thus the corner's own and not a mean.
            std::memcpy(to, corner, bytes);
            if (mode == 1) {
                average(corner, static_cast<size_t>(width) * bytes, n, to);
            }
        }
    }
    return out;
}

} // namespace

// Returns engine memory that the caller frees with QV.free, or null. Each 32-bit sum holds a full
// square of 255s up to level 12, where 255 * 4096 * 4096 is 4278190080.
uint8_t* QVTexture::MipMapCreate32(const uint8_t* source, int32_t width, int32_t height,
                                   int32_t level, int32_t mode) {
    return Reduce<4>(source, width, height, level, mode,
                     [](const uint8_t* corner, size_t pitch, int32_t n, uint8_t* to) {
                         uint32_t sums[3] = {};
                         for (int32_t y = 0; y < n; ++y) {
                             for (int32_t x = 0; x < n; ++x) {
                                 const uint8_t* texel = corner + y * pitch + x * 4;
                                 for (int32_t c = 0; c < 3; ++c) {
                                     sums[c] += texel[c];
                                 }
                             }
                         }
                         const float scale = 1.0f / static_cast<float>(n * n);
                         for (int32_t c = 0; c < 3; ++c) {
                             // The cast truncates: 10, 10, 11 and 12 sum to 43, whose quarter of
                             // 10.75 is stored as 10.
                             to[c] = static_cast<uint8_t>(static_cast<float>(sums[c]) * scale);
                         }
                     });
}

// Works as MipMapCreate32 does, on texels of four halves, and the result is likewise freed by the
// caller with QV.free.
Imath::half* QVTexture::MipMapCreateFloat(const Imath::half* source, int32_t width, int32_t height,
                                          int32_t level, int32_t mode) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(source);
    return reinterpret_cast<Imath::half*>(Reduce<8>(
        bytes, width, height, level, mode,
        [](const uint8_t* corner, size_t pitch, int32_t n, uint8_t* to) {
            Imath::half sums[3] = {Imath::half(0.0f), Imath::half(0.0f), Imath::half(0.0f)};
            for (int32_t y = 0; y < n; ++y) {
                for (int32_t x = 0; x < n; ++x) {
                    Imath::half texel[4];
                    // The pixels arrive as bytes, so the texel is copied into real halves before
                    // any arithmetic.
                    std::memcpy(texel, corner + y * pitch + x * 8, 8);
                    for (int32_t c = 0; c < 3; ++c) {
                        // The running total is itself a half and is rounded after each texel, so
                        // the square's total, not just its mean, has to stay within the 65504 a
                        // half can hold.
                        sums[c] = Imath::half(static_cast<float>(sums[c]) + texel[c]);
                    }
                }
            }
            const float scale = 1.0f / static_cast<float>(n * n);
            for (int32_t c = 0; c < 3; ++c) {
                const Imath::half value(static_cast<float>(sums[c]) * scale);
                std::memcpy(to + c * 2, &value, 2);
            }
        }));
}

// Averages the palette colours behind the indices, since neighbouring index values need not have
// similar colours. The caller owns the surface returned and has to release and delete it; null
// means the level is too small or a surface could not be made or locked.
QVSurface* QVTexture::MipMapCreate(QVSurface* surface, int32_t level, int32_t mode,
                                   const uint8_t (*palette)[3]) const {
    const int32_t width = surface->GetWidth();
    const int32_t height = surface->GetHeight();
    if (level < 0 || level > 30 || (width >> level) < 1 || (height >> level) < 1) {
        return nullptr;
    }
    auto* reduced = new QVSurface(width >> level, height >> level, D3DFMT_P8);
    int32_t pitch = 0;
    int32_t reducedPitch = 0;
    // Each step runs only if the one before worked, so a null `to` covers all three failures.
    // `from` then tells whether the source was locked and must be unlocked.
    const uint8_t* from = reduced->surface ? surface->Lock(&pitch) : nullptr;
    uint8_t* to = from ? reduced->Lock(&reducedPitch) : nullptr;
    if (!to) {
        if (from) {
            surface->Unlock();
        }
        reduced->Release();
        delete reduced;
        return nullptr;
    }
    const int32_t n = 1 << level;
    const float scale = 1.0f / static_cast<float>(n * n);
    for (int32_t y = 0; y < (height >> level); ++y) {
        for (int32_t x = 0; x < (width >> level); ++x) {
            // Rows step by the locked pitch, which may be larger than the width.
            const uint8_t* corner = from + static_cast<size_t>(y) * n * pitch + x * n;
            uint8_t& out = to[static_cast<size_t>(y) * reducedPitch + x];
            out = corner[0];
            if (mode != 1) {
                continue;
            }
            float sums[3] = {};
            for (int32_t dy = 0; dy < n; ++dy) {
                for (int32_t dx = 0; dx < n; ++dx) {
                    // The sums stay in the palette's own component range, which is also the range
                    // ClosestColor compares in.
                    const uint8_t* colour = palette[corner[static_cast<size_t>(dy) * pitch + dx]];
                    for (int32_t c = 0; c < 3; ++c) {
                        sums[c] += colour[c];
                    }
                }
            }
            const auto average = [&](int32_t c) { return static_cast<uint8_t>(sums[c] * scale); };
            // A height map stores the mean red itself as the byte, with no palette search: reds of
            // 10, 20, 30 and 41 give 25. Other surfaces store the index of the nearest palette
            // colour.
            out = heightMapFlag ? average(0)
                                : QV.ClosestColor(average(0), average(1), average(2), palette);
        }
    }
    // Both locks end here because ConvertTexture locks the reduced surface again to read it, and
    // the source again for the next level.
    reduced->Unlock();
    surface->Unlock();
    return reduced;
}

} // namespace Quorvane
