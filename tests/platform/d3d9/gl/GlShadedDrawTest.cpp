// Shaded draws with what the fixed-function draws have too: render targets
// 1-3 and depth surfaces, and point lists.
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"
#include "tests/platform/d3dx9/CompiledShader.h"

namespace {

const char* kTargets = R"(
struct Both { float4 first : COLOR0; float4 second : COLOR1; };
Both both() {
    Both o;
    o.first = float4(1, 0, 0, 1);
    o.second = float4(0, 1, 0, 1);
    return o;
}
float4 firstOnly() : COLOR0 { return float4(1, 1, 0, 1); }
)";

const char* kPoints = R"(
struct Plain { float4 pos : POSITION; float4 colour : COLOR0; };
Plain stateSized(float3 pos : POSITION) {
    Plain o;
    o.pos = float4(pos, 1.0);
    o.colour = float4(1, 1, 1, 1);
    return o;
}
struct Sized { float4 pos : POSITION; float4 colour : COLOR0; float size : PSIZE; };
Sized ownSized(float3 pos : POSITION) {
    Sized o;
    o.pos = float4(pos, 1.0);
    o.colour = float4(1, 1, 1, 1);
    o.size = 2.0;
    return o;
}
)";

} // namespace

class GlShadedDrawTest : public GlDeviceTest {
protected:
    void TearDown() override {
        if (device) {
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
            device->SetRenderTarget(1, nullptr);
        }
        GlDeviceTest::TearDown();
    }

    IDirect3DPixelShader9* PixelShader(const char* entry) {
        CompiledShader compiled(kTargets, entry, "ps_2_0");
        EXPECT_EQ(compiled.result, D3D_OK) << compiled.errors;
        IDirect3DPixelShader9* shader = nullptr;
        EXPECT_EQ(device->CreatePixelShader(compiled.Function(), &shader), D3D_OK);
        return shader;
    }

    // Whether the pixels at these distances right of the middle are lit
    // after one point drawn at the middle with the vertex shader of `entry`.
    std::vector<bool> ShadedPoint(const char* entry, std::initializer_list<UINT> offsets) {
        CompiledShader compiled(kPoints, entry, "vs_2_0");
        EXPECT_EQ(compiled.result, D3D_OK) << compiled.errors;
        IDirect3DVertexShader9* shader = nullptr;
        EXPECT_EQ(device->CreateVertexShader(compiled.Function(), &shader), D3D_OK);
        device->SetVertexShader(shader);
        const float point[3] = {0, 0, 0.5f};
        device->SetFVF(D3DFVF_XYZ);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, point, sizeof point), D3D_OK);
        device->EndScene();
        device->SetVertexShader(nullptr);
        shader->Release();
        const std::vector<uint32_t> pixels = Pixels();
        std::vector<bool> lit;
        for (UINT offset : offsets) {
            lit.push_back(pixels[32 * kSize + 32 + offset] != 0);
        }
        return lit;
    }
};

// Render target 1 beside the back buffer, with the depth test on: each
// COLORn a pixel shader writes reaches render target n where the depth test
// passes; targets that a draw does not write keep their pixels.
TEST_F(GlShadedDrawTest, PixelShadersWriteTheRenderTargetsOfTheirOutputs) {
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* second = nullptr;
    ASSERT_EQ(RenderTargetTexture(kSize, &texture, &second), D3D_OK);
    IDirect3DSurface9* depth = nullptr;
    device->GetDepthStencilSurface(&depth);
    ASSERT_EQ(device->SetRenderTarget(1, second), D3D_OK);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    // Setting the depth surface again binds the framebuffer anew; the draw
    // after it still writes only the first target.
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    IDirect3DPixelShader9* both = PixelShader("both");
    IDirect3DPixelShader9* firstOnly = PixelShader("firstOnly");

    device->BeginScene();
    ASSERT_EQ(Quad(0, 0, 32, 64, 0xFFFFFFFF, 0.2f), D3D_OK); // near, left half
    device->SetPixelShader(both);
    ASSERT_EQ(Quad(0, 0, 64, 64, 0xFFFFFFFF, 0.5f), D3D_OK);
    device->EndScene();
    std::vector<uint32_t> back = Pixels();
    std::vector<uint32_t> written = Pixels(second);
    EXPECT_EQ(back[8 * kSize + 8], 0xFFFFFFu);
    EXPECT_EQ(back[8 * kSize + 48], 0xFF0000u);
    EXPECT_EQ(written[8 * kSize + 8], 0x0000FFu);
    EXPECT_EQ(written[8 * kSize + 48], 0x00FF00u);

    device->SetPixelShader(firstOnly);
    device->BeginScene();
    ASSERT_EQ(Quad(0, 0, 64, 64, 0xFFFFFFFF, 0.1f), D3D_OK);
    device->EndScene();
    back = Pixels();
    written = Pixels(second);
    EXPECT_EQ(back[8 * kSize + 8], 0xFFFF00u);
    EXPECT_EQ(back[8 * kSize + 48], 0xFFFF00u);
    EXPECT_EQ(written[8 * kSize + 8], 0x0000FFu);
    EXPECT_EQ(written[8 * kSize + 48], 0x00FF00u);

    both->Release();
    firstOnly->Release();
    depth->Release();
    second->Release();
    texture->Release();
}

// A vertex shader's PSIZE sizes its points; without one the state does.
TEST_F(GlShadedDrawTest, VertexShadersSizePointsByTheirPsizeOrTheState) {
    using Lit = std::vector<bool>;
    device->SetRenderState(D3DRS_POINTSIZE, FloatBits(8.0f));
    EXPECT_EQ(ShadedPoint("stateSized", {0, 2, 6}), (Lit{true, true, false}));
    EXPECT_EQ(ShadedPoint("ownSized", {0, 2}), (Lit{true, false}));
}

// A pixel shader's cube sampler with no texture set samples nothing, not
// the cube an earlier draw left on its unit.
TEST_F(GlShadedDrawTest, ASamplerWithoutATextureFindsNone) {
    CompiledShader compiled(R"(
samplerCUBE Sky;
float4 main(float3 direction : TEXCOORD0) : COLOR { return texCUBE(Sky, direction); }
)",
                            "main", "ps_2_0");
    ASSERT_EQ(compiled.result, D3D_OK) << compiled.errors;
    IDirect3DPixelShader9* shader = nullptr;
    ASSERT_EQ(device->CreatePixelShader(compiled.Function(), &shader), D3D_OK);
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr),
              D3D_OK);
    for (UINT face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0);
        *static_cast<D3DCOLOR*>(locked.pBits) = 0xFFFF0000;
        cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
    }
    struct Vertex {
        float x, y, z, rhw;
        float s, t, r;
    };
    const Vertex v[4] = {{0, 0, 0.5f, 1, 1, 0, 0},
                         {8, 0, 0.5f, 1, 1, 0, 0},
                         {0, 8, 0.5f, 1, 1, 0, 0},
                         {8, 8, 0.5f, 1, 1, 0, 0}};
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0));
    device->SetPixelShader(shader);
    for (IDirect3DCubeTexture9* bound : {cube, static_cast<IDirect3DCubeTexture9*>(nullptr)}) {
        device->SetTexture(0, bound);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
        device->BeginScene();
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), D3D_OK);
        device->EndScene();
        EXPECT_EQ(Pixel(4, 4), bound ? 0xFF0000u : 0u);
    }
    shader->Release();
    cube->Release();
}
