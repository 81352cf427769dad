// Point lists: sizes from the state or the vertex, the limits, sprites that
// spread a texture over the point, and sizes scaled by the distance.
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"

namespace {

struct ScreenPoint {
    float x, y, z, rhw;
    float size;
    D3DCOLOR colour;
};
constexpr DWORD kScreenPointFvf = D3DFVF_XYZRHW | D3DFVF_PSIZE | D3DFVF_DIFFUSE;

struct PlainPoint {
    float x, y, z, rhw;
    D3DCOLOR colour;
};

struct WorldPoint {
    float x, y, z;
    D3DCOLOR colour;
};

// Whether the pixels at these distances right of the middle are lit.
std::vector<bool> Reach(const std::vector<uint32_t>& pixels, std::initializer_list<UINT> offsets) {
    std::vector<bool> lit;
    for (UINT offset : offsets) {
        lit.push_back(pixels[32 * 64 + 32 + offset] != 0);
    }
    return lit;
}

} // namespace

class GlPointTest : public GlDeviceTest {
protected:
    // One white point in the middle of the target, of the vertex's size when
    // that is above 0; which pixels right of the middle it lit.
    std::vector<bool> DrawPoint(float vertexSize, std::initializer_list<UINT> offsets) {
        const ScreenPoint sized{32, 32, 0.5f, 1, vertexSize, 0xFFFFFFFF};
        const PlainPoint plain{32, 32, 0.5f, 1, 0xFFFFFFFF};
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        if (vertexSize > 0) {
            device->SetFVF(kScreenPointFvf);
            EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &sized, sizeof sized), D3D_OK);
        } else {
            device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
            EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &plain, sizeof plain), D3D_OK);
        }
        device->EndScene();
        return Reach(Pixels(), offsets);
    }
};

TEST_F(GlPointTest, PointsTakeTheirSizeFromTheStateOrTheVertexWithinTheLimits) {
    using Lit = std::vector<bool>;
    device->SetRenderState(D3DRS_POINTSIZE, FloatBits(1.0f));
    EXPECT_EQ(DrawPoint(0, {0, 1}), (Lit{true, false}));
    device->SetRenderState(D3DRS_POINTSIZE, FloatBits(8.0f));
    EXPECT_EQ(DrawPoint(0, {0, 2, 6}), (Lit{true, true, false}));
    device->SetRenderState(D3DRS_POINTSIZE_MAX, FloatBits(2.0f));
    EXPECT_EQ(DrawPoint(0, {0, 2}), (Lit{true, false}));
    device->SetRenderState(D3DRS_POINTSIZE_MAX, FloatBits(64.0f));
    device->SetRenderState(D3DRS_POINTSIZE, FloatBits(1.0f));
    EXPECT_EQ(DrawPoint(8.0f, {0, 2, 6}), (Lit{true, true, false})); // the vertex's size
    device->SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(4.0f));
    EXPECT_EQ(DrawPoint(1.0f, {0, 1, 4}), (Lit{true, true, false}));
}

// Under fixed function and with a pixel shader bound alike.
TEST_F(GlPointTest, SpritesSpreadTheTextureOverThePoint) {
    IDirect3DTexture9* texture = BindTexels(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    IDirect3DPixelShader9* shader = TexturePixelShader();
    device->SetRenderState(D3DRS_POINTSIZE, FloatBits(16.0f));
    const ScreenVertex point{32, 32, 0.5f, 1, 0xFFFFFFFF, 0.75f, 0.75f};
    device->SetFVF(kScreenFvf);
    for (IDirect3DPixelShader9* pixel : {shader, static_cast<IDirect3DPixelShader9*>(nullptr)}) {
        SCOPED_TRACE(pixel ? "shader" : "fixed function");
        device->SetPixelShader(pixel);
        device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point), D3D_OK);
        device->EndScene();
        EXPECT_EQ(Pixel(28, 28), 0xFF0000u);
        EXPECT_EQ(Pixel(36, 28), 0x00FF00u);
        EXPECT_EQ(Pixel(28, 36), 0x0000FFu);
        EXPECT_EQ(Pixel(36, 36), 0xFFFFFFu);

        // Without sprites the vertex's coordinates hold over the whole point.
        device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
        device->BeginScene();
        device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point);
        device->EndScene();
        EXPECT_EQ(Pixel(28, 28), 0xFFFFFFu);
    }
    device->SetTexture(0, nullptr);
    texture->Release();
    shader->Release();
}

TEST_F(GlPointTest, ScaledPointsShrinkWithTheDistanceToTheEye) {
    // Depth 1..10 with w = z, so a point's distance to the eye is its z.
    D3DMATRIX projection{};
    projection._11 = projection._22 = 1.0f;
    projection._33 = 10.0f / 9.0f;
    projection._34 = 1.0f;
    projection._43 = -10.0f / 9.0f;
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    device->SetRenderState(D3DRS_POINTSCALE_A, FloatBits(0.0f));
    device->SetRenderState(D3DRS_POINTSCALE_C, FloatBits(1.0f));
    device->SetRenderState(D3DRS_POINTSIZE, FloatBits(0.25f)); // 64 * 0.25 / distance pixels
    device->SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(0.0f));
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    struct Case {
        float distance;
        std::vector<bool> lit; // 0, 1, 3 and 6 pixels right of the middle
    };
    const Case cases[] = {{2.0f, {true, true, true, false}}, {4.0f, {true, true, false, false}}};
    for (const Case& c : cases) {
        const WorldPoint point{0, 0, c.distance, 0xFFFFFFFF};
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point), D3D_OK);
        device->EndScene();
        EXPECT_EQ(Reach(Pixels(), {0, 1, 3, 6}), c.lit) << c.distance;
    }
}

// A point size travels in the blend weight's attribute slot: a declaration
// gives one or the other, and a blend weight is no size.
TEST_F(GlPointTest, APointSizeAndABlendWeightShareTheirSlot) {
    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
        float first, second;
    };
    const auto element = [](WORD offset, BYTE type, BYTE usage) {
        return D3DVERTEXELEMENT9{0, offset, type, D3DDECLMETHOD_DEFAULT, usage, 0};
    };
    const D3DVERTEXELEMENT9 position = element(0, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT);
    const D3DVERTEXELEMENT9 colour = element(16, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR);
    const D3DVERTEXELEMENT9 size = element(20, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE);
    const D3DVERTEXELEMENT9 weight = element(24, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_BLENDWEIGHT);
    const D3DVERTEXELEMENT9 end = D3DDECL_END();
    struct Case {
        std::vector<D3DVERTEXELEMENT9> elements;
        HRESULT drawn;
        std::vector<bool> lit; // 0, 2 and 6 pixels right of the middle
    };
    const Case cases[] = {
        {{position, colour, size, end}, D3D_OK, {true, true, false}},
        {{position, colour, weight, end}, D3D_OK, {true, false, false}},
        {{position, colour, size, weight, end}, D3DERR_INVALIDCALL, {false, false, false}},
    };
    const Vertex point{32, 32, 0.5f, 1, 0xFFFFFFFF, 8.0f, 8.0f};
    for (const Case& c : cases) {
        IDirect3DVertexDeclaration9* declaration = nullptr;
        ASSERT_EQ(device->CreateVertexDeclaration(c.elements.data(), &declaration), D3D_OK);
        device->SetVertexDeclaration(declaration);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point), c.drawn);
        device->EndScene();
        EXPECT_EQ(Reach(Pixels(), {0, 2, 6}), c.lit) << c.elements.size();
        device->SetVertexDeclaration(nullptr);
        declaration->Release();
    }
}
