/*
 * Draws quads through the fixed-function stages, covering fog, lighting, transforms, clip planes
 * and vertex blending, and compares the pixels with values worked out by hand. A test sets its
 * state, clears, draws between BeginScene and EndScene, and only then reads the target back. Where
 * a test runs a table of cases they share one device, so whatever one case changes has to be set
 * again for the next.
 */
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"

#include <bit>
#include <cmath>
#include <vector>

namespace {

// Laid out as kLitFvf describes it: position, normal, then the diffuse colour.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR colour;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

// A quad over the whole viewport at view depth z, facing the viewer; the
// world, view and projection transforms are left at identity.
HRESULT FacingQuad(IDirect3DDevice9* device, float z, D3DCOLOR colour) {
    // Strip order: top left, top right, bottom left, bottom right. With identity transforms these
    // are already clip coordinates, so -1 to 1 spans the viewport. The view looks along +z, so the
    // normal (0, 0, -1) points back at the viewer.
    const LitVertex v[4] = {{-1, 1, z, 0, 0, -1, colour},
                            {1, 1, z, 0, 0, -1, colour},
                            {-1, -1, z, 0, 0, -1, colour},
                            {1, -1, z, 0, 0, -1, colour}};
    device->SetFVF(kLitFvf);
    return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex));
}

} // namespace

TEST_F(GlDeviceTest, FogMixesTheFogColourByDepth) {
    struct Case {
        D3DRENDERSTATETYPE modeState;
        DWORD mode;
        uint32_t expected; // red quad at depth 0.5 under blue fog
    };
    // The result is f * red + (1 - f) * blue. Linear: f = (1 - 0.5) / (1 - 0) = 0.5. EXP: e^-0.5 =
    // 0.607, giving red 155 (0x9B) and blue 100 (0x64). EXP2 squares density times depth: e^-0.25
    // = 0.779, giving 199 (0xC7) and 56 (0x38).
    const Case cases[] = {
        {D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR, 0x80007F}, // f = 0.5
        {D3DRS_FOGTABLEMODE, D3DFOG_LINEAR, 0x80007F},
        {D3DRS_FOGTABLEMODE, D3DFOG_EXP, 0x9B0064},  // f = e^-0.5
        {D3DRS_FOGTABLEMODE, D3DFOG_EXP2, 0xC70038}, // f = e^-0.25
    };
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    // Render states are DWORDs, so the float settings are passed as their bit patterns, not
    // converted to integers.
    device->SetRenderState(D3DRS_FOGSTART, FloatBits(0.0f));
    device->SetRenderState(D3DRS_FOGEND, FloatBits(1.0f));
    device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(1.0f));
    for (const Case& c : cases) {
        // Both modes are switched off before one is chosen; otherwise the vertex fog of the first
        // case would still be set during the table fog cases.
        device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
        device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
        device->SetRenderState(c.modeState, c.mode);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        ASSERT_EQ(FacingQuad(device, 0.5f, 0xFFFF0000), D3D_OK);
        device->EndScene();
        EXPECT_TRUE(Near(Pixel(32, 32), c.expected))
            << c.modeState << "/" << c.mode << ": " << std::hex << Pixel(32, 32);
    }
}

TEST_F(GlDeviceTest, LitQuadFollowsTheLightsAngle) {
    // Zeroed apart from diffuse, and the ambient state is 0 too, so the directional light is the
    // only source of brightness.
    D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0);
    // Direct3D 9 lets a light be enabled before it is set, giving it default properties; SetLight
    // in the loop then replaces them for each case.
    device->LightEnable(0, TRUE);
    struct Case {
        float angle; // between the light and the view axis
        float strength;
        uint32_t expected;
    };
    const float pi = 3.14159265f;
    // Brightness is strength * max(0, cos(angle)). A strength of 0.25 gives 63.75, or 0x40; at 135
    // degrees the cosine is negative and is clamped to black.
    const Case cases[] = {
        {0.0f, 1.0f, 0xFFFFFF},
        {pi / 3, 1.0f, 0x808080}, // cos 60 = 0.5
        {0.0f, 0.25f, 0x404040},
        {pi * 0.75f, 1.0f, 0x000000}, // from behind
    };
    for (const Case& c : cases) {
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {c.strength, c.strength, c.strength, 1};
        // Direction is the way the light travels. At angle 0 it runs along +z, straight against
        // the quad's normal, for full brightness.
        light.Direction = {std::sin(c.angle), 0.0f, std::cos(c.angle)};
        device->SetLight(0, &light);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        ASSERT_EQ(FacingQuad(device, 0.5f, 0xFFFFFFFF), D3D_OK);
        device->EndScene();
        EXPECT_TRUE(Near(Pixel(32, 32), c.expected))
            << c.angle << ": " << std::hex << Pixel(32, 32);
    }
}

