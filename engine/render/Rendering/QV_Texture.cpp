// The texture resource's life (release, loss and re-creation of targets),
// the choice of its format and level count, and the sizes the device takes.
#include "engine/render/Rendering/QV_Texture.h"

#include "engine/core/QVEngine.h"
#include "engine/render/Rendering/QV_TextureSteps.h"

#include <cstring>

namespace Quorvane {
namespace {

template <class Object> void ReleaseObject(Object*& object) {
    if (object) {
        object->Release();
        // Clearing the pointer lets the destructor run after OnLostDevice without releasing twice.
        object = nullptr;
    }
}

constexpr int32_t kNoKind = -1;

// The format kind each texture-format setting selects; kNoKind for the
// settings that select none.
int32_t KindOfSetting(int32_t setting) {
    switch (setting) {
    case 0:
    case 2:
    case 5:
    case 7:
        return 0;
    case 1:
    case 3:
    case 4:
    case 6:
    case 9:
    case 10:
        return 4;
    case 11:
    case 12:
        return 11;
    case 13:
    case 14:
    case 15:
    case 16:
        return setting;
    default:
        return kNoKind;
    }
}

struct KindFormat {
    int32_t slot; // the default-format slot, -1 for a format never recorded
    int32_t bytes;
};

KindFormat FormatOfKind(int32_t kind) {
    switch (kind) {
    case 4:
        return {QV_FORMAT_RGBA4444, 2};
    case 11:
        return {-1, 1};
    case 13:
        return {QV_FORMAT_L6V5U5, 2};
    case 14:
        return {-1, 3};
    case 15:
        return {QV_FORMAT_V8U8, 2};
    case 16:
        return {QV_FORMAT_RGBA8888, 4};
    default:
        return {QV_FORMAT_RGB565, 2};
    }
}

// Gives an index into QV.textureFormats, or -1 for none. Kinds 11 and 14 have no slot, so they
// give -1 on any device.
int32_t FormatIndex(int32_t kind) {
    const int32_t slot = FormatOfKind(kind).slot;
    return slot < 0 ? -1 : QV.defaultFormats[slot];
}

// The smallest of limit, limit/2, ... not below the side, never below 8.
int32_t RoundedSide(int32_t side, int32_t limit) {
    // With a limit of 2048, a side of 100 halves down to 128 and stops because 64 would be too
    // small; a side of 3 stops at 8, and a side of 3000 is cut to 2048. The result is a power of
    // two only if the limit is one.
    int32_t rounded = limit;
    while (rounded / 2 >= side && rounded / 2 >= 8) {
        rounded /= 2;
    }
    return rounded;
}

void LogNullResize() {
    if (QV.settings.verboseLog) {
        QV.LogMessage(QV_LOG_ERROR, "Attempt to resize NULL Surface");
    }
}

// Nearest-neighbour resampling of texels of `bytes` bytes: rows step with
// the 16.16 y step, the fraction reduced by 65535 when it passes it; the
// source row never goes past the last one.
template <size_t bytes, class Line>
uint8_t* Resample(const uint8_t* source, int32_t width, int32_t height, int32_t newWidth,
                  int32_t newHeight, Line line) {
    if (!source) {
        LogNullResize();
        return nullptr;
    }
    const size_t sourcePitch = bytes * static_cast<size_t>(width);
    const size_t pitch = bytes * static_cast<size_t>(newWidth);
    // The caller owns this buffer; Rescaled passes it on in place of the one it frees.
    auto* out = static_cast<uint8_t*>(texture_steps::Allocate(pitch * newHeight));
    if (!out) {
        return nullptr;
    }
    // One source texel is 65536, so going from 100 to 128 texels gives a step of 51200, about 0.78
    // of a texel.
    const auto xStep = static_cast<uint32_t>(int64_t{width} * 65536 / newWidth);
    const auto yStep = static_cast<uint32_t>(int64_t{height} * 65536 / newHeight);
    int32_t row = 0;
    uint32_t fraction = 0;
    for (int32_t y = 0; y < newHeight; ++y) {
        line(source + std::min(row, height - 1) * sourcePitch, out + y * pitch, xStep, newWidth);
        row += static_cast<int32_t>(yStep >> 16);
        fraction += yStep & 0xFFFF;
        if (fraction > 65535) {
            fraction -= 65535;
            ++row;
        }
    }
    return out;
}

template <size_t bytes>
void StepAlong(const uint8_t* source, uint8_t* destination, uint32_t step, int32_t count) {
    // The upper 16 bits are the source texel and the lower 16 the fraction, which is cut off, not
    // rounded. A step of 51200 reads texels 0, 0, 1, 2, 3. The 32-bit position covers source
    // widths below 65536.
    uint32_t position = 0;
    for (int32_t x = 0; x < count; ++x, destination += bytes) {
        std::memcpy(destination, source + (position >> 16) * bytes, bytes);
        position += step;
    }
}

} // namespace

QVTexture::~QVTexture() {
    ReleaseObject(texture);
    ReleaseObject(cubeTexture);
    ReleaseObject(volumeTexture);
    ReleaseObject(depthTexture);
    ReleaseObject(depthSurface);
}

// The first object present wins, in the order 2D, cube, volume. Depth objects are not offered
// here.
IDirect3DBaseTexture9* QVTexture::Bound() const {
    if (texture) {
        return texture;
    }
    if (cubeTexture) {
        return cubeTexture;
    }
    return volumeTexture;
}

void QVTexture::OnLostDevice() {
    // Pictures keep their objects through a loss. For the other kinds Direct3D refuses a reset
    // while default-pool objects are alive, so they are released here, while the size, format and
    // kind stay for OnResetDevice to read.
    if (kind == QV_TEXTURE_PICTURE) {
        return;
    }
    ReleaseObject(texture);
    ReleaseObject(cubeTexture);
    ReleaseObject(depthTexture);
    ReleaseObject(depthSurface);
}

// A temporary made by the factory of this kind hands over its objects and
// is deleted; when the factory fails the texture stays empty.
void QVTexture::OnResetDevice() {
    QVTexture* made = nullptr;
    switch (kind) {
    case QV_TEXTURE_RENDER:
        made = renderFormat == D3DFMT_UNKNOWN
                   ? QV.CreateRenderTexture(width, height, "temptex1")
                   : QV.CreateRenderTextureFormat(width, height, "temptex1", renderFormat);
        break;
    case QV_TEXTURE_SHADOW_MAP:
        // Only the low byte of the Direct3D format is stored for shadow maps, so the comparison
        // masks the constant in the same way.
        made = format == (D3DFMT_R32F & 0xFF)
                   ? QV.CreateShadowMapPSTexture(width, height, "temptex1")
                   : QV.CreateShadowMapTexture(width, height, "temptex1");
        break;
    case QV_TEXTURE_CUBE_RENDER:
        made = QV.CreateCubeMapTexture(width, height, "temptex1");
        break;
    default:
        return;
    }
    if (!made) {
        return;
    }
    // Swapping, not copying, leaves the temporary with this texture's emptied pointers, so
    // deleting it does not release the new objects.
    std::swap(texture, made->texture);
    std::swap(cubeTexture, made->cubeTexture);
    std::swap(depthTexture, made->depthTexture);
    std::swap(depthSurface, made->depthSurface);
    QV.DeleteResource(made);
}

void* QVTexture::Lock(int32_t* pitch) {
    D3DLOCKED_RECT locked{};
    // Works on the 2D texture only, which must exist; a texture holding just a cube or volume
    // object cannot be locked through here.
    texture->LockRect(0, &locked, nullptr, 0);
    *pitch = locked.Pitch;
    return locked.pBits;
}

void QVTexture::Unlock() {
    texture->UnlockRect(0);
}

// Goes from the setting to a kind, and from the kind to an entry of QV.textureFormats, with
// fallbacks where the device has no entry. Setting 3 selects kind 4, which is RGBA4444 with 2
// bytes per texel if that slot is filled.
D3DFORMAT QVTexture::DetermineFormat(int32_t* chosenKind, int32_t* bytesPerTexel) const {
    const bool verbose = QV.settings.verboseLog != 0;
    if (verbose) {
        QV.LogMessage(QV_LOG_INFO, "Determine texture format.. current format is %i", format);
    }
    int32_t wanted = KindOfSetting(format);
    if (verbose) {
        QV.LogMessage(QV_LOG_INFO, "Modified format is %i", wanted);
    }
    if (wanted == kNoKind) {
        if (verbose) {
            QV.LogMessage(QV_LOG_INFO, "  Unknown texture format.. assuming RGB565");
        }
        wanted = 0;
    } else if ((wanted == 11 || wanted == 16) && FormatIndex(wanted) == -1) {
        // Kind 11 always ends up here, having no slot; kind 16 does so only when the device offers
        // no RGBA8888.
        wanted = 0;
    } else if ((wanted == 13 || wanted == 14) && FormatIndex(wanted) == -1) {
        // Kind 14 always becomes 15 (V8U8) for the same reason, while 13 does so only when L6V5U5
        // is not available.
        wanted = 15;
    }
    int32_t index = FormatIndex(wanted);
    *bytesPerTexel = FormatOfKind(wanted).bytes;
    if (index == -1) {
        if (verbose) {
            QV.LogMessage(QV_LOG_INFO, " Still unknown texture format.. assuming 8 bit");
        }
        wanted = 11;
        *bytesPerTexel = 1;
        index = FormatIndex(wanted);
        if (index == -1) {
            if (verbose) {
                QV.LogMessage(QV_LOG_INFO, " Still unknown texture format.. assuming first format");
            }
            // The last resort takes entry 0 without a test, so the format table must hold at least
            // one entry by now.
            index = 0;
            wanted = 0;
        }
    }
    if (verbose) {
        QV.LogMessage(QV_LOG_INFO, " Format Chosen: %i", index);
    }
    *chosenKind = wanted;
    return static_cast<D3DFORMAT>(QV.textureFormats[index].format);
}

int32_t QVTexture::DetermineNumberOfMipmaps(int32_t w, int32_t h) const {
    const int32_t startWidth = w;
    const int32_t startHeight = h;
    int32_t count = 1;
    // Halving stops once either side is down to 8, or at five levels. 256 by 64 passes 128 by 32
    // and 64 by 16 to reach 32 by 8, giving 4 levels; 1024 by 1024 stops at 5.
    while (w > 8 && h > 8 && count < 5) {
        w /= 2;
        h /= 2;
        ++count;
    }
    if (QV.settings.verboseLog) {
        QV.LogMessage(QV_LOG_INFO, " Mipmaps: %i  from width %i height %i", count, startWidth,
                      startHeight);
    }
    return count;
}

bool QVTexture::LegalSize(int32_t* w, int32_t* h, int32_t maxWidth, int32_t maxHeight) {
    const QVCapabilities& caps = QV.capabilities;
    int32_t newWidth = *w;
    int32_t newHeight = *h;
    // Sides are rounded when the device wants powers of two or when the mip setting is anything
    // but 1. The limits take part only in this rounding.
    if (caps.pow2Textures || QV.mipLevels != 1) {
        newWidth = RoundedSide(newWidth, maxWidth);
        newHeight = RoundedSide(newHeight, maxHeight);
    }
    // Squaring comes after the rounding, so the larger side is already a legal one: 300 by 200
    // becomes 512 by 256, then 512 by 512.
    if (caps.squareTexturesOnly) {
        newWidth = newHeight = std::max(newWidth, newHeight);
    }
    const bool changed = newWidth != *w || newHeight != *h;
    *w = newWidth;
    *h = newHeight;
    return changed;
}

// Takes over the pixel buffer and returns either that buffer or its replacement, so the caller
// must go on with the returned pointer. The width and height change only together with the buffer.
template <class Texel>
static Texel* Rescaled(Texel* pixels, int32_t* w, int32_t* h,
                       Texel* (*resize)(const Texel*, int32_t, int32_t, int32_t, int32_t)) {
    const QVCapabilities& caps = QV.capabilities;
    // Without reported limits the picture keeps its size, unlike QVSurface::Rescale, which assumes
    // 2048.
    if (caps.maxTextureWidth == 0 || caps.maxTextureHeight == 0) {
        return pixels;
    }
    int32_t newWidth = *w;
    int32_t newHeight = *h;
    if (!QVTexture::LegalSize(&newWidth, &newHeight, caps.maxTextureWidth, caps.maxTextureHeight)) {
        return pixels;
    }
    Texel* resized = resize(pixels, *w, *h, newWidth, newHeight);
    if (!resized) {
        return pixels; // kept at its size when the resampled picture cannot be had
    }
    // The old buffer is freed only once the new one is filled, since the failure path above still
    // returns it.
    QV.free(pixels);
    *w = newWidth;
    *h = newHeight;
    return resized;
}

uint8_t* QVTexture::RescaleTexture32(uint8_t* pixels, int32_t* w, int32_t* h) {
    return Rescaled(pixels, w, h, Resize32);
}

Imath::half* QVTexture::RescaleTextureFloat(Imath::half* pixels, int32_t* w, int32_t* h) {
    return Rescaled(pixels, w, h, ResizeFloat);
}

uint8_t* QVTexture::Resize32(const uint8_t* source, int32_t w, int32_t h, int32_t newWidth,
                             int32_t newHeight) {
    return Resample<4>(source, w, h, newWidth, newHeight, ResizeHorizontalLine32);
}

Imath::half* QVTexture::ResizeFloat(const Imath::half* source, int32_t w, int32_t h,
                                    int32_t newWidth, int32_t newHeight) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(source);
    // A texel is 8 bytes here: four channels of 16-bit floats. The lambda only casts the row
    // pointers back from bytes to the half type.
    return reinterpret_cast<Imath::half*>(
        Resample<8>(bytes, w, h, newWidth, newHeight,
                    [](const uint8_t* from, uint8_t* to, uint32_t step, int32_t count) {
                        ResizeHorizontalLineFloat(reinterpret_cast<const Imath::half*>(from),
                                                  reinterpret_cast<Imath::half*>(to), step, count);
                    }));
}

void QVTexture::ResizeHorizontalLine32(const uint8_t* source, uint8_t* destination, uint32_t step,
                                       int32_t count) {
    StepAlong<4>(source, destination, step, count);
}

void QVTexture::ResizeHorizontalLineFloat(const Imath::half* source, Imath::half* destination,
                                          uint32_t step, int32_t count) {
    StepAlong<8>(reinterpret_cast<const uint8_t*>(source), reinterpret_cast<uint8_t*>(destination),
                 step, count);
}

} // namespace Quorvane
