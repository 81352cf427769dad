/*
 * Draws small quads through compiled HLSL, assembled shaders and D3DX effects on a Direct3D 9
 * device and compares pixels read back with colours worked out by hand. A test creates its
 * shaders, binds textures and writes constants, draws, then checks pixels on both sides of an edge
 * or at the middle of a flat area. The device and one owned texture live in the fixture, whose
 * teardown unbinds before it releases. Tests built on OnBothDevices repeat the same calls in a
 * callback but compare pixels only when onGl is true. Constants and textures must be in place
 * before the draw or, for effects, before BeginPass.
 */
#include "platform/d3dx9/D3DXMath.h"
#include "platform/d3dx9/Effect.h"
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"
#include "tests/platform/d3dx9/CompiledShader.h"

#include <cstring>

namespace {

// World-space quads lit by nothing: position, colour, one coordinate set.
struct WorldVertex {
    // The members follow the fixed order of a flexible vertex format: position, then diffuse, then
    // coordinates. Reordering them would make the device read the wrong bytes, since kWorldFvf
    // carries no offsets.
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
// D3DFVF_XYZ rather than D3DFVF_XYZRHW, so the position still passes through the vertex shader;
// pre-transformed vertices would skip it.
constexpr DWORD kWorldFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The vector stands on the left of mul, so WorldViewProj is a row-vector matrix with its
// translation in the last row. The pixel colour is the product of texel, vertex colour and Tint;
// with white vertices, as the tests use, Tint alone scales the texel. The effect test appends a
// technique to this same text, so the entry names must stay in step with it.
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
    // Texels go row by row from the top, so red is at coordinates (0, 0) and white at (1, 1). The
    // four colours differ, which makes a flipped or swapped coordinate show up as the wrong
    // colour. The caller owns the texture.
    return Texels(device, 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
}

// Fixture for the shader tests: it supplies a full-screen quad in clip space, a way to draw it
// with a shader pair, and one texture that it releases itself. Shaders belong to the test that
// creates them.
class GlShaderTest : public GlDeviceTest {
protected:
    // Runs after failed tests too, so device and texture may still be null. Bindings are dropped
    // first, then the texture, and the base teardown comes last because the calls above still need
    // the device.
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

    // Point filtering keeps a pixel to one pure texel; with linear filtering the expected colours
    // would hold only near texel centres. Call it at most once in a test: it overwrites the member
    // without releasing what was there.
    void UseChecker() {
        texture = Checker(device);
        device->SetTexture(0, texture);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    }

    // The clip-space square (-1,-1)..(1,1) at depth 0.5, texture 0..1 from
    // its top left.
    HRESULT WorldQuad(D3DCOLOR colour) {
        // Strip order: top left, top right, bottom left, bottom right. Clip space has y upwards
        // while v runs downwards, so y = 1 goes with v = 0.
        const WorldVertex v[4] = {{-1, 1, 0.5f, colour, 0, 0},
                                  {1, 1, 0.5f, colour, 1, 0},
                                  {-1, -1, 0.5f, colour, 0, 1},
                                  {1, -1, 0.5f, colour, 1, 1}};
        device->SetFVF(kWorldFvf);
        return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(WorldVertex));
    }

    // The white world quad drawn with the shader pair on a black screen.
    HRESULT DrawWithShaders(IDirect3DVertexShader9* vertex, IDirect3DPixelShader9* pixel) {
        // Leaves both shaders bound, so a test that goes on to fixed-function drawing must set
        // them to null. Only the colour target is cleared: a test that uses depth has to clear
        // that buffer itself.
        device->SetVertexShader(vertex);
        device->SetPixelShader(pixel);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        const HRESULT result = WorldQuad(0xFFFFFFFF);
        device->EndScene();
        return result;
    }

    // The shaders of a compiled or assembled pair; the test stops at the
    // first failure.
    template <typename Code>
    void CreatePair(const Code& vs, const Code& ps, IDirect3DVertexShader9*& vertex,
                    IDirect3DPixelShader9*& pixel) {
        // An ASSERT leaves only this function, not the test, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE. The compile results come first because their message tells more
        // than a failed create call. The template takes CompiledShader and AssembledShader alike,
        // needing just result, errors and Function().
        ASSERT_EQ(vs.result, D3D_OK) << vs.errors;
        ASSERT_EQ(ps.result, D3D_OK) << ps.errors;
        ASSERT_EQ(device->CreateVertexShader(vs.Function(), &vertex), D3D_OK);
        ASSERT_EQ(device->CreatePixelShader(ps.Function(), &pixel), D3D_OK);
    }

    // Owned by the fixture and released in TearDown. Tests that fill it inside an OnBothDevices
    // callback also pass its address to that call.
    IDirect3DTexture9* texture = nullptr;
};

TEST_F(GlShaderTest, HlslPairDrawsWithItsConstantsAndTexture) {
    CompiledShader vs(kPair, "vsMain", "vs_2_0");
    CompiledShader ps(kPair, "psMain", "ps_2_0");
    IDirect3DVertexShader9* vertex = nullptr;
    IDirect3DPixelShader9* pixel = nullptr;
    ASSERT_NO_FATAL_FAILURE(CreatePair(vs, ps, vertex, pixel));
    UseChecker();
    // Half size, moved right by a quarter of the screen: a row-vector
    // transform whose translation is its last row.
    D3DXMATRIX transform;
    D3DXMatrixIdentity(&transform);
    // Clip x from -1..1 becomes -0.5..0.5 and then 0..1 after the shift, the right half of the 64
    // columns. Clip y becomes -0.5..0.5, the middle 32 rows.
    transform._11 = transform._22 = 0.5f;
    transform._41 = 0.5f;
    // The constant table arranges the matrix for the shader's registers, so it is passed in
    // row-vector form as it stands. The assembly test has no table and must transpose by hand.
    ASSERT_EQ(vs.table->SetMatrix(device, "WorldViewProj", &transform), D3D_OK);
    const D3DXVECTOR4 tint(1.0f, 0.5f, 1.0f, 1.0f);
    // Halves green only: red and blue texels stay as they are, green becomes 0x008000 and white
    // 0xFF80FF. A tint that never arrived would leave those two at full strength.
    ASSERT_EQ(ps.table->SetVector(device, "Tint", &tint), D3D_OK);
    ASSERT_EQ(DrawWithShaders(vertex, pixel), D3D_OK);
    // The quad spans columns 32..63 and rows 16..47, the texture's top left
    // at its top left.
    const std::vector<uint32_t> pixels = Pixels();
    // Indexes the one read-back by column and row, which saves reading the target again for each
    // check.
    const auto at = [&](UINT x, UINT y) { return pixels[y * kSize + x]; };
    // The zero checks sit one pixel outside the left, top and bottom edges, and (32, 16) is the
    // first pixel inside, so a shift of a single pixel fails one of them.
    EXPECT_EQ(at(31, 20), 0u);
    EXPECT_EQ(at(36, 15), 0u);
    EXPECT_TRUE(Near(at(32, 16), 0xFF0000)) << std::hex << at(32, 16);
    // Column 60 is 28 of 32 across, u about 0.875, and row 20 is 4 of 32 down, v about 0.125: the
    // top right texel, green, halved by the tint.
    EXPECT_TRUE(Near(at(60, 20), 0x008000)) << std::hex << at(60, 20);
    EXPECT_TRUE(Near(at(36, 47), 0x0000FF)) << std::hex << at(36, 47);
    EXPECT_TRUE(Near(at(63, 44), 0xFF80FF)) << std::hex << at(63, 44);
    EXPECT_EQ(at(36, 48), 0u);
    vertex->Release();
    pixel->Release();
}

} // namespace

