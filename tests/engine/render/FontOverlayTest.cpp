// Printed glyphs shown through their page's sprite and overlay entity: where
// the quads land and in which colour, on the memory device.
#include "tests/engine/render/FontFixture.h"
#include "tests/engine/render/PipelineFixture.h"
#include "tests/support/DrawnVertices.h"

#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"

#include <algorithm>

namespace {

using Quorvane::D3DTLVERTEX_1;
using Rect = QuadRect;

class FontOverlayTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        pipeline.Attach(QV.device);
        font = QV.LoadFont(Archive("sample.pft", SampleEntries()));
        ASSERT_EQ(font->pageCount, 2);
        QV.fontEngine.SetFont(font);
        plat::memd3d::AsMemoryDevice(QV.device)->Log().Clear();
    }
    void TearDown() override {
        pipeline.Detach();
        FontTest::TearDown();
    }

    // The rectangles of the quads drawn so far (two triangles each), sorted.
    static std::vector<Rect> DrawnQuads() {
        std::vector<Rect> quads = QuadBounds(
            DrawnVertices<D3DTLVERTEX_1>(plat::memd3d::AsMemoryDevice(QV.device)->Log()));
        std::sort(quads.begin(), quads.end());
        return quads;
    }

    HubPipeline pipeline;
    Quorvane::QVFont* font = nullptr;
};

TEST_F(FontOverlayTest, PrintCharPutsTheGlyphOnItsPageSpriteOverTheScaledRectangle) {
    QV.fontEngine.SetScale(2.0f);
    QV.fontEngine.SetSpacing(1);
    EXPECT_EQ(QV.fontEngine.PrintChar(10, 20, 5.0f, 'A'), 15);
    const Quorvane::QVSegment* sprite = font->pages[0].sprite->GetSegment(0);
    // Corners 1 to 4: bottom left, bottom right, top right, top left.
    const float corners[5][2] = {{0, 0}, {10, 50}, {24, 50}, {24, 20}, {10, 20}};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(sprite->vertexData[k].screenX, corners[k][0]) << k;
        EXPECT_EQ(sprite->vertexData[k].screenY, corners[k][1]) << k;
        EXPECT_EQ(sprite->vertexData[k].cameraZ, 5.0f) << k;
    }
    const Quorvane::QV_GLYPH& glyph = font->glyphs['A'];
    EXPECT_EQ(sprite->faces[0].u[0], glyph.right);
    EXPECT_EQ(sprite->faces[1].v[2], glyph.top);
    QV.RenderAlphaPolys(1);
    EXPECT_EQ(DrawnQuads(), (std::vector<Rect>{{10, 20, 24, 50}}));
    EXPECT_TRUE(LogLines("ERROR").empty());
}

TEST_F(FontOverlayTest, PrintLaysTheGlyphsOutAlongThePenInThePrintersColour) {
    QV.fontEngine.SetSpacing(1);
    QV.fontEngine.SetDepth(5.0f);
    QV.fontEngine.SetColor(200, 100, 50);
    QV.fontEngine.Print(2, 4, "AxBD"); // x is outside the font: neither drawn nor advanced
    QV.RenderAlphaPolys(1);
    // A 7x15 at 2, B 15x15 at 2 + 8, D 31x7 (page 1) at 10 + 16.
    EXPECT_EQ(DrawnQuads(), (std::vector<Rect>{{2, 4, 9, 19}, {10, 4, 25, 19}, {26, 4, 57, 11}}));
    for (const D3DTLVERTEX_1& vertex :
         DrawnVertices<D3DTLVERTEX_1>(plat::memd3d::AsMemoryDevice(QV.device)->Log())) {
        EXPECT_EQ(vertex.diffuse & 0xFFFFFF, 0xC86432u) << std::hex << vertex.diffuse;
    }
}

} // namespace
