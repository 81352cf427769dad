// The engine's picture readers and writers. Every reader reads the whole file
// through QVFile, so pictures come out of the open library or the game's
// packages like any other engine file, and returns null for a missing, empty
// or malformed file. True-colour results are RGBA arrays from the engine
// allocator that the caller frees; palettised ones are P8 surfaces with a
// 256-entry palette of 6-bit red, green, blue values.
#pragma once

#include "engine/render/Rendering/QV_Texture.h"
#include "platform/d3d9/D3D9.h"

#include <Imath/half.h>

#include <cstdint>

namespace Quorvane {

using QVPalette = uint8_t (*)[3];

class QVImage {
public:
    static QVSurface* LoadBMP(const char* name, QVPalette palette);
    // Bits per pixel; 0 for a missing, compressed or non-bitmap file.
    static int32_t GetBMPBitDepth(const char* name);
    static uint8_t* LoadBMP32bit(const char* name, int32_t* width, int32_t* height);
    // 0 written, 1 when the surface cannot be read or the file not written.
    static int16_t SaveBMP(const char* name, QVSurface* surface, const uint8_t (*palette)[3]);
    // A managed 2D or cube texture.
    static IDirect3DBaseTexture9* LoadDDSTexture(const char* name, int32_t* width, int32_t* height);
    // Red, green, blue and 0 per pixel. Format errors are fatal errors.
    static Imath::half* LoadHDR(const char* name, int32_t* width, int32_t* height);
    static uint8_t* LoadJPG(const char* name, int32_t* width, int32_t* height);
    // 1 written, 0 when it cannot be encoded or written.
    static int32_t SaveJPG(const char* name, int32_t quality, const uint8_t* pixels, int32_t width,
                           int32_t height);
    // With a null palette the file's palette is not read.
    static QVSurface* LoadPCX(const char* name, QVPalette palette);
    // 0 written, 1 when the surface cannot be read or the file not written.
    static int16_t SavePCX(const char* name, QVSurface* surface, const uint8_t (*palette)[3]);
    static uint8_t* LoadPNG(const char* name, int32_t* width, int32_t* height);
    static uint8_t* LoadTGA(const char* name, int32_t* width, int32_t* height);
    // 1 written, 0 when the file cannot be written.
    static int32_t SaveTGA(const char* name, bool runLength, const uint8_t* pixels, int32_t width,
                           int32_t height);
};

} // namespace Quorvane
