// Texture creation for D3DX: default sizes and formats, and textures filled
// from images decoded by the registered decoder.
#include "platform/d3dx9/TextureCreate.h"

#include "platform/d3d9/FormatLayout.h"
#include "platform/d3dx9/SurfacePixels.h"
#include "platform/win32/Log.h"

#include <algorithm>

namespace {

// Null until SetImageDecoder is called; until then DecodeImage reports failure and textures cannot
// be made from files.
plat::d3dx9::ImageDecoder gDecoder = nullptr;

constexpr UINT kDefaultSide = 256;

// Pixels are A8R8G8B8, row by row from the top. argb must hold at least width * height values,
// since the functions below index it without checking.
struct Picture {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> argb;
};

// Nearest-pixel scaling: each target pixel takes the source pixel at the same proportion, rounded
// down. Going from 4 wide to 2 reads columns 0 and 2; going from 2 to 4 reads 0, 0, 1, 1. Because
// x < width, the source index stays in range.
Picture Resample(const Picture& source, UINT width, UINT height) {
    Picture out{width, height, std::vector<uint32_t>(size_t{width} * height)};
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            // Widened to size_t before multiplying, so that large sides do not overflow 32 bits on
            // a 64-bit build.
            const size_t sx = size_t{x} * source.width / width;
            const size_t sy = size_t{y} * source.height / height;
            out.argb[size_t{y} * width + x] = source.argb[sy * source.width + sx];
        }
    }
    return out;
}

// The next level down: each pixel the mean of up to four pixels above it.
Picture HalfSize(const Picture& source) {
    // A side never drops below 1, so a 4 by 1 picture goes to 2 by 1 and then 1 by 1.
    Picture out{std::max(source.width / 2, 1u), std::max(source.height / 2, 1u), {}};
    out.argb.resize(size_t{out.width} * out.height);
    for (UINT y = 0; y < out.height; ++y) {
        for (UINT x = 0; x < out.width; ++x) {
            uint32_t sums[4] = {};
            for (UINT i = 0; i < 4; ++i) {
                // i % 2 and i / 2 walk the 2 by 2 block. The clamp matters when a side is 1 pixel:
                // the second column or row would lie outside, so the first is counted twice and
                // the divisor can stay 4.
                const UINT sx = std::min(x * 2 + i % 2, source.width - 1);
                const UINT sy = std::min(y * 2 + i / 2, source.height - 1);
                const uint32_t pixel = source.argb[size_t{sy} * source.width + sx];
                for (int c = 0; c < 4; ++c) {
                    // Channels are summed apart so that a carry in one cannot spill into the next.
                    sums[c] += pixel >> (8 * c) & 255;
                }
            }
            uint32_t value = 0;
            for (int c = 0; c < 4; ++c) {
                // Adding 2 rounds to nearest: a sum of 1019 gives 1021 / 4 = 255, where plain
                // division would give 254.
                value |= ((sums[c] + 2) / 4) << (8 * c);
            }
            out.argb[size_t{y} * out.width + x] = value;
        }
    }
    return out;
}

// The picture must already have the level's size, as the loops follow the picture and not the
// level. Rows are placed by the locked pitch, which may exceed the width in bytes.
HRESULT FillLevel(IDirect3DTexture9* texture, UINT level, const Picture& picture,
                  D3DFORMAT format) {
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(level, &locked, nullptr, 0))) {
        return D3DERR_INVALIDCALL;
    }
    const UINT pixelBytes = plat::d3d9::LayoutOf(format).blockBytes;
    for (UINT y = 0; y < picture.height; ++y) {
        auto* row = static_cast<uint8_t*>(locked.pBits) + size_t{y} * locked.Pitch;
        for (UINT x = 0; x < picture.width; ++x) {
            plat::d3dx9::WriteArgb(format, picture.argb[size_t{y} * picture.width + x],
                                   row + x * pixelBytes);
        }
    }
    texture->UnlockRect(level);
    return D3D_OK;
}

