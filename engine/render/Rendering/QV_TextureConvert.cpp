// The texture conversions from loaded pixels: palettised surfaces, 32-bit
// and half-float pictures, each written level by level into a managed
// texture in the chosen format.
#include "engine/core/QVEngine.h"
#include "engine/render/Rendering/QV_Texture.h"
#include "engine/render/Rendering/QV_TextureSteps.h"

#include <algorithm>
#include <cstring>

namespace Quorvane {

namespace {

// The texels of a row that fit the locked pitch at `bytes` a texel.
int32_t FittingTexels(int32_t width, int32_t pitch, int32_t bytes) {
    // Capping the count keeps a row's copy inside its own pitch, so it can't run into the next row
    // or past the last one. With a width of 100, a pitch of 256 and 4 bytes a texel, 64 texels fit
    // and the other 36 are dropped.
    return std::min(width, pitch / bytes);
}

// Packs tightly stored RGBA rows through the shifts of the chosen format. Kind 16 writes 4 bytes a
// texel and the other kinds 2. The source row always steps by the full width, even when the pitch
// cuts the written texels short.
void PackRows(const uint8_t* rgba, int32_t kind, D3DFORMAT format, uint8_t* destination,
              int32_t pitch, int32_t width, int32_t height) {
    const texture_steps::FormatShifts shifts = texture_steps::GetFormatShifts(format);
    const int32_t bytes = kind == 16 ? 4 : 2;
    const int32_t texels = FittingTexels(width, pitch, bytes);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = destination + static_cast<size_t>(y) * pitch;
        const uint8_t* in = rgba + static_cast<size_t>(y) * width * 4;
        for (int32_t x = 0; x < texels; ++x) {
            const uint32_t texel = texture_steps::Pack(shifts, in + x * 4);
            // Copies the low bytes of the packed value, which on a little-endian machine come
            // first in memory. In R5G6B5, red 255, green 128 and blue 0 pack to 31 << 11 | 32 <<
            // 5, or 0xFC00, and those two bytes are stored.
            std::memcpy(row + x * bytes, &texel, static_cast<size_t>(bytes));
        }
    }
}

// A texel next to transparent ones lends them its colour, so that filtering
// at the edge of a sprite does not blend in black.
void BleedEdges(const uint8_t* indices, int32_t sourcePitch, uint8_t* rgba, int32_t width,
                int32_t height) {
    // The loop leaves out the outermost rows and columns so that the 3 by 3 neighbourhood stays
    // inside the picture. Border texels can therefore receive a colour but never lend one.
    for (int32_t y = 1; y < height - 1; ++y) {
        for (int32_t x = 1; x < width - 1; ++x) {
            if (indices[static_cast<size_t>(y) * sourcePitch + x] == 0) {
                continue;
            }
            const uint8_t* colour = rgba + (static_cast<size_t>(y) * width + x) * 4;
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    if (indices[static_cast<size_t>(y + dy) * sourcePitch + x + dx] == 0) {
                        // Three bytes are copied, so the receiving texel keeps its own alpha. Only
                        // texels of index 0 are written and only the others are read, so a lent
                        // colour is not passed on further. Where several neighbours lend, the last
                        // in scan order wins.
                        std::memcpy(rgba + (static_cast<size_t>(y + dy) * width + x + dx) * 4,
                                    colour, 3);
                    }
                }
            }
        }
    }
}

} // namespace

void QVTexture::D3D_PutImg32(int32_t kind, D3DFORMAT d3dFormat, const uint8_t* source,
                             uint8_t* destination, int32_t pitch, int32_t w, int32_t h) {
    if (kind != 11) {
        PackRows(source, kind, d3dFormat, destination, pitch, w, h);
    }
}

// Kind 11 keeps the palette indices and copies rows byte for byte. The other kinds go through a
// temporary RGBA picture, made from the palette, edited for format 1 and then packed by PackRows.
void QVTexture::D3D_PutImg(int32_t kind, D3DFORMAT d3dFormat, const uint8_t* source,
                           int32_t sourcePitch, uint8_t* destination, int32_t destinationPitch,
                           int32_t w, int32_t h, const uint8_t (*palette)[3]) const {
    if (kind == 11) {
        const int32_t texels = FittingTexels(w, destinationPitch, 1);
        for (int32_t y = 0; y < h; ++y) {
            std::memcpy(destination + static_cast<size_t>(y) * destinationPitch,
                        source + static_cast<size_t>(y) * sourcePitch, static_cast<size_t>(texels));
        }
        return;
    }
    uint8_t colours[256][4];
    for (int32_t i = 0; i < 256; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            // Palette components run from 0 to 63 and are stretched to 0 to 255: 63 gives 255 and
            // 32 gives 129. A component above 63 would wrap in the cast, as 64 gives 259 and is
            // stored as 3.
            colours[i][c] = static_cast<uint8_t>(palette[i][c] * 255 / 63);
        }
        // Transparency follows the colour, not the index, so every pure black palette entry gets
        // alpha 0. Even a component of 1 scales to 4, so no other dark colour is caught.
        const bool black = colours[i][0] == 0 && colours[i][1] == 0 && colours[i][2] == 0;
        colours[i][3] = black ? 0 : 255;
    }
    auto* rgba = static_cast<uint8_t*>(texture_steps::Allocate(static_cast<size_t>(w) * h * 4));
    if (!rgba) {
        return;
    }
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            std::memcpy(rgba + (static_cast<size_t>(y) * w + x) * 4,
                        colours[source[static_cast<size_t>(y) * sourcePitch + x]], 4);
        }
    }
    // This has to come before packing, while there are still 8-bit colours to copy, and it needs
    // the source indices to tell which texels are empty.
    if (format == 1 && h > 2) {
        BleedEdges(source, sourcePitch, rgba, w, h);
    }
    PackRows(rgba, kind, d3dFormat, destination, destinationPitch, w, h);
    QV.free(rgba);
}

