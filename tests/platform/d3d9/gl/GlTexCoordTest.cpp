// Texture coordinates: wrapping the short way round, generated coordinates
// with the texture transform, projected coordinates, and range-based fog.
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"

namespace {

struct NormalVertex {
    float x, y, z;
    float nx, ny, nz;
};

struct ProjectiveVertex {
    float x, y, z;
    float s, t, q;
};

// A quad over the viewport at depth 0.5 whose corner normals lean outwards.
HRESULT LeaningQuad(IDirect3DDevice9* device) {
    const float n = 0.6f;
    const float nz = -0.52915f; // the rest of a unit normal
    const NormalVertex v[4] = {{-1, 1, 0.5f, -n, n, nz},
                               {1, 1, 0.5f, n, n, nz},
                               {-1, -1, 0.5f, -n, -n, nz},
                               {1, -1, 0.5f, n, -n, nz}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(NormalVertex));
}

// Red, green, blue and white quarters: u below a half is left, v below a
// half is top.
constexpr std::initializer_list<D3DCOLOR> kQuarters = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                                       0xFFFFFFFF};

} // namespace

// Under fixed function and with a pixel shader bound alike.
TEST_F(GlDeviceTest, WrappedCoordinatesTakeTheShortWayRound) {
    IDirect3DTexture9* texture = BindTexels(2, 1, {0xFFFF0000, 0xFF00FF00}); // red, green
    IDirect3DPixelShader9* shader = TexturePixelShader();
    // u runs from 0.9 at the left to 0.2 at the right: straight through 0.5,
    // or wrapped through 1.0.
    const ScreenVertex quad[4] = {{0, 0, 0.5f, 1, ~0u, 0.9f, 0},
                                  {64, 0, 0.5f, 1, ~0u, 0.2f, 0},
                                  {0, 32, 0.5f, 1, ~0u, 0.9f, 0},
                                  {64, 32, 0.5f, 1, ~0u, 0.2f, 0}};
    const ScreenVertex line[2] = {{0, 40, 0.5f, 1, ~0u, 0.9f, 0}, {64, 40, 0.5f, 1, ~0u, 0.2f, 0}};
    device->SetFVF(kScreenFvf);
    struct Case {
        DWORD wrap;
        uint32_t atTenth, atNineTwentieths; // the colour 10% and 45% across
    };
    const Case cases[] = {{0, 0x00FF00, 0x00FF00}, {D3DWRAP_U, 0x00FF00, 0xFF0000}};
    for (const auto& [c, pixel] : {std::pair{cases[0], shader},
                                   {cases[1], shader},
                                   {cases[0], nullptr},
                                   {cases[1], nullptr}}) {
        SCOPED_TRACE(pixel ? "shader" : "fixed function");
        device->SetPixelShader(pixel);
        device->SetRenderState(D3DRS_WRAP0, c.wrap);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)),
                  D3D_OK);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(ScreenVertex)), D3D_OK);
        device->EndScene();
        for (const UINT y : {16u, 40u}) {
            EXPECT_EQ(Pixel(6, y), c.atTenth) << c.wrap << " row " << y;
            EXPECT_EQ(Pixel(29, y), c.atNineTwentieths) << c.wrap << " row " << y;
            EXPECT_EQ(Pixel(60, y), 0xFF0000u) << c.wrap << " row " << y;
        }
    }
    device->SetTexture(0, nullptr);
    texture->Release();
    shader->Release();
}

