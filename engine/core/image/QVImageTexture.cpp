// DDS pictures as Direct3D textures: stored level by level when the device
// takes every DXT format, otherwise handed to D3DX, which reads them back
// through the engine's decoder.
#include "engine/core/QVEngine.h"
#include "engine/core/image/QVImage.h"
#include "engine/core/image/QVImageDDS.h"
#include "engine/core/image/QVImageFiles.h"
#include "platform/d3dx9/TextureCreate.h"

#include <algorithm>
#include <cstring>

namespace Quorvane {

namespace {

// Opaque black: D3DX turns pixels of exactly this colour into transparent black while loading.
constexpr DWORD kColourKey = 0xFF000000u;

void LogDDSError(HRESULT result) {
    QV.LogMessage(QV_LOG_ERROR, "DirectX Error in Loading DDS: %s\n", QV.GetErrorString(result));
}

// Copies row by row because the locked pitch may be wider than the stored row; one single copy
// would then shift each row after the first.
void CopyLevel(const uint8_t* data, const image::DdsLevel& level, const D3DLOCKED_RECT& locked) {
    for (uint32_t row = 0; row < level.rows; ++row) {
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(row) * locked.Pitch,
                    data + level.offset + row * level.rowBytes, level.rowBytes);
    }
}

// Entry i of the layout is mip level i. A failed lock ends the filling with earlier levels already
// written, so the caller has to discard the texture.
bool Fill(IDirect3DTexture9* texture, const uint8_t* data, const image::DdsLayout& layout) {
    for (uint32_t i = 0; i < layout.levels.size(); ++i) {
        D3DLOCKED_RECT locked{};
        const HRESULT hr = texture->LockRect(i, &locked, nullptr, 0);
        if (FAILED(hr)) {
            LogDDSError(hr);
            return false;
        }
        CopyLevel(data, layout.levels[i], locked);
        texture->UnlockRect(i);
    }
    return true;
}

bool Fill(IDirect3DCubeTexture9* texture, const uint8_t* data, const image::DdsLayout& layout) {
    for (uint32_t i = 0; i < layout.levels.size(); ++i) {
        // The layout lists all mips of one face before the next face. With 10 mips, entry 23 is
        // face 2, level 3.
        const auto face = static_cast<D3DCUBEMAP_FACES>(i / layout.mipCount);
        const UINT level = i % layout.mipCount;
        D3DLOCKED_RECT locked{};
        const HRESULT hr = texture->LockRect(face, level, &locked, nullptr, 0);
        if (FAILED(hr)) {
            LogDDSError(hr);
            return false;
        }
        CopyLevel(data, layout.levels[i], locked);
        texture->UnlockRect(face, level);
    }
    return true;
}

// Picks the Fill overload from the texture type and owns the cleanup: a partly filled texture is
// released here, so callers get a complete texture or null.
template <class Texture>
IDirect3DBaseTexture9* Filled(Texture* texture, const uint8_t* data,
                              const image::DdsLayout& layout) {
    if (!Fill(texture, data, layout)) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

IDirect3DBaseTexture9* StoreLevels(const uint8_t* data, const image::DdsLayout& layout) {
    // The layout's format is passed on unconverted, so it must already be a D3DFORMAT value.
    const auto format = static_cast<D3DFORMAT>(layout.format);
    HRESULT hr = D3D_OK;
    if (layout.cube) {
        IDirect3DCubeTexture9* cube = nullptr;
        hr = QV.device->CreateCubeTexture(layout.width, layout.mipCount, 0, format, D3DPOOL_MANAGED,
                                          &cube, nullptr);
        if (SUCCEEDED(hr)) {
            return Filled(cube, data, layout);
        }
    } else {
        IDirect3DTexture9* plain = nullptr;
        hr = D3DXCreateTexture(QV.device, layout.width, layout.height, layout.mipCount, 0, format,
                               D3DPOOL_MANAGED, &plain);
        if (SUCCEEDED(hr)) {
            return Filled(plain, data, layout);
        }
    }
    // Reached only when creation failed; a failed lock has logged its own error inside Fill.
    LogDDSError(hr);
    return nullptr;
}

// The reported size comes from the image info and so is that of the picture in the file, not of
// the texture, which D3DX_DEFAULT may round up to powers of two. Both outputs stay untouched on
// failure.
IDirect3DBaseTexture9* ThroughD3DX(const QVFile& file, int32_t* width, int32_t* height) {
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
        QV.device, file.GetBuffer(), static_cast<UINT>(file.GetSize()), D3DX_DEFAULT, D3DX_DEFAULT,
        D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR,
        kColourKey, &info, nullptr, &texture);
    if (FAILED(hr)) {
        LogDDSError(hr);
        return nullptr;
    }
    *width = static_cast<int32_t>(info.Width);
    *height = static_cast<int32_t>(info.Height);
    return texture;
}

// A single zero among the five flags sends every DDS file through D3DX, whatever format that file
// uses.
bool AllDXT() {
    const int32_t* dxt = QV.capabilities.dxt;
    return std::all_of(dxt, dxt + 5, [](int32_t on) { return on != 0; });
}

} // namespace

IDirect3DBaseTexture9* QVImage::LoadDDSTexture(const char* name, int32_t* width, int32_t* height) {
    QVFile file;
    // Without a device the file is not even opened.
    if (!QV.device || !image::OpenPicture(name, file)) {
        return nullptr;
    }
    IDirect3DBaseTexture9* texture = nullptr;
    if (!AllDXT()) {
        texture = ThroughD3DX(file, width, height);
    } else if (const auto layout =
                   image::ParseDDS(file.GetBuffer(), static_cast<size_t>(file.GetSize()))) {
        // If parsing or storing fails, texture stays null and the caller's width and height keep
        // their old values.
        texture = StoreLevels(file.GetBuffer(), *layout);
        if (texture) {
            *width = layout->width;
            *height = layout->height;
        }
    }
    // Closed only here because both routes read pixels directly from the file's buffer.
    file.fclose();
    return texture;
}

} // namespace Quorvane