namespace {

// Vertices on the screen with both colours, for the sprite effect.
struct SpriteVertex {
    // Screen pixels with rhw 1, so no transform applies. The members again follow the format's
    // order: position, diffuse, specular, coordinates.
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    D3DCOLOR specular;
    float u, v;
};

// A single texel gives the same colour at whatever coordinates it is read, so a test using it
// depends on blending and clipping alone. With one texel to copy, the row pitch plays no part. The
// caller releases the result.
IDirect3DTexture9* Plain(IDirect3DDevice9* device, D3DCOLOR colour) {
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    std::memcpy(locked.pBits, &colour, 4);
    texture->UnlockRect(0);
    return texture;
}

// Returns null when the effect cannot be made, with the compiler's text in errors. The text is
// copied into the string before the buffer holding it is released. The caller owns the effect.
ID3DXEffect* MakeEffect(IDirect3DDevice9* device, const std::string& path, std::string& errors) {
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* messages = nullptr;
    D3DXCreateEffectFromFileA(device, path.c_str(), nullptr, nullptr, 0, nullptr, &effect,
                              &messages);
    if (messages) {
        errors = static_cast<const char*>(messages->GetBufferPointer());
        messages->Release();
    }
    return effect;
}

} // namespace

// A pixel shader under fixed-function vertices reads the registers its
// constants were given: one named in the text, the others the lowest free.
TEST_F(GlShaderTest, PixelShaderReadsItsRegistersUnderFixedFunctionVertices) {
    // First is pinned to c0, so Second, though declared before it, takes c1 and UseSecond c2. The
    // draws below write registers by number and so depend on exactly this layout.
    const char* text = R"(
float4 Second;
float4 First : register(c0);
bool UseSecond;
float4 main(float4 colour : COLOR0) : COLOR { return (UseSecond ? Second : First) * colour; }
)";
    CompiledShader ps(text, "main", "ps_2_0");
    ASSERT_EQ(ps.result, D3D_OK) << ps.errors;
    // Goes in as the room for descriptions, one here, and comes back as the number found.
    UINT count = 1;
    D3DXCONSTANT_DESC desc{};
    ps.table->GetConstantDesc("UseSecond", &desc, &count);
    EXPECT_EQ(desc.RegisterIndex, 2u);
    EXPECT_EQ(desc.Type, D3DXPT_BOOL);
    IDirect3DPixelShader9* pixel = nullptr;
    ASSERT_EQ(device->CreatePixelShader(ps.Function(), &pixel), D3D_OK);
    device->SetPixelShader(pixel);
    // Three registers of four floats: c0 red, c1 green, c2 zero. The zero in c2 reads as a false
    // UseSecond, so the first square shows First.
    const float registers[12] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0};
    device->SetPixelShaderConstantF(0, registers, 3);
    device->BeginScene();
    ASSERT_EQ(Quad(0, 0, 8, 8, 0xFFFFFFFF), D3D_OK);
    // Changed between two draws of one scene: the square already drawn must stay red while the
    // next takes Second. Green times the vertex grey 0x80 gives 0x008000.
    ps.table->SetBool(device, "UseSecond", TRUE);
    ASSERT_EQ(Quad(8, 0, 16, 8, 0xFF808080), D3D_OK);
    device->EndScene();
    EXPECT_EQ(Pixel(2, 2), 0xFF0000u);
    EXPECT_TRUE(Near(Pixel(10, 2), 0x008000)) << std::hex << Pixel(10, 2);

    // The alpha test applies to what the shader writes.
    const float faint[4] = {1, 1, 1, 0.25f};
    // UseSecond is still true, so the shader now writes alpha 0.25, about 64 of 255. That is not
    // greater than the reference 0x80, and the pixel stays at the cleared black. Testing the
    // vertex alpha of 255 instead would let white through.
    device->SetPixelShaderConstantF(1, faint, 1);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    Quad(0, 0, 8, 8, 0xFFFFFFFF);
    device->EndScene();
    EXPECT_EQ(Pixel(2, 2), 0u);

    // Fog applies to what the shader writes: per pixel, linear from 0 to 1,
    // at the quad's depth all fog colour.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    // Linear fog weighs the shader's colour by (end - d) / (end - start), here 1 - d. Pure fog
    // colour therefore means a weight of zero. The alpha test had to go off first, or the faint
    // pixel would be dropped before any fog showed.
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    // Render states are DWORDs, so a float start or end is passed as its bit pattern and not
    // converted to an integer.
    device->SetRenderState(D3DRS_FOGSTART, FloatBits(0.0f));
    device->SetRenderState(D3DRS_FOGEND, FloatBits(1.0f));
    device->SetRenderState(D3DRS_FOGCOLOR, 0x0000FF);
    device->BeginScene();
    Quad(0, 0, 8, 8, 0xFFFFFFFF);
    device->EndScene();
    EXPECT_EQ(Pixel(2, 2), 0x0000FFu);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    pixel->Release();
}