TEST_F(GlDeviceTest, GeneratedCoordinatesGoThroughTheTextureTransform) {
    IDirect3DTexture9* texture = BindTexels(2, 2, kQuarters);
    // View-space x and y in -1..1 to u and v in 0..1, v downwards.
    D3DMATRIX toTexture{};
    toTexture._11 = 0.5f;
    toTexture._22 = -0.5f;
    toTexture._33 = toTexture._44 = 1.0f;
    toTexture._41 = toTexture._42 = 0.5f;
    device->SetTransform(D3DTS_TEXTURE0, &toTexture);
    device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
    struct Case {
        DWORD generation;
        DWORD transform;
    };
    const Case cases[] = {
        {D3DTSS_TCI_CAMERASPACEPOSITION, D3DTTFF_COUNT2},
        {D3DTSS_TCI_CAMERASPACENORMAL, D3DTTFF_COUNT2},
        {D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTTFF_COUNT2},
        {D3DTSS_TCI_SPHEREMAP, D3DTTFF_DISABLE}, // lands on the quarters by itself
    };
    for (const Case& c : cases) {
        device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, c.generation);
        device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.transform);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        ASSERT_EQ(LeaningQuad(device), D3D_OK) << c.generation;
        device->EndScene();
        EXPECT_EQ(Pixel(8, 8), 0xFF0000u) << c.generation;
        EXPECT_EQ(Pixel(56, 8), 0x00FF00u) << c.generation;
        EXPECT_EQ(Pixel(8, 56), 0x0000FFu) << c.generation;
        EXPECT_EQ(Pixel(56, 56), 0xFFFFFFu) << c.generation;
    }
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDeviceTest, ProjectedCoordinatesAreDividedForEveryPixel) {
    IDirect3DTexture9* texture = BindTexels(4, 1, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, ~0u});
    // (s, q) is (0, 1) at the left and (3, 3) at the right: u = s / q is
    // 0.79 at 9/16 of the way and 0.58 at 5/16, where dividing at the vertices
    // would give 0.56 and 0.31.
    const ProjectiveVertex v[4] = {{-1, 1, 0.5f, 0, 0, 1},
                                   {1, 1, 0.5f, 3, 0, 3},
                                   {-1, -1, 0.5f, 0, 0, 1},
                                   {1, -1, 0.5f, 3, 0, 3}};
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS,
                                 D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0));
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ProjectiveVertex)), D3D_OK);
    device->EndScene();
    EXPECT_EQ(Pixel(36, 32), 0xFFFFFFu);
    EXPECT_EQ(Pixel(20, 32), 0x0000FFu);
    EXPECT_EQ(Pixel(4, 32), 0xFF0000u);
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDeviceTest, RangeFogUsesTheDistanceToTheEye) {
    // Corners at (+-1, +-1, 0.5) lie 1.5 from the eye; their depth is 0.5.
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGSTART, FloatBits(0.0f));
    device->SetRenderState(D3DRS_FOGEND, FloatBits(2.0f));
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFF0000);
    struct Case {
        BOOL range;
        uint32_t expected; // red under blue fog
    };
    const Case cases[] = {{FALSE, 0xBF0040}, {TRUE, 0x4000BF}};
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_RANGEFOGENABLE, c.range);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        ASSERT_EQ(LeaningQuad(device), D3D_OK);
        device->EndScene();
        EXPECT_TRUE(Near(Pixel(32, 32), c.expected))
            << c.range << ": " << std::hex << Pixel(32, 32);
    }
}

TEST_F(GlDeviceTest, WrappedCoordinatesKeepTheClipPlanes) {
    IDirect3DTexture9* texture = BindTexels(2, 1, {0xFFFF0000, 0xFF00FF00}); // red, green
    struct TexturedVertex {
        float x, y, z;
        float u, v;
    };
    const TexturedVertex v[4] = {{-1, 1, 0.5f, 0.9f, 0},
                                 {1, 1, 0.5f, 0.2f, 0},
                                 {-1, -1, 0.5f, 0.9f, 0},
                                 {1, -1, 0.5f, 0.2f, 0}};
    const float keepLeft[4] = {-1, 0, 0, 0}; // keeps x <= 0
    device->SetClipPlane(0, keepLeft);
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    device->SetRenderState(D3DRS_WRAP0, D3DWRAP_U);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexturedVertex)), D3D_OK);
    device->EndScene();
    EXPECT_EQ(Pixel(6, 32), 0x00FF00u);
    EXPECT_EQ(Pixel(29, 32), 0xFF0000u); // wrapped past 1.0
    EXPECT_EQ(Pixel(40, 32), 0u);        // clipped
    device->SetTexture(0, nullptr);
    texture->Release();
}
