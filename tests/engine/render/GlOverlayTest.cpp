// Screen overlays and printed text on the OpenGL device: what the screen shows.
#include "GlPipelineFixture.h"

#include "engine/render/QVFont.h"
#include "engine/scene/QVEntity.h"

namespace {

using Quorvane::QV_RESOURCE_TYPE;

// Draws a sprite overlay and a two-letter string through the global hub QV and checks the frame
// read back, pixel by pixel. RedOverlay builds the texture, material, sprite and entity for the
// first test, while the second sets up the hub's font engine and runs the alpha pass itself. What
// both make is stored in the hub, so TearDown clears it there before the base fixture detaches the
// device.
constexpr D3DCOLOR kOpaqueRed = 0xFFFF0000;

class GlOverlayTest : public GlHubPipelineTest {
protected:
    void TearDown() override {
        // Users are deleted before what they use: the entity before its sprite object, that before
        // the material, and the material before its texture.
        for (const QV_RESOURCE_TYPE kind :
             {Quorvane::QV_RESOURCE_FONT, Quorvane::QV_RESOURCE_ENTITY,
              Quorvane::QV_RESOURCE_OBJECT, Quorvane::QV_RESOURCE_MATERIAL,
              Quorvane::QV_RESOURCE_TEXTURE}) {
            QV.DeleteAllResource(kind);
        }
        // The text test leaves its font, spacing, depth and colour in the hub's engine; a default
        // one keeps them out of the next test.
        QV.fontEngine = Quorvane::QVFontEngine{};
        QV.SetTextureFormat(0);
        GlHubPipelineTest::TearDown();
    }

    // An opaque red 4x4 picture shown by a sprite entity with the decal method.
    Quorvane::QVEntity* RedOverlay() {
        QVTexture* texture = SolidTexture("red", kOpaqueRed);
        auto* material =
            static_cast<QVMaterial*>(QV.CreateResource("red", Quorvane::QV_RESOURCE_MATERIAL));
        material->SetRenderMethod(10);
        // White at alpha 255 adds no tint, so the texture's own red is what the screen must show.
        material->SetColor(255.0f, 255.0f, 255.0f);
        material->SetAlpha(255);
        material->SetTexture(0, texture);
        return QV.CreateEntity(QV.AllocSpriteExact(material), "overlay");
    }
};

TEST_F(GlOverlayTest, AnExactOverlayCoversExactlyItsPixelBlock) {
    Quorvane::QVEntity* overlay = RedOverlay();
    ASSERT_NE(overlay, nullptr);
    overlay->ShowOverlayExact(8, 16, 40, 48, 2.0f);
    const std::vector<uint32_t> pixels = Pixels();
    int wrong = 0;
    for (UINT y = 0; y < kSize; ++y) {
        for (UINT x = 0; x < kSize; ++x) {
            // Right and bottom are exclusive: 8 to 40 covers columns 8..39, and 16 to 48 rows
            // 16..47.
            const bool inside = x >= 8 && x < 40 && y >= 16 && y < 48;
            const uint32_t expected = inside ? 0xFF0000 : kBackground;
            if (!Near(pixels[y * kSize + x], expected)) {
                ADD_FAILURE() << x << "," << y << ": " << std::hex << pixels[y * kSize + x];
                // Ten reports are enough; a block shifted as a whole would otherwise log hundreds
                // of pixels.
                if (++wrong == 10) {
                    return;
                }
            }
        }
    }
}

TEST_F(GlOverlayTest, PrintedTextShowsInThePrintersColourInsideItsGlyphs) {
    Quorvane::QVFont* font = QV.LoadFont(std::string(VUX_CONTENT_BUILD_DIR) + "/Gui/prototype.pft");
    ASSERT_GT(font->pageCount, 0);
    QV.fontEngine.SetFont(font);
    QV.fontEngine.SetSpacing(1);
    QV.fontEngine.SetDepth(2.0f);
    QV.fontEngine.SetColor(255, 160, 0);
    QV.fontEngine.Print(2, 10, "HI");
    // The letters reach the screen in this alpha pass, so it has to run between Print and Pixels.
    QV.RenderAlphaPolys(1);
    const long h = QV.fontEngine.GetLetterHeight('H');
    const long split = 2 + QV.fontEngine.GetStringWidth("H");
    const long end = split + QV.fontEngine.GetStringWidth("I");
    const std::vector<uint32_t> pixels = Pixels();
    int ink[2] = {0, 0};
    for (UINT y = 0; y < kSize; ++y) {
        for (UINT x = 0; x < kSize; ++x) {
            const uint32_t pixel = pixels[y * kSize + x];
            if (Near(pixel, kBackground)) {
                continue;
            }
            EXPECT_TRUE(Near(pixel, 0xFFA000)) << x << "," << y << ": " << std::hex << pixel;
            const bool inText = static_cast<long>(y) >= 10 && static_cast<long>(y) < 10 + h &&
                                static_cast<long>(x) >= 2 && static_cast<long>(x) < end;
            EXPECT_TRUE(inText) << x << "," << y;
            ++ink[static_cast<long>(x) < split ? 0 : 1];
        }
    }
    // Both letters are there, each as strokes rather than a filled cell.
    for (const int count : ink) {
        EXPECT_GT(count, 60);
        // The upper bound grows with the letter height: at a height of 20 it is 320 pixels, a
        // filled cell 16 wide.
        EXPECT_LT(count, h * 16);
    }
}

} // namespace
