// D3DX saving of a surface to an image file. Windows bitmaps are written (24
// bits per pixel, bottom row first); the other file formats are refused.
#pragma once

#include "platform/d3d9/D3D9.h"
#include "platform/win32/WinTypes.h"

enum D3DXIMAGE_FILEFORMAT {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_HDR = 7,
    D3DXIFF_PFM = 8,
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// Saves the rectangle (the whole surface when null) of a lockable surface in
// one of the uncompressed colour formats. D3DERR_INVALIDCALL for a bad
// argument or rectangle, E_NOTIMPL for a file format other than BMP or a
// surface format it cannot convert, E_FAIL when the file cannot be written.
HRESULT D3DXSaveSurfaceToFileA(const char* destFile, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DSurface9* surface, const PALETTEENTRY* palette,
                               const RECT* rect);