// Takes the picture by value because it shrinks from level to level, each made from the one
// before. A 256 by 256 image for a 100 by 100 texture is first resampled to 100 by 100, then
// halved to 50 by 50, 25 by 25, 12 by 12 and so on.
HRESULT FillTexture(IDirect3DTexture9* texture, Picture picture, D3DFORMAT format) {
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(level, &desc);
        if (level > 0) {
            picture = HalfSize(picture);
        }
        // At level 0 this fits the image to the requested size; further down it acts only if
        // halving did not give the level's own size.
        if (picture.width != desc.Width || picture.height != desc.Height) {
            picture = Resample(picture, desc.Width, desc.Height);
        }
        const HRESULT hr = FillLevel(texture, level, picture, format);
        if (FAILED(hr)) {
            return hr;
        }
    }
    return D3D_OK;
}

// An explicit request is returned even when it cannot be converted, leaving the caller to refuse
// it. Only the file's format falls back to A8R8G8B8.
D3DFORMAT ChosenFormat(D3DFORMAT requested, D3DFORMAT fileFormat) {
    if (requested != D3DFMT_UNKNOWN) {
        return requested;
    }
    return plat::d3dx9::IsConvertibleFormat(fileFormat) ? fileFormat : D3DFMT_A8R8G8B8;
}

} // namespace

namespace plat::d3dx9 {

void SetImageDecoder(ImageDecoder decoder) {
    gDecoder = decoder;
}

bool DecodeImage(const void* data, UINT size, DecodedImage& out) {
    // The null test comes first, so without a decoder the answer is false and `out` is left alone.
    return gDecoder && gDecoder(data, size, out);
}

} // namespace plat::d3dx9

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture) {
    if (!device || !texture) {
        return D3DERR_INVALIDCALL;
    }
    width = width == D3DX_DEFAULT ? kDefaultSide : width;
    height = height == D3DX_DEFAULT ? kDefaultSide : height;
    // Direct3D reads a level count of 0 as the whole chain down to 1 by 1.
    mipLevels = mipLevels == D3DX_DEFAULT ? 0 : mipLevels;
    format = format == D3DFMT_UNKNOWN ? D3DFMT_A8R8G8B8 : format;
    return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture, nullptr);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD, DWORD,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* info, PALETTEENTRY*,
                                            IDirect3DTexture9** texture) {
    if (!device || !data || !texture) {
        return D3DERR_INVALIDCALL;
    }
    plat::d3dx9::DecodedImage image;
    if (!plat::d3dx9::DecodeImage(data, size, image)) {
        plat::Log("D3DX: D3DXCreateTextureFromFileInMemoryEx: the image cannot be read");
        return D3DXERR_INVALIDDATA;
    }
    // The format is settled and checked before the texture is created, so a refusal here leaves
    // nothing to release.
    const D3DFORMAT chosen = ChosenFormat(format, image.info.Format);
    if (!plat::d3dx9::IsConvertibleFormat(chosen)) {
        return E_NOTIMPL;
    }
    if (colorKey) {
        // The whole 32-bit value must match, alpha included: a key of 0xFF00FF00 removes opaque
        // green but not half-transparent green. It runs before filling, so the lower levels are
        // averaged from the keyed pixels.
        std::replace(image.argb.begin(), image.argb.end(), uint32_t{colorKey}, uint32_t{0});
    }
    // The image's own sides replace D3DX_DEFAULT here, because D3DXCreateTexture would turn it
    // into 256. mipLevels is passed on as it is and resolved there.
    const HRESULT made = D3DXCreateTexture(device, width == D3DX_DEFAULT ? image.info.Width : width,
                                           height == D3DX_DEFAULT ? image.info.Height : height,
                                           mipLevels, usage, chosen, pool, texture);
    if (FAILED(made)) {
        return made;
    }
    // Only the pixels are moved out; image.info stays intact for the copy to the caller below.
    const HRESULT filled =
        FillTexture(*texture, {image.info.Width, image.info.Height, std::move(image.argb)}, chosen);
    // A texture that could not be filled is released and the caller's pointer cleared, so no
    // half-filled texture is handed out.
    if (FAILED(filled)) {
        (*texture)->Release();
        *texture = nullptr;
        return filled;
    }
    // Written only on success; after a failure the caller's structure is unchanged.
    if (info) {
        *info = image.info;
    }
    return D3D_OK;
}