void QVTexture::D3D_PutImgFloat(const Imath::half* source, uint8_t* destination, int32_t pitch,
                                int32_t w, int32_t h) {
    // A texel is four halves, 8 bytes. The source pointer counts in halves, hence its step of w *
    // 4 a row, while the destination steps in bytes.
    const int32_t texels = FittingTexels(w, pitch, 8);
    for (int32_t y = 0; y < h; ++y) {
        std::memcpy(destination + static_cast<size_t>(y) * pitch,
                    source + static_cast<size_t>(y) * w * 4, static_cast<size_t>(texels) * 8);
    }
}

bool QVTexture::ConvertTexture32(const uint8_t* pixels, int32_t w, int32_t h) {
    if (format == 17) {
        return InitBumpMapDot3(pixels, w, h);
    }
    int32_t chosenKind = 0;
    int32_t bytes = 0;
    const D3DFORMAT d3dFormat = DetermineFormat(&chosenKind, &bytes);
    const int32_t levels = texture_steps::LevelCount(*this, w, h);
    return texture_steps::BuildLevels(
        texture, w, h, levels, d3dFormat, " ", [&](int32_t level, const D3DLOCKED_RECT& locked) {
            // Every lower level is reduced from the full picture, not from the level above, so
            // rounding does not build up. A 256 by 64 picture reaches 4 by 1 at level 6; at level
            // 7 its height would be 0, the reduction returns null and the chain ends.
            uint8_t* reduced = level == 0 ? nullptr : MipMapCreate32(pixels, w, h, level, 1);
            if (level > 0 && !reduced) {
                return false;
            }
            D3D_PutImg32(chosenKind, d3dFormat, level == 0 ? pixels : reduced,
                         static_cast<uint8_t*>(locked.pBits), locked.Pitch, w >> level, h >> level);
            // At level 0 this pointer is null and the caller's pixels were used directly, so they
            // are not freed here.
            QV.free(reduced);
            return true;
        });
}

bool QVTexture::ConvertTextureFloat(const Imath::half* pixels, int32_t w, int32_t h) {
    const int32_t levels = texture_steps::LevelCount(*this, w, h);
    return texture_steps::BuildLevels(
        texture, w, h, levels, D3DFMT_A16B16G16R16F, " ",
        [&](int32_t level, const D3DLOCKED_RECT& locked) {
            Imath::half* reduced = level == 0 ? nullptr : MipMapCreateFloat(pixels, w, h, level, 1);
            if (level > 0 && !reduced) {
                return false;
            }
            D3D_PutImgFloat(level == 0 ? pixels : reduced, static_cast<uint8_t*>(locked.pBits),
                            locked.Pitch, w >> level, h >> level);
            QV.free(reduced);
            return true;
        });
}

bool QVTexture::ConvertTexture(QVSurface* surface, const uint8_t (*palette)[3]) {
    if (format == 13 || format == 14 || format == 15) {
        // Formats 13, 14 and 15 map in order to these slots of the default formats; a slot holding
        // -1 has no format on this device.
        static constexpr int32_t kSlots[] = {QV_FORMAT_L6V5U5, QV_FORMAT_SLOT7, QV_FORMAT_V8U8};
        const int32_t index = QV.defaultFormats[kSlots[format - 13]];
        if (index != -1) {
            return InitBumpMap(surface, format,
                               static_cast<D3DFORMAT>(QV.textureFormats[index].format), palette);
        }
        // Changes the texture itself, so DetermineFormat and D3D_PutImg below treat it as an
        // ordinary one.
        format = 0;
    }
    if (!surface || !surface->surface) {
        return false;
    }
    int32_t chosenKind = 0;
    int32_t bytes = 0;
    const D3DFORMAT d3dFormat = DetermineFormat(&chosenKind, &bytes);
    const int32_t w = surface->GetWidth();
    const int32_t h = surface->GetHeight();
    const int32_t levels = texture_steps::LevelCount(*this, w, h);
    bool unlocked = true;
    const bool made = texture_steps::BuildLevels(
        texture, w, h, levels, d3dFormat, "ConvertTexture",
        [&](int32_t level, const D3DLOCKED_RECT& locked) {
            // Level 0 is the caller's own surface and must outlive the loop, so both clean-ups
            // below compare against it before deleting.
            QVSurface* reduced = level == 0 ? surface : MipMapCreate(surface, level, 1, palette);
            int32_t pitch = 0;
            const uint8_t* indices = reduced ? reduced->Lock(&pitch) : nullptr;
            if (!indices) {
                if (reduced && reduced != surface) {
                    reduced->Release();
                    QV.DeleteSurface(reduced);
                }
                return false;
            }
            D3D_PutImg(chosenKind, d3dFormat, indices, pitch, static_cast<uint8_t*>(locked.pBits),
                       locked.Pitch, reduced->GetWidth(), reduced->GetHeight(), palette);
            // The unlock stands first in the expression so that it still runs after an earlier one
            // has failed. It has to happen within each level, because MipMapCreate locks the
            // source surface again for the next.
            unlocked = SUCCEEDED(reduced->surface->UnlockRect()) && unlocked;
            if (reduced != surface) {
                reduced->Release();
                QV.DeleteSurface(reduced);
            }
            return true;
        });
    if (made && bytes == 1 && !unlocked) {
        QV.FatalError("Create palette failed while loading surface.", " ");
    }
    return made;
}

} // namespace Quorvane
