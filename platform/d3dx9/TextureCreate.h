// D3DX texture creation: an empty texture with D3DX's defaults, and a texture
// made from an image file in memory. The image formats are read by the
// engine's own image code, which hands D3DX a decoder at start-up (this
// library does not link the engine).
#pragma once

#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/SurfaceSave.h"

#include <cstdint>
#include <vector>

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;

struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

namespace plat::d3dx9 {

// A decoded image: its file's description and the top level as A8R8G8B8
// values, rows from the top; a cube map holds its six faces and a volume its
// Depth slices one after the other.
struct DecodedImage {
    D3DXIMAGE_INFO info{};
    std::vector<uint32_t> argb;
};

// Decodes an image file held in memory; false when it cannot.
using ImageDecoder = bool (*)(const void* data, UINT size, DecodedImage& out);
// The decoder used by the texture creation from files; null removes it.
void SetImageDecoder(ImageDecoder decoder);
// The registered decoder's answer; false without one.
bool DecodeImage(const void* data, UINT size, DecodedImage& out);

} // namespace plat::d3dx9

// A texture with D3DX's defaults: D3DX_DEFAULT for a side gives 256, for the
// levels the full chain; D3DFMT_UNKNOWN gives A8R8G8B8.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);

// A texture from an image file in memory: sizes and levels D3DX_DEFAULT take
// the image's size and the full chain; D3DFMT_UNKNOWN takes the file's format
// when it is a plain colour format, else A8R8G8B8. Pixels equal to the colour
// key (when not 0) become transparent black; the lower levels are box-filtered
// from the top one. D3DXERR_INVALIDDATA when no decoder reads the file.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                            IDirect3DTexture9** texture);

// Cube and volume textures from a cube-map or volume image file in memory:
// the file's size and format (A8R8G8B8 for formats D3DX does not convert),
// the full chain of levels, managed pool. D3DXERR_INVALIDDATA when no decoder
// reads the file or it holds another kind of texture.
HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                              IDirect3DCubeTexture9** texture);
HRESULT D3DXCreateVolumeTextureFromFileInMemory(IDirect3DDevice9* device, const void* data,
                                                UINT size, IDirect3DVolumeTexture9** texture);