// Same shader pair as the HLSL test, but here the effect compiles it, binds it and uploads the
// constants. The texture still comes from stage 0, where UseChecker puts it.
TEST_F(GlShaderTest, EffectPassDrawsWithItsParameters) {
    const std::string text = std::string(kPair) + R"(
technique T { pass P {
    VertexShader = compile vs_2_0 vsMain();
    PixelShader = compile ps_2_0 psMain();
    CullMode = None;
} }
)";
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    ASSERT_EQ(D3DXCreateEffect(device, text.c_str(), static_cast<UINT>(text.size()), nullptr,
                               nullptr, 0, nullptr, &effect, &errors),
              D3D_OK)
        << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    UseChecker();
    D3DXMATRIX transform;
    D3DXMatrixIdentity(&transform);
    // A quarter of the size leaves clip x at -0.25..0.25, which the shift moves to -1..-0.5. Clip
    // y stays at -0.25..0.25, rows 24..39.
    transform._11 = transform._22 = 0.25f;
    transform._41 = -0.75f; // left edge, columns 0..15
    effect->SetMatrix("WorldViewProj", &transform);
    // Halves red this time, so red becomes 0x800000 and white 0x80FFFF.
    const D3DXVECTOR4 tint(0.5f, 1.0f, 1.0f, 1.0f);
    effect->SetVector("Tint", &tint);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    UINT passes = 0;
    effect->Begin(&passes, 0);
    // BeginPass sends the shaders and the parameter values to the device, so both parameters are
    // set before it. A value changed inside the pass would need CommitChanges to reach the draw.
    effect->BeginPass(0);
    ASSERT_EQ(WorldQuad(0xFFFFFFFF), D3D_OK);
    effect->EndPass();
    effect->End();
    device->EndScene();
    // Two pixels in from the left and top of the 16-pixel square, in the red texel. Pixel (13, 37)
    // is 13 of 16 along both axes, in the white one, and column 17 lies beyond the right edge.
    EXPECT_TRUE(Near(Pixel(2, 26), 0x800000)) << std::hex << Pixel(2, 26);
    EXPECT_TRUE(Near(Pixel(13, 37), 0xFFFFFF & 0x80FFFF)) << std::hex << Pixel(13, 37);
    EXPECT_EQ(Pixel(17, 30), 0u);
    effect->Release();
}

// The game's sprite effect over pre-transformed vertices: without layers the
// first map at the vertex coordinates; with layers the first layer, limited
// to its rectangle, and the second drawn over it; the opacity scaled by one
// minus texalp.
class GlSpriteEffectTest : public GlShaderTest {
protected:
    // The base runs first because the effect needs its device. If the effect fails to load, the
    // ASSERT leaves texture null and the test body is skipped, yet TearDown still runs. The
    // checker is not bound to a stage here; tests hand it to the effect as a parameter.
    void SetUp() override {
        GlShaderTest::SetUp();
        std::string errors;
        effect = MakeEffect(device,
                            std::string(VUX_FIXTURES_DIR) + "/../../content/Shaders/multisprite.fx",
                            errors);
        ASSERT_NE(effect, nullptr) << errors;
        texture = Checker(device);
    }
    // The effect goes before the base teardown, which releases the texture given to it and then
    // tears down the device.
    void TearDown() override {
        if (effect) {
            effect->Release();
        }
        GlShaderTest::TearDown();
    }
    // The 8 x 8 square at the top left, coordinates 0..1.
    void DrawSquare() {
        // Eight pixels for two texels, so a checker texel covers 4 x 4 pixels: (1, 1) is red, (6,
        // 1) green and (6, 6) white.
        const SpriteVertex v[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                                   {8, 0, 0.5f, 1, 0xFFFFFFFF, 0, 1, 0},
                                   {0, 8, 0.5f, 1, 0xFFFFFFFF, 0, 0, 1},
                                   {8, 8, 0.5f, 1, 0xFFFFFFFF, 0, 1, 1}};
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        UINT passes = 0;
        // The values are taken up when the pass begins, so a test sets its maps, rectangles and
        // counts before calling DrawSquare.
        effect->Begin(&passes, 0);
        effect->BeginPass(0);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(SpriteVertex)), D3D_OK);
        effect->EndPass();
        effect->End();
        device->EndScene();
    }
    // The count is one more than the number of layers: 1 draws the plain map, 2 one layer, 3 two.
    // An alpha of 0 means full opacity. SetValue copies raw bytes, so the argument types must keep
    // the size of the effect's own parameters.
    void SetMaps(int32_t count, float alpha) {
        effect->SetValue("textot", &count, sizeof count);
        effect->SetValue("texalp", &alpha, sizeof alpha);
    }

    // Owned by the fixture; null when loading failed, which TearDown checks.
    ID3DXEffect* effect = nullptr;
};

TEST_F(GlSpriteEffectTest, APlainSpriteShowsItsOwnMapFaded) {
    effect->SetTexture("gLMap0", texture);
    // Opacity is 1 - 0.5, so over the black clear red 0xFF fades to about 0x80, and white to
    // 0x808080.
    SetMaps(1, 0.5f);
    DrawSquare();
    EXPECT_TRUE(Near(Pixel(1, 1), 0x800000)) << std::hex << Pixel(1, 1);
    EXPECT_TRUE(Near(Pixel(6, 6), 0x808080)) << std::hex << Pixel(6, 6);
}

TEST_F(GlSpriteEffectTest, LayersAreCutToTheirRectanglesAndDrawnInOrder) {
    // Blue with alpha 0x80, about half. It also fills the plain map's slot, where it would show as
    // 0x000080 if that map were drawn although layers are present.
    IDirect3DTexture9* blue = Plain(device, 0x800000FF);
    effect->SetTexture("gLMap0", blue);
    effect->SetTexture("gLMap1", texture);
    effect->SetTexture("gLMap2", blue);
    const float offset[2] = {0.0f, 0.0f};
    const float scale[2] = {1.0f, 1.0f};
    // Left, top, right and bottom in coordinates of 0..1. From 0.5 rightwards the layer covers
    // columns 4..7 of the square, so pixel (6, 1) is inside and (1, 1) outside.
    const float rightHalf[4] = {0.5f, 0.0f, 1.0f, 1.0f};
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    effect->SetValue("gLVec1p", offset, sizeof offset);
    effect->SetValue("gLVec1r", scale, sizeof scale);
    effect->SetValue("gLLim1", rightHalf, sizeof rightHalf);
    SetMaps(2, 0.0f);
    DrawSquare();
    EXPECT_EQ(Pixel(1, 1), 0u) << "outside the first layer's rectangle";
    EXPECT_TRUE(Near(Pixel(6, 1), 0x00FF00)) << std::hex << Pixel(6, 1);

    // The first layer keeps its values from above and only the second is added. DrawSquare clears
    // the target, so nothing of the previous picture is blended in again.
    effect->SetValue("gLVec2p", offset, sizeof offset);
    effect->SetValue("gLVec2r", scale, sizeof scale);
    effect->SetValue("gLLim2", whole, sizeof whole);
    SetMaps(3, 0.0f);
    DrawSquare();
    // Half of blue over the green layer leaves half of each, 0x008080. With the layers in the
    // opposite order the opaque green would cover the blue.
    EXPECT_TRUE(Near(Pixel(6, 1), 0x008080)) << std::hex << Pixel(6, 1);
    EXPECT_TRUE(Near(Pixel(1, 1), 0x000080)) << "the second layer alone, half opaque";
    blue->Release();
}

