// An OpenGL device of 64x64 pixels (VUX_DEVICE=gl, SDL's offscreen driver in
// tests) with helpers to draw pre-transformed quads and read pixels back.
#pragma once

#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/gl/GlDevice.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "platform/d3dx9/Shader.h"
#include "tests/support/GlLeaks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A one-level managed A8R8G8B8 texture of the texels, rows top first.
inline IDirect3DTexture9* Texels(IDirect3DDevice9* device, UINT width, UINT height,
                                 std::initializer_list<D3DCOLOR> texels) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                    nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    auto at = texels.begin();
    for (UINT y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<uint8_t*>(locked.pBits) +
                                                y * static_cast<UINT>(locked.Pitch));
        for (UINT x = 0; x < width; ++x) {
            row[x] = *at++;
        }
    }
    texture->UnlockRect(0);
    return texture;
}

// The names of the calls a memory device (or the OpenGL device built on
// one) recorded, in order.
inline std::vector<std::string> CallNames(plat::memd3d::MemoryDevice& device) {
    std::vector<std::string> names;
    for (const auto& call : device.Log().Calls()) {
        names.push_back(call.name);
    }
    return names;
}

class GlDeviceTest : public ::testing::Test {
protected:
    static constexpr UINT kSize = 64;

    void SetUp() override {
        VUX_GL_LEAKS_PAUSE();
        setenv("VUX_DEVICE", "gl", 1);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_EQ(Create(d3d, &device), D3D_OK);
        gl = dynamic_cast<plat::gld3d::GlDevice*>(device);
        ASSERT_NE(gl, nullptr);
    }
    void TearDown() override {
        if (device) {
            device->Release();
        }
        if (d3d) {
            d3d->Release();
        }
        if (memoryD3d) {
            memoryD3d->Release();
        }
        unsetenv("VUX_DEVICE");
        VUX_GL_LEAKS_RESUME();
    }

    // A device of kSize x kSize from `from`, unlit and culling nothing.
    static HRESULT Create(IDirect3D9* from, IDirect3DDevice9** made) {
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = params.BackBufferHeight = kSize;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = TRUE;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        const HRESULT result = from->CreateDevice(
            0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, made);
        if (SUCCEEDED(result)) {
            (*made)->SetRenderState(D3DRS_LIGHTING, FALSE);
            (*made)->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        }
        return result;
    }

    // A memory device made as the OpenGL one was, its call log empty; the
    // caller releases it.
    IDirect3DDevice9* MemoryTwin() {
        unsetenv("VUX_DEVICE");
        if (!memoryD3d) {
            memoryD3d = Direct3DCreate9(D3D_SDK_VERSION);
        }
        IDirect3DDevice9* twin = nullptr;
        EXPECT_EQ(Create(memoryD3d, &twin), D3D_OK);
        setenv("VUX_DEVICE", "gl", 1);
        if (twin) {
            plat::memd3d::AsMemoryDevice(twin)->Log().Clear();
        }
        return twin;
    }

    // Runs `draws` with `device` standing for a memory twin, then on the
    // OpenGL device, each with its call log on, and expects both to record
    // the same calls. `draws(onGl)` reads pixels only when `onGl`; pixels
    // read record nothing. `drop` is released (and cleared) after the twin's
    // run, for a texture member the draws set.
    template <class Draws> void OnBothDevices(Draws draws, IDirect3DTexture9** drop = nullptr) {
        IDirect3DDevice9* twin = MemoryTwin();
        ASSERT_NE(twin, nullptr);
        std::swap(device, twin);
        draws(false);
        const std::vector<std::string> expected = CallNames(*plat::memd3d::AsMemoryDevice(device));
        std::swap(device, twin);
        if (drop && *drop) {
            (*drop)->Release();
            *drop = nullptr;
        }
        twin->Release();
        gl->Log().Clear();
        gl->Log().SetRecording(true);
        draws(true);
        gl->Log().SetRecording(false);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(CallNames(*gl), expected);
        gl->Log().Clear();
    }

    // The pixels of a render target of kSize x kSize (the back buffer when
    // null) as 0xRRGGBB, rows top first.
    std::vector<uint32_t> Pixels(IDirect3DSurface9* target = nullptr) {
        const bool recording = gl->Log().Recording();
        gl->Log().SetRecording(false);
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* copy = nullptr;
        if (!target) {
            device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
            target = back;
        }
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        device->CreateOffscreenPlainSurface(kSize, kSize, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                            nullptr);
        EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        std::vector<uint32_t> out(kSize * kSize);
        for (UINT y = 0; y < kSize; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < kSize; ++x) {
                out[y * kSize + x] = row[x] & 0xFFFFFF;
            }
        }
        copy->UnlockRect();
        copy->Release();
        if (back) {
            back->Release();
        }
        gl->Log().SetRecording(recording);
        return out;
    }
    uint32_t Pixel(UINT x, UINT y) { return Pixels()[y * kSize + x]; }

    // A one-level A8R8G8B8 render-target texture of size x size pixels and
    // its surface.
    HRESULT RenderTargetTexture(UINT size, IDirect3DTexture9** texture,
                                IDirect3DSurface9** surface) {
        const HRESULT result =
            device->CreateTexture(size, size, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                  D3DPOOL_DEFAULT, texture, nullptr);
        if (SUCCEEDED(result)) {
            (*texture)->GetSurfaceLevel(0, surface);
        }
        return result;
    }

    // A quad over [x1,x2) x [y1,y2) with one colour and texture 0..1.
    HRESULT Quad(float x1, float y1, float x2, float y2, D3DCOLOR colour, float z = 0.5f) {
        const ScreenVertex v[4] = {{x1, y1, z, 1, colour, 0, 0},
                                   {x2, y1, z, 1, colour, 1, 0},
                                   {x1, y2, z, 1, colour, 0, 1},
                                   {x2, y2, z, 1, colour, 1, 1}};
        device->SetFVF(kScreenFvf);
        return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
    }

    // A one-level A8R8G8B8 texture of the texels (rows top first), sampled by
    // stage 0 with point filtering.
    IDirect3DTexture9* BindTexels(UINT width, UINT height, std::initializer_list<D3DCOLOR> texels) {
        IDirect3DTexture9* texture = Texels(device, width, height, texels);
        device->SetTexture(0, texture);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        return texture;
    }

    // A pixel shader that shows texture 0 at coordinate set 0; the caller
    // releases it.
    IDirect3DPixelShader9* TexturePixelShader() {
        static const char kText[] = "ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n";
        ID3DXBuffer* code = nullptr;
        EXPECT_EQ(D3DXAssembleShader(kText, sizeof kText - 1, nullptr, nullptr, 0, &code, nullptr),
                  D3D_OK);
        IDirect3DPixelShader9* shader = nullptr;
        if (code) {
            device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
            code->Release();
        }
        return shader;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3D9* memoryD3d = nullptr; // for memory twins
    IDirect3DDevice9* device = nullptr;
    plat::gld3d::GlDevice* gl = nullptr;
};

inline DWORD FloatBits(float value) {
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Channels within one step of each other.
inline bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -1 || d > 1) {
            return false;
        }
    }
    return true;
}
