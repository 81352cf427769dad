// The hub started on a memory device whose texture formats and capabilities
// a test scripts, with helpers that read texture levels back.
#pragma once

#include "engine/render/Rendering/QV_Texture.h"
#include "tests/engine/core/hub/HubFixture.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

class TextureTest : public HubTest {
protected:
    using Bytes = std::vector<uint8_t>;

    void TearDown() override {
        QV.mipLevels = -1;
        QV.textureFormat = 0;
        HubTest::TearDown();
    }

    // The device takes exactly these texture formats (and the usual targets).
    static void ScriptTextureFormats(std::initializer_list<D3DFORMAT> formats) {
        auto& script = Script().formats;
        std::erase_if(script, [](const plat::memd3d::FormatSupport& f) {
            return f.type == D3DRTYPE_TEXTURE && !(f.usage & D3DUSAGE_DEPTHSTENCIL);
        });
        for (const D3DFORMAT format : formats) {
            script.push_back({format, D3DRTYPE_TEXTURE, D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC});
        }
    }

    static void ScriptTextureCaps(DWORD textureCaps, UINT maxSide) {
        Script().caps.TextureCaps = textureCaps;
        Script().caps.MaxTextureWidth = Script().caps.MaxTextureHeight = maxSide;
    }

    // A texture resource holding the texture-format setting.
    static Quorvane::QVTexture* NewTexture(int32_t setting) {
        auto* texture = static_cast<Quorvane::QVTexture*>(
            QV.CreateResource("probe", Quorvane::QV_RESOURCE_TEXTURE));
        texture->format = setting;
        return texture;
    }

    static D3DFORMAT FormatOf(Quorvane::QVTexture* texture) {
        D3DSURFACE_DESC desc{};
        texture->texture->GetLevelDesc(0, &desc);
        return desc.Format;
    }

    // A level's bytes, rows packed to `rowBytes`.
    static Bytes Level(IDirect3DTexture9* texture, UINT level, size_t rowBytes) {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        Bytes out;
        for (UINT y = 0; y < desc.Height; ++y) {
            const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
            out.insert(out.end(), row, row + rowBytes);
        }
        texture->UnlockRect(level);
        return out;
    }

    static std::vector<uint16_t> Words(const Bytes& bytes) {
        std::vector<uint16_t> words(bytes.size() / 2);
        std::memcpy(words.data(), bytes.data(), words.size() * 2);
        return words;
    }

    // An RGBA picture from the engine allocator, as the loaders hand it over.
    static uint8_t* Picture(const Bytes& rgba) {
        auto* pixels = static_cast<uint8_t*>(QV.malloc(static_cast<int32_t>(rgba.size())));
        std::memcpy(pixels, rgba.data(), rgba.size());
        return pixels;
    }

    // A P8 surface of that size holding the indices row by row.
    static Quorvane::QVSurface* Indexed(int32_t width, int32_t height, const Bytes& indices) {
        auto* surface = QV.CreateSurface(width, height, D3DFMT_P8);
        int32_t pitch = 0;
        uint8_t* bits = surface->Lock(&pitch);
        for (int32_t y = 0; y < height; ++y) {
            std::memcpy(bits + y * pitch, indices.data() + y * width, static_cast<size_t>(width));
        }
        surface->Unlock();
        return surface;
    }
};
