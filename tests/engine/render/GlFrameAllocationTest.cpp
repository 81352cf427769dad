// A frame of the hub drawing a few thousand sprites as screen overlays and
// printed text on the OpenGL device allocates nothing in the platform layer
// once warm. Counted through the address sanitizer's allocation hooks, so
// other builds skip it.
#include "GlPipelineFixture.h"

#include "engine/render/QVFont.h"
#include "engine/scene/QVEntity.h"
#include "tests/support/AllocationCount.h"

namespace {

using Quorvane::QV_RESOURCE_TYPE;

class GlFrameAllocationTest : public GlHubPipelineTest {
protected:
    void TearDown() override {
        for (const QV_RESOURCE_TYPE kind :
             {Quorvane::QV_RESOURCE_FONT, Quorvane::QV_RESOURCE_ENTITY,
              Quorvane::QV_RESOURCE_OBJECT, Quorvane::QV_RESOURCE_MATERIAL,
              Quorvane::QV_RESOURCE_TEXTURE}) {
            QV.DeleteAllResource(kind);
        }
        QV.fontEngine = Quorvane::QVFontEngine{};
        GlHubPipelineTest::TearDown();
    }

    // A sprite entity showing a 4x4 picture of the colour, blended or not.
    Quorvane::QVEntity* Sprite(const char* name, D3DCOLOR colour, int32_t method) {
        QVTexture* texture = SolidTexture(name, colour);
        auto* material =
            static_cast<QVMaterial*>(QV.CreateResource(name, Quorvane::QV_RESOURCE_MATERIAL));
        material->SetRenderMethod(method);
        material->SetColor(255.0f, 255.0f, 255.0f);
        material->SetAlpha(200);
        material->SetTexture(0, texture);
        return QV.CreateEntity(QV.AllocSprite(material), name);
    }
};

TEST_F(GlFrameAllocationTest, AFrameOfOverlaysAndTextDoesNotAllocateInThePlatformLayer) {
    if (!allocation_count::Available()) {
        GTEST_SKIP() << "allocations are counted in address-sanitizer builds";
    }
    Quorvane::QVEntity* sprites[2] = {Sprite("red", 0xFFFF0000, 10),
                                      Sprite("green", 0x8000FF00, 8)};
    ASSERT_NE(sprites[0], nullptr);
    ASSERT_NE(sprites[1], nullptr);
    Quorvane::QVFont* font = QV.LoadFont(std::string(VUX_CONTENT_BUILD_DIR) + "/Gui/prototype.pft");
    ASSERT_GT(font->pageCount, 0);
    QV.fontEngine.SetFont(font);
    QV.fontEngine.SetDepth(2.0f);
    const auto frame = [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | kBackground,
                      1.0f, 0);
        for (int i = 0; i < 3000; ++i) {
            const long x = i % 60;
            const long y = (i / 60) % 60;
            sprites[i % 7 == 0 ? 1 : 0]->ShowOverlay(x, y, x + 4, y + 4,
                                                     2.0f + static_cast<float>(i % 5));
            if (i % 500 == 499) {
                QV.RenderAlphaPolys(1);
            }
        }
        for (int line = 0; line < 10; ++line) {
            QV.fontEngine.Print(2, 2 + line * 3, "FIGURES");
        }
        QV.RenderAlphaPolys(1);
    };
    frame();
    frame();
    ASSERT_TRUE(allocation_count::Start("libvuxplatform"));
    frame();
    EXPECT_EQ(allocation_count::Stop(), 0u);
    // The frame drew: sprites cover the rows from the top, the background
    // shows below them.
    EXPECT_FALSE(Near(Pixel(1, 40), kBackground));
    EXPECT_TRUE(Near(Pixel(30, 62), kBackground));
}

} // namespace
