// Surface saving: the surface is locked, its rectangle converted to 24-bit
// rows and written as a Windows bitmap.
#include "platform/d3dx9/SurfaceSave.h"

#include "platform/d3d9/FormatLayout.h"
#include "platform/d3dx9/SurfacePixels.h"
#include "platform/win32/Log.h"
#include "platform/win32/Path.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The 14-byte file header plus the 40-byte info header; the pixel rows start right after them.
constexpr uint32_t kBitmapHeaderBytes = 54;

// Bitmap fields are little-endian, so the low byte goes first. Put32 keeps the same order by
// writing the low half before the high one.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The order of the tests matters: left >= 0 and left < right make right positive, so the cast to
// UINT cannot wrap (and likewise for bottom). Empty and inverted rectangles fail.
bool RectInside(const RECT& rect, const D3DSURFACE_DESC& desc) {
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
           static_cast<UINT>(rect.right) <= desc.Width &&
           static_cast<UINT>(rect.bottom) <= desc.Height;
}

// Appends the fields strictly in file order, and together they must fill exactly
// kBitmapHeaderBytes, because that number is also written as the offset of the pixels.
std::vector<uint8_t> BitmapHeader(uint32_t width, uint32_t height, uint32_t rowBytes) {
    std::vector<uint8_t> out{'B', 'M'};
    const uint32_t imageBytes = rowBytes * height;
    Put32(out, kBitmapHeaderBytes + imageBytes);
    Put32(out, 0);
    Put32(out, kBitmapHeaderBytes);
    Put32(out, 40);
    Put32(out, width);
    // A positive height tells readers that the bottom row comes first, which is the order Encode
    // writes.
    Put32(out, height);
    Put16(out, 1);
    // 24 bits per pixel, matching the three bytes Encode writes for each one.
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, imageBytes);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    return out;
}

// The bitmap file in memory: header, then the rows bottom first, each padded
// to a multiple of 4 bytes.
std::vector<uint8_t> Encode(const D3DLOCKED_RECT& locked, D3DFORMAT format, const RECT& rect) {
    const auto width = static_cast<uint32_t>(rect.right - rect.left);
    const auto height = static_cast<uint32_t>(rect.bottom - rect.top);
    // Rounds up to a multiple of 4: a width of 5 gives 15 + 3 = 18, masked to 16, so each row ends
    // in one padding byte.
    const uint32_t rowBytes = (width * 3 + 3) & ~3u;
    const UINT pixelBytes = plat::d3d9::LayoutOf(format).blockBytes;
    std::vector<uint8_t> out = BitmapHeader(width, height, rowBytes);
    const auto* bits = static_cast<const uint8_t*>(locked.pBits);
    // The test compares before it decrements, so the body sees height - 1 down to 0 and the
    // unsigned counter stops correctly.
    for (uint32_t row = height; row-- > 0;) {
        // Rows are found through Pitch, since a locked row may be longer than its pixels. The lock
        // was taken on the rectangle, so pBits already points at its top left pixel and no offset
        // is added.
        const uint8_t* source = bits + static_cast<size_t>(row) * static_cast<size_t>(locked.Pitch);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t argb = plat::d3dx9::ReadArgb(format, source + x * pixelBytes);
            // Blue, green, red is the byte order of a 24-bit bitmap; alpha is dropped.
            out.push_back(static_cast<uint8_t>(argb));
            out.push_back(static_cast<uint8_t>(argb >> 8));
            out.push_back(static_cast<uint8_t>(argb >> 16));
        }
        out.resize(out.size() + (rowBytes - width * 3), 0);
    }
    return out;
}

bool WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* file = plat::OpenFile(path, "wb");
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // because buffered bytes may reach the disk only then.
    return std::fclose(file) == 0 && written;
}

// Logs the reason and hands the result back, so that a caller can refuse in a single return
// statement.
HRESULT Refuse(HRESULT result, const std::string& why) {
    plat::Log("D3DX: D3DXSaveSurfaceToFileA: " + why);
    return result;
}

} // namespace

HRESULT D3DXSaveSurfaceToFileA(const char* destFile, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DSurface9* surface, const PALETTEENTRY*, const RECT* rect) {
    if (!destFile || !surface) {
        return D3DERR_INVALIDCALL;
    }
    if (format != D3DXIFF_BMP) {
        return Refuse(E_NOTIMPL, "only bitmaps are written");
    }
    D3DSURFACE_DESC desc{};
    if (FAILED(surface->GetDesc(&desc))) {
        return D3DERR_INVALIDCALL;
    }
    // Checked before locking, because ReadArgb would turn every pixel of another format into 0.
    if (!plat::d3dx9::IsConvertibleFormat(desc.Format)) {
        return Refuse(E_NOTIMPL,
                      "surface format " + std::to_string(desc.Format) + " not supported");
    }
    const RECT whole{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    const RECT area = rect ? *rect : whole;
    if (!RectInside(area, desc)) {
        return D3DERR_INVALIDCALL;
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(surface->LockRect(&locked, &area, D3DLOCK_READONLY))) {
        return Refuse(D3DERR_INVALIDCALL, "the surface cannot be locked");
    }
    // The pixels are copied out while the lock is held, and the slower file writing waits until
    // the surface is unlocked.
    const std::vector<uint8_t> bytes = Encode(locked, desc.Format, area);
    surface->UnlockRect();
    if (!WriteFile(destFile, bytes)) {
        return Refuse(E_FAIL, std::string("cannot write ") + destFile);
    }
    return D3D_OK;
}