// The older assembly pair: a vertex shader that transforms by four constant
// registers and a ps_1_1 pixel shader with a texture and co-issued alpha.
TEST_F(GlShaderTest, AssemblyShadersDraw) {
    AssembledShader vs(R"(vs_1_1
dcl_position v0
dcl_color v1
dcl_texcoord v2
m4x4 oPos, v0, c0   // rows of the transposed transform
mov oD0, v1
mov oT0.xy, v2
)");
    AssembledShader ps(R"(ps_1_1
tex t0
mul r0.rgb, t0, c0
+mov r0.a, v0.a
)");
    // m4x4 takes the dot product of v0 with c0 to c3 in turn, so a register holds what multiplies
    // x, y, z and w for one output. The position has three floats and its w is filled in as 1,
    // which is what brings in the translation.
    IDirect3DVertexShader9* vertex = nullptr;
    IDirect3DPixelShader9* pixel = nullptr;
    ASSERT_NO_FATAL_FAILURE(CreatePair(vs, ps, vertex, pixel));
    UseChecker();
    // Half size, moved left by a quarter: x' = 0.5x - 0.5, y' = 0.5y.
    const float transposed[16] = {0.5f, 0, 0, -0.5f, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The count is in registers of four floats, so 4 covers the 16 values. Clip x -1..1 becomes
    // -1..0, columns 0..31, and y covers rows 16..47.
    device->SetVertexShaderConstantF(0, transposed, 4);
    // Halves blue in the rgb half of the paired instruction, while the alpha half copies the
    // vertex alpha. White comes out as 0xFFFF80.
    const float tint[4] = {1.0f, 1.0f, 0.5f, 1.0f};
    device->SetPixelShaderConstantF(0, tint, 1);
    ASSERT_EQ(DrawWithShaders(vertex, pixel), D3D_OK);
    const std::vector<uint32_t> pixels = Pixels();
    const auto at = [&](UINT x, UINT y) { return pixels[y * kSize + x]; };
    // The first and last pixels of the quad, corner to corner, with column 32 just past its right
    // edge.
    EXPECT_TRUE(Near(at(0, 16), 0xFF0000)) << std::hex << at(0, 16);
    EXPECT_TRUE(Near(at(31, 47), 0xFFFF80)) << std::hex << at(31, 47);
    EXPECT_EQ(at(32, 20), 0u);
    vertex->Release();
    pixel->Release();

    // ps_2_0: declared inputs and sampler, a defined constant.
    AssembledShader ps2(R"(ps_2_0
def c1, 0.5, 0.25, 0, 1
dcl t0.xy
dcl v0
dcl_2d s0
texld r0, t0, s0
mul r0, r0, c1.x
mov oC0, r0
)");
    ASSERT_EQ(ps2.result, D3D_OK) << ps2.errors;
    // Reuses the pointer released above for the next shader.
    ASSERT_EQ(device->CreatePixelShader(ps2.Function(), &pixel), D3D_OK);
    // Without a vertex shader the fixed-function pipeline supplies the colour and coordinates that
    // the pixel shader declares. The checker is still on stage 0, and c1.x = 0.5 from the shader's
    // own def halves it.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(pixel);
    device->BeginScene();
    // Columns 40..47 lie clear of the first quad, so no clear is needed between the two draws.
    ASSERT_EQ(Quad(40, 0, 48, 8, 0xFFFFFFFF), D3D_OK);
    device->EndScene();
    EXPECT_TRUE(Near(Pixel(41, 1), 0x800000)) << std::hex << Pixel(41, 1);
    EXPECT_TRUE(Near(Pixel(46, 6), 0x808080)) << std::hex << Pixel(46, 6);
    pixel->Release();
}

// Pixel shaders with flow control and predicates, each drawn over the
// fixed-function quad of its colour into its own square, eight to a row.
TEST_F(GlShaderTest, AssemblyFlowControlDraws) {
    // Opening shared by the cases: r0 starts as opaque black and the bodies add steps to it. c0 is
    // a quarter of red, c3 an eighth, c2 a half, c4 a little green and blue, c5 white. It takes i0
    // to i2 and b0 and b1, which leaves i3, b2 and b3 to the caller. The leading line break ends
    // the version line put before it.
    const char* kSums = R"(
def c0, 0.25, 0, 0, 0
def c1, 0, 0, 0, 1
def c2, 0.5, 0, 0, 0
def c3, 0.125, 0, 0, 0
def c4, 0, 0.125, 0.25, 0
def c5, 1, 1, 1, 1
defi i0, 3, 0, 0, 0
defi i1, 8, 0, 0, 0
defi i2, 2, 0, 0, 0
defb b0, true
defb b1, false
dcl v0
mov r0, c1
)";
    // The body runs between the opening and a closing copy of r0 to the output. For example, rep
    // i0 adds 0.25 three times, 0.75 or 0xBF of red; the break_ge loop adds 0.125 until red
    // reaches 0.5, four rounds of a possible eight, giving 0x80.
    struct Case {
        const char* body;
        // The quad's vertex colour, which matters to the if_lt cases: red 0x20 is about 0.125,
        // below 0.5, and takes the first branch, while 0xE0 takes the else.
        D3DCOLOR colour;
        uint32_t expected;
    } const cases[] = {
        {"rep i0\nadd r0, r0, c0\nendrep", 0, 0xBF0000},
        {"rep i1\nadd r0, r0, c3\nbreak_ge r0.x, c2.x\nendrep", 0, 0x800000},
        // The break leaves the inner loop only: two rounds of one step each.
        {"rep i2\nrep i1\nadd r0, r0, c4\nif_eq c5.x, c5.y\nbreak\nendif\nendrep\nendrep", 0,
         0x004080},
        {"if b0\nadd r0, r0, c2\nelse\nadd r0, r0, c5\nendif\nif b1\nadd r0, r0, c5\nelse\n"
         "add r0, r0, c4\nendif",
         0, 0x802040},
        {"if_lt v0.x, c2.x\nmov r0, c4\nelse\nmov r0, c0\nendif", 0xFF200000, 0x002040},
        {"if_lt v0.x, c2.x\nmov r0, c4\nelse\nmov r0, c0\nendif", 0xFFE00000, 0x400000},
        // l0 runs twice (its last line is the closing mov), l1 not at all.
        {"call l0\ncallnz l1, b1\ncallnz l0, b0\nmov oC0, r0\nret\nlabel l1\nadd r0, r0, c5\n"
         "ret\nlabel l0\nadd r0, r0, c0",
         0, 0x800000},
        // setp compares per component and the predicated mov writes only red.
        {"setp_gt p0, c2, c0\n(p0) mov r0, c5", 0, 0xFF0000},
        {"setp_lt p0.xy, c0, c2\n(!p0.x) mov r0, c5\nif !p0.y\nmov r0, c4\nendif", 0, 0x002040},
        {"rep i1\nadd r0, r0, c3\nsetp_ge p0, r0, c2\nbreakp p0.x\nendrep", 0, 0x800000},
        {"setp_eq p0, c5, c5\ncallnz l0, !p0.z\ncallnz l0, p0.w\nmov oC0, r0\nret\n"
         "label l0\nadd r0, r0, c0",
         0, 0x400000},
        // Registers without defi or defb take the caller's i3 = 2, b2 on, b3 off.
        {"rep i3\nadd r0, r0, c0\nendrep", 0, 0x800000},
        {"if b2\nadd r0, r0, c4\nendif\nif b3\nadd r0, r0, c5\nendif\ncallnz l0, b3\n"
         "mov oC0, r0\nret\nlabel l0\nadd r0, r0, c5",
         0, 0x002040},
    };
    // Two rounds for i3: 0.25 twice gives the 0x80 of red expected there. Only the first of the
    // four values is the count for rep.
    const int count[4] = {2, 0, 0, 0};
    const BOOL flags[2] = {TRUE, FALSE};
    OnBothDevices([&](bool onGl) {
        // Set inside the callback so that the device in use at the time receives them. They start
        // at i3 and b2, past the registers the shader text defines.
        device->SetPixelShaderConstantI(3, count, 1);
        device->SetPixelShaderConstantB(2, flags, 2);
        device->SetVertexShader(nullptr);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        std::vector<IDirect3DPixelShader9*> shaders;
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].body);
            // The closing mov is added even to bodies with subroutines. There it falls into the
            // last label's code, which is why those bodies write oC0 themselves before ret.
            const std::string text =
                std::string("ps_2_x") + kSums + cases[i].body + "\nmov oC0, r0\n";
            AssembledShader ps(text.c_str());
            // In the callback a failed ASSERT leaves only the callback, and the trace above names
            // the case.
            ASSERT_EQ(ps.result, D3D_OK) << ps.errors;
            IDirect3DPixelShader9* pixel = nullptr;
            ASSERT_EQ(device->CreatePixelShader(ps.Function(), &pixel), D3D_OK);
            // Kept until the last case has been drawn, so a shader is not released while it is the
            // one bound for a later draw.
            shaders.push_back(pixel);
            device->SetPixelShader(pixel);
            device->BeginScene();
            // Case 12, for instance, goes to column 4 of row 1, the square from (32, 8) to (40,
            // 16).
            const float x = 8.0f * static_cast<float>(i % 8);
            const float y = 8.0f * static_cast<float>(i / 8);
            ASSERT_EQ(Quad(x, y, x + 8, y + 8, cases[i].colour), D3D_OK);
            device->EndScene();
        }
        for (IDirect3DPixelShader9* pixel : shaders) {
            pixel->Release();
        }
        if (!onGl) {
            return;
        }
        const std::vector<uint32_t> pixels = Pixels();
        for (size_t i = 0; i < std::size(cases); ++i) {
            // The middle of the case's square, four pixels in from its corner, away from the
            // neighbours: (36, 12) for case 12.
            const uint32_t at = pixels[(8 * (i / 8) + 4) * kSize + 8 * (i % 8) + 4];
            EXPECT_TRUE(Near(at, cases[i].expected)) << cases[i].body << " gave " << std::hex << at;
        }
    });
}

