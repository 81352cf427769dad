// Faces drawn through the software pipeline and the alpha pass onto the
// OpenGL device: what the screen shows.
#include "GlPipelineFixture.h"

namespace {

constexpr D3DCOLOR kOpaqueRed = 0xFFFF0000;
constexpr D3DCOLOR kClearGreen = 0x0000FF00;

class GlPipelineTest : public GlHubPipelineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GlHubPipelineTest::SetUp());
        MakeTexture();
    }
    void TearDown() override {
        if (texture.texture) {
            texture.texture->Release();
            texture.texture = nullptr;
        }
        GlHubPipelineTest::TearDown();
    }

    // Two texels: opaque red on the left, fully transparent green on the right.
    void MakeTexture() {
        ASSERT_EQ(device->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                        &texture.texture, nullptr),
                  D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture.texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        auto* texels = static_cast<D3DCOLOR*>(locked.pBits);
        texels[0] = kOpaqueRed;
        texels[1] = kClearGreen;
        texture.texture->UnlockRect(0);
    }

    // A corner at a pixel position, inside the view at depth 10.
    void Place(int i, float x, float y) {
        QV_VERTEX_DATA& d = corners[i].data;
        d = QV_VERTEX_DATA{};
        d.screenX = x;
        d.screenY = y;
        d.cameraZ = 10.0f;
        d.reciprocalZ = 0.1f;
        corners[i].vertex.data = &d;
    }

    // The quad (8,8)-(56,56) as two front faces of one material, drawn
    // through the alpha list.
    void DrawQuad(int32_t method, uint8_t alpha) {
        material.SetRenderMethod(method);
        material.SetColor(255.0f, 255.0f, 255.0f);
        material.SetAlpha(alpha);
        material.SetTexture(0, &texture);
        Place(0, 8, 8);   // top left
        Place(1, 56, 8);  // top right
        Place(2, 8, 56);  // bottom left
        Place(3, 56, 56); // bottom right
        const struct {
            int c[3];
            float u[3];
            float v[3];
        } shapes[2] = {{{0, 1, 2}, {0, 1, 0}, {0, 0, 1}}, {{1, 3, 2}, {1, 1, 0}, {0, 1, 1}}};
        QV_FACE faces[2] = {};
        for (int f = 0; f < 2; ++f) {
            faces[f].frontMaterial = faces[f].backMaterial = &material;
            for (int i = 0; i < 3; ++i) {
                faces[f].corners[i] = &corners[shapes[f].c[i]].vertex;
                faces[f].u[i] = shapes[f].u[i];
                faces[f].v[i] = shapes[f].v[i];
            }
        }
        EXPECT_TRUE(QV.AddElement(faces, nullptr, nullptr, 2));
        EXPECT_EQ(QV.alphaElementCount, 2);
        QV.RenderAlphaPolys(1);
    }

    QVTexture texture;
    QVMaterial material;
    Corner corners[4];
};

TEST_F(GlPipelineTest, TheDecalMethodDropsTransparentTexels) {
    DrawQuad(10, 255);
    EXPECT_TRUE(Near(Pixel(16, 32), 0xFF0000)) << std::hex << Pixel(16, 32);
    EXPECT_TRUE(Near(Pixel(48, 32), 0x0000FF)) << std::hex << Pixel(48, 32);
    EXPECT_TRUE(Near(Pixel(4, 32), 0x0000FF)) << std::hex << Pixel(4, 32);
}

TEST_F(GlPipelineTest, TheTranslucentTextureMethodBlendsByTheMaterialsAlpha) {
    DrawQuad(38, 128);
    const uint32_t left = Pixel(16, 32);
    const uint32_t right = Pixel(48, 32);
    EXPECT_NEAR(static_cast<int>(left >> 16), 128, 2) << std::hex << left;
    EXPECT_NEAR(static_cast<int>(left & 0xFF), 127, 2) << std::hex << left;
    EXPECT_NEAR(static_cast<int>((right >> 8) & 0xFF), 128, 2) << std::hex << right;
    EXPECT_NEAR(static_cast<int>(right & 0xFF), 127, 2) << std::hex << right;
}

} // namespace
