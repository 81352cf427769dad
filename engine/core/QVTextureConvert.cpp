// The texture class's conversions from loaded pixels: one-level managed
// textures in A8R8G8B8 (palettised and true-colour pictures) or
// A16B16G16R16F (high dynamic range pictures).
#include "engine/core/QVEngine.h"
#include "engine/core/QVTexture.h"

#include <cstring>

namespace Quorvane {

namespace {

// Makes the texture and hands each locked row to fill(row, y); false, with
// no texture, when the device refuses.
template <class Fill>
bool Build(IDirect3DTexture9*& texture, int32_t width, int32_t height, D3DFORMAT format,
           Fill fill) {
    if (!QV.device || width < 1 || height < 1) {
        return false;
    }
    HRESULT hr = QV.device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1, 0,
                                          format, D3DPOOL_MANAGED, &texture, nullptr);
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(hr)) {
        // `hr` now stands for both calls, so the failure branch may find a texture that was made
        // but could not be locked, and must release it.
        hr = texture->LockRect(0, &locked, nullptr, 0);
    }
    if (FAILED(hr)) {
        QV.LogDeviceError(__FILE__, __LINE__, hr);
        if (texture) {
            texture->Release();
            texture = nullptr;
        }
        return false;
    }
    for (int32_t y = 0; y < height; ++y) {
        // Rows are located by the pitch, which can be larger than the width times the pixel size.
        fill(static_cast<uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch, y);
    }
    texture->UnlockRect(0);
    return true;
}

} // namespace

bool QVTexture::ConvertTexture(QVSurface* surface, const uint8_t (*palette)[3]) {
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT source{};
    // The lock is tested last, so every early return leaves the surface unlocked.
    if (!surface || !surface->surface || FAILED(surface->surface->GetDesc(&desc)) ||
        FAILED(surface->surface->LockRect(&source, nullptr, D3DLOCK_READONLY))) {
        return false;
    }
    const bool made =
        Build(texture, static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height),
              D3DFMT_A8R8G8B8, [&](uint8_t* row, int32_t y) {
                  const auto* in = static_cast<const uint8_t*>(source.pBits) +
                                   static_cast<ptrdiff_t>(y) * source.Pitch;
                  for (UINT x = 0; x < desc.Width; ++x, row += 4) {
                      // Each source byte is one pixel and indexes the palette directly.
                      const uint8_t* rgb = palette[in[x]];
                      // A 6-bit level is widened by 4, so 63 becomes 252. A8R8G8B8 lies in memory
                      // as blue, green, red, alpha, hence the reversed palette order.
                      row[0] = static_cast<uint8_t>(rgb[2] * 4);
                      row[1] = static_cast<uint8_t>(rgb[1] * 4);
                      row[2] = static_cast<uint8_t>(rgb[0] * 4);
                      row[3] = 255;
                  }
              });
    // Runs whether or not the texture was made, to pair with the lock above.
    surface->surface->UnlockRect();
    return made;
}

bool QVTexture::ConvertTexture32(const uint8_t* pixels, int32_t width, int32_t height) {
    return Build(texture, width, height, D3DFMT_A8R8G8B8, [&](uint8_t* row, int32_t y) {
        // The input rows are packed without padding, four bytes a pixel, unlike the locked rows.
        const uint8_t* in = pixels + static_cast<size_t>(y) * width * 4;
        for (int32_t x = 0; x < width; ++x, row += 4, in += 4) {
            // Red and blue change places between RGBA input and the texture's byte order; alpha is
            // copied.
            row[0] = in[2];
            row[1] = in[1];
            row[2] = in[0];
            row[3] = in[3];
        }
    });
}

bool QVTexture::ConvertTextureFloat(const Imath::half* pixels, int32_t width, int32_t height) {
    return Build(texture, width, height, D3DFMT_A16B16G16R16F, [&](uint8_t* row, int32_t y) {
        // `x` counts channels, not pixels: green of pixel 3 is x = 13, written at byte 26. The
        // channel order already matches the format, so nothing is swapped and the fourth value
        // lands in alpha.
        for (int32_t x = 0; x < width * 4; ++x) {
            const uint16_t bits = pixels[static_cast<size_t>(y) * width * 4 + x].bits();
            // memcpy writes the 16 bits without treating the byte row as another type.
            std::memcpy(row + x * 2, &bits, 2);
        }
    });
}

} // namespace Quorvane