// A vertex loop sums the constants its counter walks over: the shader's own
// defi and def win over the caller's registers, and without a defi the
// caller's count, start and step hold.
TEST_F(GlShaderTest, AssemblyLoopWalksConstantsByItsCounter) {
    // Count 2, start 4, step 2: the loop reads c4 and c6 and skips c5.
    const int callers[4] = {2, 4, 2, 0};
    OnBothDevices([&](bool onGl) {
        device->SetVertexShaderConstantI(0, callers, 1);
        // Its text follows a version line and, in the first shader, extra definitions. The sum
        // starts from c10, opaque black, which lies outside the registers the loop walks over.
        const char* kLoop = R"(
def c10, 0, 0, 0, 1
dcl_position v0
mov oPos, v0
mov r0, c10
loop aL, i0
add r0, r0, c[aL]
endloop
mov oD0, r0
)";
        // The def of c5 stands in for the caller's register in the loop's reads too.
        AssembledShader vs(
            (std::string("vs_2_0\ndefi i0, 3, 4, 1, 0\ndef c5, 0, 0.25, 0, 0") + kLoop).c_str());
        AssembledShader ps("ps_2_0\ndcl v0\nmov oC0, v0\n");
        IDirect3DVertexShader9* vertex = nullptr;
        IDirect3DPixelShader9* pixel = nullptr;
        ASSERT_NO_FATAL_FAILURE(CreatePair(vs, ps, vertex, pixel));
        const float steps[12] = {0.25f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0};
        // Fills c4 to c6 with a quarter red, half green and full blue.
        device->SetVertexShaderConstantF(4, steps, 3);
        ASSERT_EQ(DrawWithShaders(vertex, pixel), D3D_OK);
        if (onGl) {
            // The shader's own count 3, start 4 and step 1 read c4, c5 and c6. Its c5 holds a
            // quarter green, so the sum is (0.25, 0.25, 1); the caller's half green would give
            // 0x80 in the middle.
            EXPECT_TRUE(Near(Pixel(32, 32), 0x4040FF)) << std::hex << Pixel(32, 32);
        }
        vertex->Release();

        // The same loop without its own definitions now takes the caller's integers. It adds c4
        // and c6 only, a quarter red and full blue, so no green appears.
        AssembledShader unset((std::string("vs_2_0") + kLoop).c_str());
        ASSERT_EQ(unset.result, D3D_OK) << unset.errors;
        ASSERT_EQ(device->CreateVertexShader(unset.Function(), &vertex), D3D_OK);
        ASSERT_EQ(DrawWithShaders(vertex, pixel), D3D_OK);
        if (onGl) {
            EXPECT_TRUE(Near(Pixel(32, 32), 0x4000FF)) << std::hex << Pixel(32, 32);
        }
        vertex->Release();
        pixel->Release();
    });
}