// Without vertex colours in the lighting, a black vertex takes the
// material's colours: emissive, ambient by the ambient light, diffuse by the
// lights.
TEST_F(GlDeviceTest, LightingWithoutVertexColoursTakesTheMaterials) {
    struct Case {
        const char* what;
        BOOL colourVertex;
        BOOL lightOn;
        D3DCOLOR ambient;
        D3DCOLORVALUE emissive;
        uint32_t expected;
    };
    // Diffuse (1, 0.5, 0.25) under a white light gives FF, 80, 40. Ambient is 0.5 * 0x80, about
    // 0x40. In the last case the black vertex colour takes the place of the material's diffuse, so
    // the lit quad is black.
    const Case cases[] = {
        {"diffuse by the light", FALSE, TRUE, 0, {0, 0, 0, 0}, 0xFF8040},
        {"ambient by the ambient light", FALSE, FALSE, 0xFF808080, {0, 0, 0, 0}, 0x404040},
        {"emissive", FALSE, FALSE, 0, {0, 0, 1, 0}, 0x0000FF},
        {"vertex colour", TRUE, TRUE, 0, {0, 0, 0, 0}, 0x000000},
    };
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {0, 0, 1};
    // Set once: the cases only switch this light on or off.
    device->SetLight(0, &light);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    for (const Case& c : cases) {
        D3DMATERIAL9 material{};
        material.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
        material.Ambient = {0.5f, 0.5f, 0.5f, 0.0f};
        material.Emissive = c.emissive;
        device->SetMaterial(&material);
        device->SetRenderState(D3DRS_COLORVERTEX, c.colourVertex);
        device->SetRenderState(D3DRS_AMBIENT, c.ambient);
        device->LightEnable(0, c.lightOn);
        // Cleared to green, which no case expects, so a quad that was not drawn cannot pass for
        // the black one.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00, 1.0f, 0);
        device->BeginScene();
        ASSERT_EQ(FacingQuad(device, 0.5f, 0xFF000000), D3D_OK);
        device->EndScene();
        EXPECT_TRUE(Near(Pixel(32, 32), c.expected)) << c.what << ": " << std::hex << Pixel(32, 32);
    }
}

TEST_F(GlDeviceTest, TransformedQuadUsesTheViewportAndPixelCentres) {
    D3DMATRIX scale{};
    // x from -0.5 to 0.5 lands on (x + 1) / 2 * 64, which is 16 to 48.
    scale._11 = scale._22 = 0.5f; // the middle half of the viewport
    scale._33 = scale._44 = 1.0f;
    device->SetTransform(D3DTS_WORLD, &scale);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    FacingQuad(device, 0.5f, 0xFF00FF00);
    device->EndScene();
    const auto pixels = Pixels();
    for (UINT y = 0; y < kSize; ++y) {
        for (UINT x = 0; x < kSize; ++x) {
            // The edges fall exactly on Direct3D 9 pixel centres, which lie at whole coordinates.
            // The top-left rule then takes in 16 and leaves out 48, so a half-pixel shift in the
            // device would show here.
            const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
            ASSERT_EQ(pixels[y * kSize + x], inside ? 0x00FF00u : 0u) << x << "," << y;
        }
    }
}

TEST_F(GlDeviceTest, ClipPlanesCutInWorldSpace) {
    // A point is kept when a*x + b*y + c*z + d >= 0, here when -x >= 0.
    const float keepLeft[4] = {-1, 0, 0, 0}; // keeps x <= 0
    device->SetClipPlane(0, keepLeft);
    // A bit mask, one bit per plane; 1 enables plane 0.
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    FacingQuad(device, 0.5f, 0xFFFFFFFF);
    device->EndScene();
    // Pixel 10 is at x = 10 / 32 - 1 = -0.69 and is kept; pixel 50 is at 0.56 and is cut.
    EXPECT_EQ(Pixel(10, 32), 0xFFFFFFu);
    EXPECT_EQ(Pixel(50, 32), 0u);
}

