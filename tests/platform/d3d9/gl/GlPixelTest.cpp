/*
 * Draws small screen-space quads and triangles through the fixed-function pipeline on the OpenGL
 * device and compares single pixels with colours worked out by hand. Most cases set render,
 * sampler or texture stage states, clear, draw between BeginScene and EndScene, and read pixels
 * back after the scene has ended. States stay set on the device until changed, so the order of
 * state calls and draws within a test decides what each draw shows. One case reads the drawer's
 * count of program switches instead of pixels.
 */
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"

namespace {

// A 2x2 A8R8G8B8 texture: red, green / blue, transparent white.
IDirect3DTexture9* Checker(IDirect3DDevice9* device) {
    return Texels(device, 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF});
}

} // namespace

// Each texel covers a 4 x 4 block of the 8 x 8 quad, so the four pixels read fall in four
// different texels. Modulating by 0x80 turns a full channel into 0x80. The transparent texel still
// gives grey, because its alpha plays no part without blending or an alpha test.
TEST_F(GlDeviceTest, TexturedQuadIsModulatedByTheVertexColour) {
    IDirect3DTexture9* texture = Checker(device);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    ASSERT_EQ(Quad(0, 0, 8, 8, 0xFF808080), D3D_OK);
    device->EndScene();
    EXPECT_TRUE(Near(Pixel(1, 1), 0x800000)) << std::hex << Pixel(1, 1);
    EXPECT_TRUE(Near(Pixel(6, 1), 0x008000)) << std::hex << Pixel(6, 1);
    EXPECT_TRUE(Near(Pixel(1, 6), 0x000080)) << std::hex << Pixel(1, 6);
    EXPECT_TRUE(Near(Pixel(6, 6), 0x808080)) << std::hex << Pixel(6, 6);

    // A changed texture is seen by the next draw.
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    // Only the top-left texel changes, and the texture stays bound throughout, so the next draw
    // has to pick up the new contents without another SetTexture.
    static_cast<uint32_t*>(locked.pBits)[0] = 0xFFFFFFFF;
    texture->UnlockRect(0);
    device->BeginScene();
    Quad(0, 0, 8, 8, 0xFFFFFFFF);
    device->EndScene();
    EXPECT_EQ(Pixel(1, 1), 0xFFFFFFu);
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDeviceTest, TextureStageOperations) {
    struct Case {
        DWORD op, arg1, arg2;
        D3DCOLOR factor;
        uint32_t expected; // over the red texel, vertex colour 0x404040
    };
    // Results are clamped per channel: ADD gives 0xFF + 0x40 = 0xFF in red, and SUBTRACT gives
    // 0x80 - 0x40 = 0x40, 0xFF - 0x40 = 0xBF and 0x20 - 0x40 = 0. MODULATE2X doubles 0x40 to 0x80
    // where the texel is full. The complement turns red into cyan before it is multiplied by the
    // white factor.
    const Case cases[] = {
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, 0xFF0000},
        {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, 0x404040},
        {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, 0xFF4040},
        {D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, 0x800000},
        {D3DTOP_SUBTRACT, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0xFF80FF20, 0x40BF00},
        {D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_TFACTOR, 0xFFFFFFFF, 0x00FFFF},
    };
    IDirect3DTexture9* texture = Checker(device);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    for (const Case& c : cases) {
        device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, c.factor);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        ASSERT_EQ(Quad(0, 0, 8, 8, 0xFF404040), D3D_OK);
        device->EndScene();
        EXPECT_TRUE(Near(Pixel(1, 1), c.expected)) << c.op << ": " << std::hex << Pixel(1, 1);
    }
    device->SetTexture(0, nullptr);
    texture->Release();
}

// The first quad has alpha 0x80, about 0.502, so red becomes 0x80 and the blue target keeps 255 *
// 0.498 = 0x7F. The second switches to ONE and ONE within the same scene, so green is simply added
// to the blue.
TEST_F(GlDeviceTest, AlphaBlendingMixesWithTheTarget) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->BeginScene();
    Quad(0, 0, 4, 4, 0x80FF0000);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    Quad(4, 0, 8, 4, 0xFF00FF00);
    device->EndScene();
    EXPECT_TRUE(Near(Pixel(1, 1), 0x80007F)) << std::hex << Pixel(1, 1);
    EXPECT_EQ(Pixel(5, 1), 0x00FFFFu);
}

// Red has alpha 0xFF and passes the reference of 0x80. The bottom-right texel has alpha 0 and
// fails, so the clear colour stays there.
TEST_F(GlDeviceTest, AlphaTestDiscardsFailingPixels) {
    IDirect3DTexture9* texture = Checker(device);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
    device->BeginScene();
    Quad(0, 0, 8, 8, 0xFFFFFFFF);
    device->EndScene();
    EXPECT_EQ(Pixel(1, 1), 0xFF0000u);
    EXPECT_EQ(Pixel(6, 6), 0x123456u); // the transparent texel
    device->SetTexture(0, nullptr);
    texture->Release();
}