// ps_1_x texture addressing: the vertex shader gives each coordinate set a
// constant, stage 0 holds one texel (a 0.25, r 0.75, g 0.75, b 0.25),
// stages 1 and 2 the checker and stage 3 a cube of one colour a face, so each
// case lands on one texel or value.
TEST_F(GlShaderTest, AssemblyTextureAddressingDraws) {
    OnBothDevices(
        [&](bool onGl) {
            // The four coordinate sets are copied from constants, so they do not vary across the
            // quad and one pixel speaks for the whole screen.
            AssembledShader vs(R"(vs_1_1
dcl_position v0
mov oPos, v0
mov oT0, c0
mov oT1, c1
mov oT2, c2
mov oT3, c3
)");
            ASSERT_EQ(vs.result, D3D_OK) << vs.errors;
            IDirect3DVertexShader9* vertex = nullptr;
            ASSERT_EQ(device->CreateVertexShader(vs.Function(), &vertex), D3D_OK);
            IDirect3DTexture9* texel = Texels(device, 1, 1, {0x40C0C040});
            // Goes into the fixture's member, whose address OnBothDevices also receives, so the
            // callback does not release it with the others at its end.
            texture = Checker(device);
            IDirect3DCubeTexture9* cube = nullptr;
            ASSERT_EQ(device->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube,
                                                nullptr),
                      D3D_OK);
            const D3DCOLOR faces[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                       0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF}; // +x -x +y -y +z -z
            for (UINT face = 0; face < 6; ++face) {
                D3DLOCKED_RECT locked{};
                ASSERT_EQ(
                    cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0),
                    D3D_OK);
                *static_cast<D3DCOLOR*>(locked.pBits) = faces[face];
                cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
            }
            // Stage 0 feeds the values that the later stages use as coordinates. Point filtering
            // makes a lookup land on one texel without mixing its neighbours.
            for (DWORD stage = 0; stage < 4; ++stage) {
                IDirect3DBaseTexture9* kinds[4] = {texel, texture, texture, cube};
                device->SetTexture(stage, kinds[stage]);
                device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
                device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            }
            struct Case {
                const char* text;
                // Three registers, c1 to c3, four floats each; values left out are zero. In the
                // texdp3 case (0.5, 0, 1) meets the texel (0.75, 0.75, 0.25): 0.375 + 0.25 =
                // 0.625, about 0xA0 in all three channels. For texm3x2tex the rows pick out 0.25
                // and 0.75, the bottom left texel, blue.
                float sets[12]; // coordinate sets 1 to 3
                uint32_t expected;
                // Pixel constant c0, read by texm3x3spec; zero elsewhere. The reflection is
                // 2(N.E)/(N.N) N - E, so about +y an eye of (1, 3, 0) gives (-1, 3, 0), largest in
                // y, and (2, 1, 0) gives (-2, 1, 0), largest in -x. The vspec case builds that
                // second eye, (2, 1, 0), from the rows' w.
                float eye[4] = {};
            } const cases[] = {
                {"ps_1_1\ntex t0\ntexreg2ar t1, t0\nmov r0, t1", {}, 0x0000FF},
                {"ps_1_1\ntex t0\ntexreg2gb t1, t0\nmov r0, t1", {}, 0x00FF00},
                {"ps_1_2\ntex t0\ntexdp3 t1, t0\nmov r0, t1", {0.5f, 0, 1, 0}, 0xA0A0A0},
                {"ps_1_2\ntex t0\ntexdp3tex t1, t0\nmov r0, t1", {1, 0, 0, 0}, 0x00FF00},
                {"ps_1_1\ntex t0\ntexm3x2pad t1, t0\ntexm3x2tex t2, t0\nmov r0, t2",
                 {0, 0, 1, 0, 1, 0, 0, 0},
                 0x0000FF},
                {"ps_1_2\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3 t3, t0\nmov r0, t3",
                 {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0},
                 0xC040C0},
                // The rows' normal (0.75, -0.25, 0) points at +x.
                {"ps_1_1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3tex t3, t0\nmov r0, "
                 "t3",
                 {1, 0, 0, 0, 0, 0, -1, 0},
                 0xFF0000},
                // About the normal +y, the eye (1, 3, 0) reflects to +y and (2, 1, 0) to -x.
                {"ps_1_1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3spec t3, t0, c0\n"
                 "mov r0, t3",
                 {0, 0, 0, 0, 1, 0, 0, 0},
                 0x0000FF,
                 {1, 3, 0, 0}},
                {"ps_1_1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3spec t3, t0, c0\n"
                 "mov r0, t3",
                 {0, 0, 0, 0, 1, 0, 0, 0},
                 0x00FF00,
                 {2, 1, 0, 0}},
                // The eye from the rows' fourth coordinates.
                {"ps_1_1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3vspec t3, t0\n"
                 "mov r0, t3",
                 {0, 0, 0, 2, 1, 0, 0, 1, 0, 0, 0, 0},
                 0x00FF00},
            };
            const float first[4] = {0.5f, 0.5f, 0, 1};
            // Vertex constant c0 puts stage 0 at the middle of its single texel. The cases write
            // from c1 on, so setting it once is enough.
            device->SetVertexShaderConstantF(0, first, 1);
            for (const Case& c : cases) {
                SCOPED_TRACE(c.text);
                AssembledShader ps(c.text);
                ASSERT_EQ(ps.result, D3D_OK) << ps.errors;
                IDirect3DPixelShader9* pixel = nullptr;
                ASSERT_EQ(device->CreatePixelShader(ps.Function(), &pixel), D3D_OK);
                // The same three registers are rewritten in full for a case, so nothing carries
                // over from the one before.
                device->SetVertexShaderConstantF(1, c.sets, 3);
                device->SetPixelShaderConstantF(0, c.eye, 1);
                ASSERT_EQ(DrawWithShaders(vertex, pixel), D3D_OK);
                if (onGl) {
                    EXPECT_TRUE(Near(Pixel(32, 32), c.expected)) << std::hex << Pixel(32, 32);
                }
                pixel->Release();
            }
            // Stages are emptied before the callback gives up its references to the textures bound
            // there.
            for (DWORD stage = 0; stage < 4; ++stage) {
                device->SetTexture(stage, nullptr);
            }
            cube->Release();
            texel->Release();
            vertex->Release();
        },
        &texture);
}

