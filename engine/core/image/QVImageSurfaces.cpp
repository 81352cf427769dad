// The palettised readers and writers: P8 surfaces on the engine's device and
// their 256-entry palettes.
#include "engine/core/QVEngine.h"
#include "engine/core/image/QVImage.h"
#include "engine/core/image/QVImageBMP.h"
#include "engine/core/image/QVImageFiles.h"
#include "engine/core/image/QVImagePCX.h"

#include <cstring>

namespace Quorvane {

namespace {

// A scratch P8 surface holding the picture's indices; null when the surface
// cannot be made or locked.
QVSurface* ToSurface(const image::IndexedImage& picture) {
    auto* made = new QVSurface;
    // The device is tested first, so the creation call is not reached without one. On either
    // failure there is no surface yet, and deleting the wrapper is enough.
    if (!QV.device ||
        FAILED(QV.device->CreateOffscreenPlainSurface(picture.width, picture.height, D3DFMT_P8,
                                                      D3DPOOL_SCRATCH, &made->surface, nullptr))) {
        delete made;
        return nullptr;
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(made->surface->LockRect(&locked, nullptr, 0))) {
        // The surface exists by now, so it is released before its wrapper goes.
        made->Release();
        delete made;
        return nullptr;
    }
    // Copied row by row because the pitch may exceed the width: with a width of 101 and a pitch of
    // 104, row 2 starts at byte 208 of the surface but at index 202 of the picture.
    for (int32_t y = 0; y < picture.height; ++y) {
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                    picture.indices.data() + static_cast<size_t>(y) * picture.width,
                    static_cast<size_t>(picture.width));
    }
    made->surface->UnlockRect();
    return made;
}

// The surface's indices, rows from the top; false when it cannot be read.
bool FromSurface(QVSurface* surface, image::IndexedImage& picture) {
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    // The lock comes last in the chain, so a false result leaves nothing to unlock. Requiring P8
    // is what lets the copy below take the width as a row's size in bytes.
    if (!surface || !surface->surface || FAILED(surface->surface->GetDesc(&desc)) ||
        desc.Format != D3DFMT_P8 || FAILED(surface->surface->LockRect(&locked, nullptr, 0))) {
        return false;
    }
    picture.width = static_cast<int32_t>(desc.Width);
    picture.height = static_cast<int32_t>(desc.Height);
    // Rows are packed here without the surface's pitch, as the encoders expect. The picture's own
    // palette is left alone; the writers pass the caller's palette instead.
    picture.indices.resize(static_cast<size_t>(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y) {
        std::memcpy(picture.indices.data() + static_cast<size_t>(y) * desc.Width,
                    static_cast<const uint8_t*>(locked.pBits) +
                        static_cast<size_t>(y) * locked.Pitch,
                    desc.Width);
    }
    surface->surface->UnlockRect();
    return true;
}

// Last step of both loaders. The caller's palette is written only once a surface exists, so a
// failed load leaves it untouched, and a null palette means it is not wanted. The size comes from
// the picture's array, since the parameter is only a pointer.
QVSurface* Deliver(const std::optional<image::IndexedImage>& picture, QVPalette palette) {
    QVSurface* surface = picture ? ToSurface(*picture) : nullptr;
    if (surface && palette) {
        std::memcpy(palette, picture->palette, sizeof picture->palette);
    }
    return surface;
}

} // namespace

// Returns a new surface for the caller to dispose of, or null when opening, decoding or surface
// creation fails.
QVSurface* QVImage::LoadBMP(const char* name, QVPalette palette) {
    QVFile file;
    if (!image::OpenPicture(name, file)) {
        return nullptr;
    }
    const auto picture =
        image::DecodeBMPIndexed(file.GetBuffer(), static_cast<size_t>(file.GetSize()));
    // The decoder reads from the file's own buffer, so the file is closed only after it has
    // finished.
    file.fclose();
    return Deliver(picture, palette);
}

// Gives 0 when the file is missing or empty.
int32_t QVImage::GetBMPBitDepth(const char* name) {
    QVFile file;
    if (!image::OpenPicture(name, file)) {
        return 0;
    }
    const int32_t bits = image::BMPBitDepth(file.GetBuffer(), static_cast<size_t>(file.GetSize()));
    file.fclose();
    return bits;
}

QVSurface* QVImage::LoadPCX(const char* name, QVPalette palette) {
    QVFile file;
    if (!image::OpenPicture(name, file)) {
        return nullptr;
    }
    // The palette is decoded only when the caller wants it, so without that request a PCX lacking
    // one can still load.
    const auto picture =
        image::DecodePCX(file.GetBuffer(), static_cast<size_t>(file.GetSize()), palette != nullptr);
    file.fclose();
    return Deliver(picture, palette);
}

// Returns 0 on success and 1 on failure. The palette is tested before the surface is read, as the
// encoder cannot do without one.
int16_t QVImage::SaveBMP(const char* name, QVSurface* surface, const uint8_t (*palette)[3]) {
    image::IndexedImage picture;
    if (!palette || !FromSurface(surface, picture)) {
        return 1;
    }
    return image::WritePicture(name, image::EncodeBMP8(picture.indices.data(), picture.width,
                                                       picture.height, palette))
               ? 0
               : 1;
}

// Same results as SaveBMP. The palette must have components of 0..63, because EncodePCX multiplies
// them by 4.
int16_t QVImage::SavePCX(const char* name, QVSurface* surface, const uint8_t (*palette)[3]) {
    image::IndexedImage picture;
    if (!palette || !FromSurface(surface, picture)) {
        return 1;
    }
    return image::WritePicture(name, image::EncodePCX(picture.indices.data(), picture.width,
                                                      picture.height, palette))
               ? 0
               : 1;
}

} // namespace Quorvane