// Green lies behind red and is rejected over the whole quad. Blue has the same depth as green, but
// D3DCMP_ALWAYS lets it through in the lower right corner.
TEST_F(GlDeviceTest, DepthTestKeepsTheNearerQuad) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    Quad(0, 0, 8, 8, 0xFFFF0000, 0.25f);
    Quad(0, 0, 8, 8, 0xFF00FF00, 0.75f);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    Quad(4, 4, 8, 8, 0xFF0000FF, 0.75f);
    device->EndScene();
    EXPECT_EQ(Pixel(1, 1), 0xFF0000u);
    EXPECT_EQ(Pixel(5, 5), 0x0000FFu);
}

TEST_F(GlDeviceTest, CullingFollowsDirect3DWinding) {
    // Clockwise on screen: Direct3D's front face.
    const ScreenVertex clockwise[3] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                                       {8, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                                       {0, 8, 0, 1, 0xFFFFFFFF, 0, 0}};
    device->SetFVF(kScreenFvf);
    // The clear in each round keeps the triangle drawn in the first from being taken for one drawn
    // in the second.
    for (const auto& [mode, drawn] : {std::pair{D3DCULL_CCW, true}, std::pair{D3DCULL_CW, false}}) {
        device->SetRenderState(D3DRS_CULLMODE, mode);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(ScreenVertex));
        device->EndScene();
        EXPECT_EQ(Pixel(1, 1), drawn ? 0xFFFFFFu : 0u) << mode;
    }
}

// The right and bottom edges of the rectangle are exclusive: from 2 to 4 only pixels 2 and 3 are
// drawn, and pixel 4 stays clear.
TEST_F(GlDeviceTest, ScissorLimitsDrawing) {
    const RECT scissor{2, 2, 4, 4};
    device->SetScissorRect(&scissor);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    Quad(0, 0, 8, 8, 0xFFFFFFFF);
    device->EndScene();
    EXPECT_EQ(Pixel(1, 1), 0u);
    EXPECT_EQ(Pixel(2, 2), 0xFFFFFFu);
    EXPECT_EQ(Pixel(3, 3), 0xFFFFFFu);
    EXPECT_EQ(Pixel(4, 4), 0u);
}

TEST_F(GlDeviceTest, StateChangesThatKeepTheProgramDoNotSwitchIt) {
    device->BeginScene();
    Quad(0, 0, 4, 4, 0xFFFFFFFF);
    // Read after a first draw, so that the switch to this program is already counted.
    const uint64_t switches = gl->Drawer().ProgramSwitches();
    // Eight rounds change the texture factor and turn blending on and off, neither of which may
    // select another program. Enabling the alpha test afterwards must cost exactly one switch.
    for (DWORD factor = 0; factor < 8; ++factor) {
        device->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, factor & 1);
        Quad(0, 0, 4, 4, 0xFFFFFFFF);
    }
    EXPECT_EQ(gl->Drawer().ProgramSwitches(), switches);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    Quad(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(gl->Drawer().ProgramSwitches(), switches + 1);
    device->EndScene();
}

// The first quad writes 1 into the stencil over the left half with colour writes off, so it leaves
// no visible trace. The second covers both halves but passes only where the stencil equals 1; on
// the right it is still 0 from the clear.
TEST_F(GlDeviceTest, StencilTestMasksWhereAnEarlierDrawMarked) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILREF, 1);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    device->BeginScene();
    Quad(0, 0, 4, 8, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    Quad(0, 0, 8, 8, 0xFF00FF00);
    device->EndScene();
    EXPECT_EQ(Pixel(1, 1), 0x00FF00u);
    EXPECT_EQ(Pixel(5, 1), 0u);
}

TEST_F(GlDeviceTest, TextureTransformAndCoordinateIndexChooseTheTexels) {
    // The member order must match the vertex format set below: position with rhw, diffuse colour,
    // then two coordinate pairs.
    struct TwoSetVertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
        float u0, v0, u1, v1;
    };
    // The second set is the same at all four corners, so it picks the centre of the bottom-left
    // texel for the whole quad.
    const TwoSetVertex v[4] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0.25f, 0.75f},
                               {8, 0, 0, 1, 0xFFFFFFFF, 1, 0, 0.25f, 0.75f},
                               {0, 8, 0, 1, 0xFFFFFFFF, 0, 1, 0.25f, 0.75f},
                               {8, 8, 0, 1, 0xFFFFFFFF, 1, 1, 0.25f, 0.75f}};
    IDirect3DTexture9* texture = Checker(device);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2);
    const auto draw = [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TwoSetVertex));
        device->EndScene();
    };
    // An identity matrix but for u. At pixel 6 a u of about 0.8 becomes about 0.4 and falls in the
    // left column, where the unscaled value would give green.
    D3DMATRIX halfU{};
    halfU._11 = 0.5f;
    halfU._22 = halfU._33 = halfU._44 = 1.0f;
    device->SetTransform(D3DTS_TEXTURE0, &halfU);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    draw();
    EXPECT_EQ(Pixel(6, 1), 0xFF0000u); // u halved: the left column everywhere
    // The matrix stays set; disabling the flag is enough to stop it from acting on the second set.
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
    draw();
    EXPECT_EQ(Pixel(6, 1), 0x0000FFu); // the second set: the bottom-left texel
    device->SetTexture(0, nullptr);
    texture->Release();
}