// texm3x3tex reads a volume texture at the rows' vector when stage 3 holds
// one, and a cube map when the same shader next draws with a cube there.
TEST_F(GlShaderTest, AssemblyMatrixLookupReadsAVolumeOrACube) {
    // One pixel shader object serves all the cases, so the kind of lookup has to follow the
    // texture on stage 3 at the draw and cannot be settled when the shader is created.
    OnBothDevices([&](bool onGl) {
        AssembledShader vs("vs_1_1\ndcl_position v0\nmov oPos, v0\nmov oT0, c0\nmov oT1, c1\n"
                           "mov oT2, c2\nmov oT3, c3\n");
        AssembledShader ps("ps_1_1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\n"
                           "texm3x3tex t3, t0\nmov r0, t3\n");
        IDirect3DVertexShader9* vertex = nullptr;
        IDirect3DPixelShader9* pixel = nullptr;
        ASSERT_NO_FATAL_FAILURE(CreatePair(vs, ps, vertex, pixel));
        IDirect3DVolumeTexture9* volume = nullptr;
        ASSERT_EQ(device->CreateVolumeTexture(2, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                              &volume, nullptr),
                  D3D_OK);
        // Texel x + 2y + 4z.
        const D3DCOLOR texels[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                                    0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFF808080};
        D3DLOCKED_BOX box{};
        ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
        // The index splits into x = i % 2, y = (i / 2) % 2 and z = i / 4; texel 5 is x 1, y 0, z
        // 1. Rows and slices are stepped by the pitches the lock returns, which may be larger than
        // the packed size.
        for (UINT i = 0; i < 8; ++i) {
            auto* row = static_cast<uint8_t*>(box.pBits) + (i / 4) * box.SlicePitch +
                        ((i / 2) % 2) * box.RowPitch;
            reinterpret_cast<D3DCOLOR*>(row)[i % 2] = texels[i];
        }
        volume->UnlockBox(0);
        IDirect3DCubeTexture9* cube = nullptr;
        ASSERT_EQ(
            device->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr),
            D3D_OK);
        for (UINT face = 0; face < 6; ++face) { // +x blue, the others black
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0),
                      D3D_OK);
            *static_cast<D3DCOLOR*>(locked.pBits) = face == 0 ? 0xFF0000FF : 0xFF000000;
            cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
        }
        IDirect3DTexture9* texel = Texels(device, 1, 1, {0x40C0C040}); // r 0.75, g 0.75, b 0.25
        device->SetTexture(0, texel);
        for (DWORD stage = 0; stage < 4; ++stage) {
            device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
            device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        }
        // The three dot products with the texel (0.75, 0.75, 0.25) form the lookup vector. (0.75,
        // 0.25, 0.25) is x 1, y 0, z 0, texel 1, green; (0.25, 0.75, 0.75) is x 0, y 1, z 1, texel
        // 6, magenta. The last case repeats the first vector on the cube, where x is largest and
        // selects the +x face.
        struct Case {
            float rows[12];
            IDirect3DBaseTexture9* texture;
            uint32_t expected;
        } const cases[] = {
            {{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}, volume, 0x00FF00}, // (0.75, 0.25, 0.25)
            {{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0}, volume, 0xFF00FF}, // (0.25, 0.75, 0.75)
            {{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}, cube, 0x0000FF},
        };
        const float first[4] = {0.5f, 0.5f, 0, 1};
        device->SetVertexShaderConstantF(0, first, 1);
        for (const Case& c : cases) {
            // Only the texture changes here; the sampler states set above stay with the stage.
            device->SetTexture(3, c.texture);
            device->SetVertexShaderConstantF(1, c.rows, 3);
            ASSERT_EQ(DrawWithShaders(vertex, pixel), D3D_OK);
            if (onGl) {
                EXPECT_TRUE(Near(Pixel(32, 32), c.expected)) << std::hex << Pixel(32, 32);
            }
        }
        // Stages 0 and 3 are the two this test filled; both are emptied before the textures are
        // released.
        device->SetTexture(0, nullptr);
        device->SetTexture(3, nullptr);
        texel->Release();
        cube->Release();
        volume->Release();
        vertex->Release();
        pixel->Release();
    });
}

// texbem and texbeml: stage 0 holds one texel (r 0.75, g 0.5, b 0.25), stage
// 1 the checker read at (0.1, 0.1); the stage's bump matrix moves the lookup
// by r * (m00, m01) + g * (m10, m11) past the checker's middle or not, and
// texbeml scales the colour by b * scale + offset, clamped.
TEST_F(GlShaderTest, AssemblyBumpEnvironmentReadsTheStageMatrix) {
    OnBothDevices(
        [&](bool onGl) {
            // Two sets are enough: the texel's place on stage 0 and the starting point on stage 1.
            AssembledShader vs("vs_1_1\ndcl_position v0\nmov oPos, v0\nmov oT0, c0\nmov oT1, c1\n");
            ASSERT_EQ(vs.result, D3D_OK) << vs.errors;
            IDirect3DVertexShader9* vertex = nullptr;
            ASSERT_EQ(device->CreateVertexShader(vs.Function(), &vertex), D3D_OK);
            IDirect3DTexture9* texel = Texels(device, 1, 1, {0xFFC08040});
            texture = Checker(device);
            for (DWORD stage = 0; stage < 2; ++stage) {
                device->SetTexture(stage, stage == 0 ? static_cast<IDirect3DBaseTexture9*>(texel)
                                                     : texture);
                device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
                device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            }
            // The checker's middle is at 0.5, so from 0.1 the lookup has to move by more than 0.4
            // along an axis to reach the next texel.
            const float sets[8] = {0.5f, 0.5f, 0, 1, 0.1f, 0.1f, 0, 1};
            device->SetVertexShaderConstantF(0, sets, 2);
            // With m00 = 0.6 the shift in u is 0.75 * 0.6 = 0.45, so 0.1 becomes 0.55 and red
            // turns to green. With m11 = 0.9 the shift in v is 0.5 * 0.9 = 0.45, which leads to
            // blue; both together reach white. For texbeml 0.25 * 2 - 0.25 = 0.25 leaves green at
            // 0x40, while 0.25 * 8 - 0.25 = 1.75 is clamped to 1.
            struct Case {
                const char* op;
                float matrix[4]; // 00, 01, 10, 11
                float scale, offset;
                uint32_t expected;
            } const cases[] = {
                {"texbem", {0, 0, 0, 0}, 0, 0, 0xFF0000},
                {"texbem", {0.6f, 0, 0, 0}, 0, 0, 0x00FF00},
                {"texbem", {0, 0.6f, 0, 0}, 0, 0, 0x0000FF},
                {"texbem", {0, 0, 0.9f, 0}, 0, 0, 0x00FF00},
                {"texbem", {0, 0, 0, 0.9f}, 0, 0, 0x0000FF},
                {"texbem", {0.6f, 0, 0, 0.9f}, 0, 0, 0xFFFFFF},
                {"texbeml", {0.6f, 0, 0, 0}, 2.0f, -0.25f, 0x004000},
                {"texbeml", {0.6f, 0, 0, 0}, 8.0f, -0.25f, 0x00FF00},
            };
            // In the order of the matrix entries of a case, so index k pairs a state with its
            // value.
            const DWORD states[4] = {D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01, D3DTSS_BUMPENVMAT10,
                                     D3DTSS_BUMPENVMAT11};
            // Stage states take a DWORD; the float's bits are copied unchanged, since a cast would
            // round 0.6 to 0.
            const auto bits = [](float f) {
                DWORD d = 0;
                std::memcpy(&d, &f, sizeof d);
                return d;
            };
            for (const Case& c : cases) {
                const std::string text =
                    std::string("ps_1_1\ntex t0\n") + c.op + " t1, t0\nmov r0, t1\n";
                // Several cases share one shader text and differ only in the matrix, so the trace
                // needs the numbers to tell them apart.
                SCOPED_TRACE(text + " matrix " + std::to_string(c.matrix[0]) + " " +
                             std::to_string(c.matrix[1]) + " " + std::to_string(c.matrix[2]) + " " +
                             std::to_string(c.matrix[3]));
                AssembledShader ps(text.c_str());
                ASSERT_EQ(ps.result, D3D_OK) << ps.errors;
                IDirect3DPixelShader9* pixel = nullptr;
                ASSERT_EQ(device->CreatePixelShader(ps.Function(), &pixel), D3D_OK);
                // The matrix belongs to stage 1, the stage of the texture being looked up, not to
                // stage 0, which supplies the offsets.
                for (int k = 0; k < 4; ++k) {
                    device->SetTextureStageState(
                        1, static_cast<D3DTEXTURESTAGESTATETYPE>(states[k]), bits(c.matrix[k]));
                }
                // Written for texbem as well, so scale and offset always match the case at hand.
                device->SetTextureStageState(1, D3DTSS_BUMPENVLSCALE, bits(c.scale));
                device->SetTextureStageState(1, D3DTSS_BUMPENVLOFFSET, bits(c.offset));
                ASSERT_EQ(DrawWithShaders(vertex, pixel), D3D_OK);
                if (onGl) {
                    EXPECT_TRUE(Near(Pixel(32, 32), c.expected)) << std::hex << Pixel(32, 32);
                }
                pixel->Release();
            }
            device->SetTexture(0, nullptr);
            device->SetTexture(1, nullptr);
            texel->Release();
            vertex->Release();
        },
        &texture);
}

