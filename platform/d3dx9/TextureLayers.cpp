// Cube and volume textures for D3DX from image files decoded by the
// registered decoder: every face or slice of the top level is written, and
// each lower level takes every other pixel (and slice) of the one above.
#include "platform/d3d9/FormatLayout.h"
#include "platform/d3dx9/SurfacePixels.h"
#include "platform/d3dx9/TextureCreate.h"

#include <algorithm>

namespace {

using plat::d3d9::LevelExtent;

// Falls back to 32-bit ARGB for a file format that IsConvertibleFormat rejects, so WriteArgb is
// given either an accepted format or A8R8G8B8.
D3DFORMAT FormatFor(D3DFORMAT fileFormat) {
    return plat::d3dx9::IsConvertibleFormat(fileFormat) ? fileFormat : D3DFMT_A8R8G8B8;
}

// Writes a box of a layered picture (width x height per layer) into locked
// rows, sampling every 2^level pixel and layer.
void WriteLayer(const plat::d3dx9::DecodedImage& image, UINT layer, UINT level, UINT width,
                UINT height, D3DFORMAT format, uint8_t* bits, INT pitch) {
    const UINT bytes = plat::d3d9::LayoutOf(format).blockBytes;
    const UINT w = image.info.Width;
    const UINT h = image.info.Height;
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            // The shift is done in size_t and the result clamped to the last column: x 3 at level
            // 2 reads column 12, or column 9 if the picture is 10 wide.
            const size_t sx = std::min<size_t>(size_t{x} << level, w - 1);
            const size_t sy = std::min<size_t>(size_t{y} << level, h - 1);
            // Layers lie one after another in argb, each h rows of w pixels. In a 4x4 picture,
            // layer 2, row 1, column 3 is entry (2 * 4 + 1) * 4 + 3 = 39.
            plat::d3dx9::WriteArgb(format, image.argb[(layer * size_t{h} + sy) * w + sx],
                                   bits + static_cast<size_t>(y) * pitch + x * bytes);
        }
    }
}

// The exact pixel count is what lets WriteLayer index argb without a bounds check: a 4x4 cube must
// bring 4 * 4 * 6 = 96 pixels. An image of another resource type fails even if it decodes.
bool Decoded(const void* data, UINT size, D3DRESOURCETYPE type, plat::d3dx9::DecodedImage& image) {
    if (!plat::d3dx9::DecodeImage(data, size, image) || image.info.ResourceType != type) {
        return false;
    }
    const UINT layers = type == D3DRTYPE_CUBETEXTURE ? 6 : std::max(image.info.Depth, 1u);
    return image.argb.size() == size_t{image.info.Width} * image.info.Height * layers;
}

// Used when a level cannot be locked partway through filling: the unfinished texture is released
// and the caller's pointer cleared, so the caller has nothing to release.
template <class Texture> HRESULT Dropped(Texture** texture, HRESULT result) {
    (*texture)->Release();
    *texture = nullptr;
    return result;
}

} // namespace

HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                              IDirect3DCubeTexture9** texture) {
    plat::d3dx9::DecodedImage image;
    if (!device || !data || !texture) {
        return D3DERR_INVALIDCALL;
    }
    // CreateCubeTexture takes a single edge length, so faces that are not square are refused here.
    if (!Decoded(data, size, D3DRTYPE_CUBETEXTURE, image) ||
        image.info.Width != image.info.Height) {
        return D3DXERR_INVALIDDATA;
    }
    const D3DFORMAT format = FormatFor(image.info.Format);
    // A level count of 0 asks Direct3D for the whole mip chain down to 1x1, which the loops below
    // then fill.
    const HRESULT made = device->CreateCubeTexture(image.info.Width, 0, 0, format, D3DPOOL_MANAGED,
                                                   texture, nullptr);
    if (FAILED(made)) {
        return made;
    }
    // Layer n of the picture goes to D3DCUBEMAP_FACES value n, so the layers must come in the
    // order +X, -X, +Y, -Y, +Z, -Z.
    for (UINT face = 0; face < 6; ++face) {
        for (UINT level = 0; level < (*texture)->GetLevelCount(); ++level) {
            const auto cubeFace = static_cast<D3DCUBEMAP_FACES>(face);
            D3DLOCKED_RECT locked{};
            if (FAILED((*texture)->LockRect(cubeFace, level, &locked, nullptr, 0))) {
                return Dropped(texture, D3DERR_INVALIDCALL);
            }
            const UINT edge = LevelExtent(image.info.Width, level);
            WriteLayer(image, face, level, edge, edge, format, static_cast<uint8_t*>(locked.pBits),
                       locked.Pitch);
            (*texture)->UnlockRect(cubeFace, level);
        }
    }
    return D3D_OK;
}

HRESULT D3DXCreateVolumeTextureFromFileInMemory(IDirect3DDevice9* device, const void* data,
                                                UINT size, IDirect3DVolumeTexture9** texture) {
    plat::d3dx9::DecodedImage image;
    if (!device || !data || !texture) {
        return D3DERR_INVALIDCALL;
    }
    if (!Decoded(data, size, D3DRTYPE_VOLUMETEXTURE, image)) {
        return D3DXERR_INVALIDDATA;
    }
    const D3DFORMAT format = FormatFor(image.info.Format);
    const D3DXIMAGE_INFO& info = image.info;
    const HRESULT made = device->CreateVolumeTexture(info.Width, info.Height, info.Depth, 0, 0,
                                                     format, D3DPOOL_MANAGED, texture, nullptr);
    if (FAILED(made)) {
        return made;
    }
    for (UINT level = 0; level < (*texture)->GetLevelCount(); ++level) {
        D3DLOCKED_BOX locked{};
        if (FAILED((*texture)->LockBox(level, &locked, nullptr, 0))) {
            return Dropped(texture, D3DERR_INVALIDCALL);
        }
        for (UINT slice = 0; slice < LevelExtent(info.Depth, level); ++slice) {
            // Slice 3 at level 1 reads layer 6, clamped to the last layer. SlicePitch finds the
            // start of the slice and RowPitch steps through its rows, as either may exceed what
            // the pixels need.
            WriteLayer(image, std::min((slice << level), info.Depth - 1), level,
                       LevelExtent(info.Width, level), LevelExtent(info.Height, level), format,
                       static_cast<uint8_t*>(locked.pBits) + size_t{slice} * locked.SlicePitch,
                       locked.RowPitch);
        }
        (*texture)->UnlockBox(level);
    }
    return D3D_OK;
}