// The blend values of XYZB1..XYZB5 lie between the position and the colour;
// without vertex blending they are passed over.
TEST_F(GlDeviceTest, BlendValuesInTheVertexFormatAreSteppedOver) {
    for (DWORD betas = 1; betas <= 5; ++betas) {
        SCOPED_TRACE(betas);
        std::vector<float> vertices;
        for (const auto& [x, y] :
             {std::pair{-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}}) {
            vertices.insert(vertices.end(), {x, y, 0.5f});
            // Filler that must not be taken for the colour: the bits of 0.25f are 0x3E800000,
            // which would draw dark red instead of green.
            vertices.insert(vertices.end(), betas, 0.25f);
            // The colour travels as raw bits so that the whole vertex fits in one float array.
            vertices.push_back(std::bit_cast<float>(0xFF00FF00u));
        }
        // The position codes go up in steps of 2 from D3DFVF_XYZRHW (4), with XYZB1 at 6. For
        // betas = 3 this is 10, D3DFVF_XYZB3.
        device->SetFVF((D3DFVF_XYZRHW + 2 * betas) | D3DFVF_DIFFUSE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        // The stride is a quarter of the data: with 3 betas a vertex is 3 + 3 + 1 = 7 floats, 28
        // bytes.
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices.data(),
                                          static_cast<UINT>(vertices.size() / 4 * sizeof(float))),
                  D3D_OK);
        device->EndScene();
        EXPECT_EQ(Pixel(32, 32), 0x00FF00u);
    }
}

namespace {

// A quad's corner with one blend weight and its four matrix indices.
struct BlendedVertex {
    float x, y, z;
    // The share of the first matrix; the second gets what is left, 1 - weight.
    float weight;
    // Takes the place of the second beta, as D3DFVF_LASTBETA_UBYTE4 declares.
    uint8_t indices[4];
    D3DCOLOR colour;
};

D3DMATRIX Moved(float x) {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    // Direct3D multiplies row vectors, so the translation sits in the fourth row.
    m._41 = x;
    return m;
}

} // namespace

// A quarter-screen quad at the middle, moved by world matrices half a screen
// left or right: by weight alone, and by the matrices the vertex names.
TEST_F(GlDeviceTest, VertexBlendingWeighsTheWorldMatrices) {
    D3DCAPS9 caps{};
    device->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.MaxVertexBlendMatrices, 4u);
    // The highest usable index, so matrices 0 to 31 can be named.
    EXPECT_EQ(caps.MaxVertexBlendMatrixIndex, 31u);
    // A move of 0.5 in clip space is 16 of the 64 pixels: the quad centred on column 32 lands on
    // 16 or 48.
    const D3DMATRIX left = Moved(-0.5f);
    const D3DMATRIX right = Moved(0.5f);
    device->SetTransform(D3DTS_WORLDMATRIX(0), &left);
    device->SetTransform(D3DTS_WORLDMATRIX(1), &right);
    // Matrix 3 lets the indexed cases use one that blending by weight alone, which takes 0 and 1
    // in order, would not reach.
    device->SetTransform(D3DTS_WORLDMATRIX(3), &right);
    struct Case {
        DWORD blend;
        BOOL indexed;
        float weight;
        uint8_t first, second; // matrix indices
        UINT litColumn;        // 16 left, 32 middle, 48 right
    } const cases[] = {
        {D3DVBF_1WEIGHTS, FALSE, 1.0f, 0, 0, 16}, {D3DVBF_1WEIGHTS, FALSE, 0.0f, 0, 0, 48},
        {D3DVBF_1WEIGHTS, FALSE, 0.5f, 0, 0, 32}, {D3DVBF_0WEIGHTS, TRUE, 0.0f, 3, 0, 48},
        {D3DVBF_1WEIGHTS, TRUE, 0.5f, 0, 3, 32},  {D3DVBF_1WEIGHTS, TRUE, 1.0f, 3, 0, 48},
    };
    // One format serves the cases without indexing too; there the index bytes are present but must
    // have no effect.
    device->SetFVF(D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_DIFFUSE);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blend << " " << c.indexed << " " << c.weight);
        BlendedVertex quad[4];
        // Half-width 0.25 is 8 pixels, so the quad covers 24 to 40 unmoved, 8 to 24 moved left and
        // 40 to 56 moved right. The three sampled columns each fall inside just one of these.
        const float corners[4][2] = {
            {-0.25f, 0.25f}, {0.25f, 0.25f}, {-0.25f, -0.25f}, {0.25f, -0.25f}};
        for (int i = 0; i < 4; ++i) {
            quad[i] = {corners[i][0], corners[i][1], 0.5f, c.weight, {c.first, c.second, 0, 0},
                       0xFFFFFFFF};
        }
        device->SetRenderState(D3DRS_VERTEXBLEND, c.blend);
        device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, c.indexed);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(BlendedVertex)),
                  D3D_OK);
        device->EndScene();
        const std::vector<uint32_t> pixels = Pixels();
        // The other two columns must stay black, which would catch a quad stretched between the
        // two positions by corners moved differently.
        for (const UINT column : {16u, 32u, 48u}) {
            EXPECT_EQ(pixels[32 * kSize + column], column == c.litColumn ? 0xFFFFFFu : 0u)
                << column;
        }
    }
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
}