// texm3x2depth writes z / w of its two rows as the pixel's depth (1 where w
// is 0); probes behind it at depths 0.5 (left) and 0.9 (right) then show
// through only where that depth is farther.
TEST_F(GlShaderTest, AssemblyDepthFromTwoRows) {
    OnBothDevices([&](bool onGl) {
        AssembledShader vs("vs_1_1\ndcl_position v0\nmov oPos, v0\nmov oT0, c0\nmov oT1, c1\n"
                           "mov oT2, c2\n");
        // texcoord passes the first set through as the vector (1, 0, 0), so the two rows reduce to
        // their x values: the pad row gives z and the depth row gives w. The colour is a fixed red
        // and does not depend on the depth.
        AssembledShader ps("ps_1_3\ndef c0, 1, 0, 0, 1\ntexcoord t0\ntexm3x2pad t1, t0\n"
                           "texm3x2depth t2, t0\nmov r0, c0\n");
        IDirect3DVertexShader9* vertex = nullptr;
        IDirect3DPixelShader9* pixel = nullptr;
        ASSERT_NO_FATAL_FAILURE(CreatePair(vs, ps, vertex, pixel));
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        // 0.25 / 1 is nearer than both probes, so red stays on both sides. 0.375 / 0.5 = 0.75 lies
        // between them: the probe at 0.5 covers the left, the one at 0.9 fails. With w at 0 the
        // depth is 1 and both probes show.
        struct Case {
            float z, w;
            uint32_t left, right;
        } const cases[] = {
            {0.25f, 1.0f, 0xFF0000, 0xFF0000},
            {0.375f, 0.5f, 0x00FF00, 0xFF0000},
            {0.0f, 0.0f, 0x00FF00, 0x0000FF},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.z) + " / " + std::to_string(c.w));
            const float sets[12] = {1, 0, 0, 1, c.z, 0, 0, 0, c.w, 0, 0, 0};
            device->SetVertexShaderConstantF(0, sets, 3);
            // DrawWithShaders clears colour only, so the depth left by the previous case is
            // removed here.
            device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            // Lets the shader's depth be stored whatever the buffer holds. It must be set again
            // for each case, because the probes below leave the comparison at less: a depth of 1
            // would then fail against the cleared 1.
            device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
            ASSERT_EQ(DrawWithShaders(vertex, pixel), D3D_OK);
            // The probes are fixed-function quads, drawn without a clear so that they test against
            // the depth just written.
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
            device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
            device->BeginScene();
            ASSERT_EQ(Quad(0, 0, 32, 64, 0xFF00FF00, 0.5f), D3D_OK);
            ASSERT_EQ(Quad(32, 0, 64, 64, 0xFF0000FF, 0.9f), D3D_OK);
            device->EndScene();
            if (onGl) {
                EXPECT_TRUE(Near(Pixel(16, 32), c.left)) << std::hex << Pixel(16, 32);
                EXPECT_TRUE(Near(Pixel(48, 32), c.right)) << std::hex << Pixel(48, 32);
            }
        }
        // Back to the Direct3D default comparison after the last probe.
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        vertex->Release();
        pixel->Release();
    });
}

// Inputs that only shaders read come from the declaration's elements of
// their usage: here a tangent and blend indices give the colour.
TEST_F(GlShaderTest, VertexShaderReadsTangentsAndBlendIndices) {
    // The tangent supplies red and alpha, the third index supplies blue. UBYTE4 reaches the shader
    // as whole numbers from 0 to 255, so 255 / 255 gives full blue; values already scaled to 0..1
    // would leave almost none.
    const char* text = R"(
struct VsOut { float4 pos : POSITION; float4 colour : COLOR0; };
VsOut main(float3 pos : POSITION, float4 tangent : TANGENT, float4 bones : BLENDINDICES) {
    VsOut o;
    o.pos = float4(pos, 1.0);
    o.colour = tangent + float4(0, 0, bones.z / 255.0, 0);
    return o;
}
)";
    CompiledShader vs(text, "main", "vs_2_0");
    ASSERT_EQ(vs.result, D3D_OK) << vs.errors;
    IDirect3DVertexShader9* vertex = nullptr;
    ASSERT_EQ(device->CreateVertexShader(vs.Function(), &vertex), D3D_OK);
    // Offsets follow the Vertex struct below: 12 bytes of position, 16 of tangent, 4 of indices,
    // 32 in all. A change to the struct has to be made here too.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
        {0, 28, D3DDECLTYPE_UBYTE4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0},
        D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    struct Vertex {
        float x, y, z;
        float tangent[4];
        uint8_t bones[4];
    };
    // Only the third index is set, so bytes read in another order would lose the blue.
    const Vertex v[4] = {{-1, 1, 0.5f, {1, 0, 0, 1}, {0, 0, 255, 0}},
                         {1, 1, 0.5f, {1, 0, 0, 1}, {0, 0, 255, 0}},
                         {-1, -1, 0.5f, {1, 0, 0, 1}, {0, 0, 255, 0}},
                         {1, -1, 0.5f, {1, 0, 0, 1}, {0, 0, 255, 0}}};
    // Takes the place of a vertex format, which has no way to name a tangent. No pixel shader is
    // set here, so the fixed-function stages pass the vertex colour on to the target.
    device->SetVertexDeclaration(declaration);
    device->SetVertexShader(vertex);
    device->BeginScene();
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), D3D_OK);
    device->EndScene();
    EXPECT_EQ(Pixel(10, 10), 0xFF00FFu);
    // Unbound before the test gives up its own reference.
    device->SetVertexDeclaration(nullptr);
    declaration->Release();
    vertex->Release();
}
