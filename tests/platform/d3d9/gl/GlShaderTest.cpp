#include "platform/d3dx9/D3DXMath.h"
#include "platform/d3dx9/Effect.h"
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"
#include "tests/platform/d3dx9/CompiledShader.h"

#include <cstring>

namespace {

// World-space quads lit by nothing: position, colour, one coordinate set.
struct WorldVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kWorldFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

const char* kPair = R"(
float4x4 WorldViewProj;
float4 Tint;
sampler2D Base;
struct VsOut { float4 pos : POSITION; float4 colour : COLOR0; float2 uv : TEXCOORD0; };
VsOut vsMain(float3 pos : POSITION, float4 colour : COLOR0, float2 uv : TEXCOORD0) {
    VsOut o;
    o.pos = mul(float4(pos, 1.0), WorldViewProj);
    o.colour = colour;
    o.uv = uv;
    return o;
}
float4 psMain(float4 colour : COLOR0, float2 uv : TEXCOORD0) : COLOR {
    return tex2D(Base, uv) * colour * Tint;
}
)";

// A 2x2 texture: red, green / blue, white.
IDirect3DTexture9* Checker(IDirect3DDevice9* device) {
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    const uint32_t rows[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
    for (int y = 0; y < 2; ++y) {
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, rows[y], 8);
    }
    texture->UnlockRect(0);
    return texture;
}

class GlShaderTest : public GlDeviceTest {
protected:
    void TearDown() override {
        if (device) {
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
            device->SetTexture(0, nullptr);
        }
        if (texture) {
            texture->Release();
        }
        GlDeviceTest::TearDown();
    }

    void UseChecker() {
        texture = Checker(device);
        device->SetTexture(0, texture);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    }

    // The clip-space square (-1,-1)..(1,1) at depth 0.5, texture 0..1 from
    // its top left.
    HRESULT WorldQuad(D3DCOLOR colour) {
        const WorldVertex v[4] = {{-1, 1, 0.5f, colour, 0, 0},
                                  {1, 1, 0.5f, colour, 1, 0},
                                  {-1, -1, 0.5f, colour, 0, 1},
                                  {1, -1, 0.5f, colour, 1, 1}};
        device->SetFVF(kWorldFvf);
        return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(WorldVertex));
    }

    IDirect3DTexture9* texture = nullptr;
};

TEST_F(GlShaderTest, HlslPairDrawsWithItsConstantsAndTexture) {
    CompiledShader vs(kPair, "vsMain", "vs_2_0");
    CompiledShader ps(kPair, "psMain", "ps_2_0");
    ASSERT_EQ(vs.result, D3D_OK) << vs.errors;
    ASSERT_EQ(ps.result, D3D_OK) << ps.errors;
    IDirect3DVertexShader9* vertex = nullptr;
    IDirect3DPixelShader9* pixel = nullptr;
    ASSERT_EQ(device->CreateVertexShader(vs.Function(), &vertex), D3D_OK);
    ASSERT_EQ(device->CreatePixelShader(ps.Function(), &pixel), D3D_OK);
    UseChecker();
    // Half size, moved right by a quarter of the screen: a row-vector
    // transform whose translation is its last row.
    D3DXMATRIX transform;
    D3DXMatrixIdentity(&transform);
    transform._11 = transform._22 = 0.5f;
    transform._41 = 0.5f;
    ASSERT_EQ(vs.table->SetMatrix(device, "WorldViewProj", &transform), D3D_OK);
    const D3DXVECTOR4 tint(1.0f, 0.5f, 1.0f, 1.0f);
    ASSERT_EQ(ps.table->SetVector(device, "Tint", &tint), D3D_OK);
    device->SetVertexShader(vertex);
    device->SetPixelShader(pixel);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    ASSERT_EQ(WorldQuad(0xFFFFFFFF), D3D_OK);
    device->EndScene();
    // The quad spans columns 32..63 and rows 16..47, the texture's top left
    // at its top left.
    const std::vector<uint32_t> pixels = Pixels();
    const auto at = [&](UINT x, UINT y) { return pixels[y * kSize + x]; };
    EXPECT_EQ(at(31, 20), 0u);
    EXPECT_EQ(at(36, 15), 0u);
    EXPECT_TRUE(Near(at(32, 16), 0xFF0000)) << std::hex << at(32, 16);
    EXPECT_TRUE(Near(at(60, 20), 0x008000)) << std::hex << at(60, 20);
    EXPECT_TRUE(Near(at(36, 47), 0x0000FF)) << std::hex << at(36, 47);
    EXPECT_TRUE(Near(at(63, 44), 0xFF80FF)) << std::hex << at(63, 44);
    EXPECT_EQ(at(36, 48), 0u);
    vertex->Release();
    pixel->Release();
}

} // namespace
