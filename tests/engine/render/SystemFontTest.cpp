// System fonts: made per call, kept through a device loss, empty when the
// font object cannot be made; "Ag" drawn on the OpenGL device.
#include "GlPipelineFixture.h"
#include "PipelineFixture.h"

#include "engine/render/QVXFont.h"

namespace {

using Quorvane::QVXFont;

QVXFont* Sans(int height = 20) {
    return QV.CreateXFont(height, 0, FW_NORMAL, 1, 0, 0, 0, 0, 0, "DejaVu Sans");
}

TEST_F(PipelineTest, EachCallMakesItsOwnFontThatOutlivesADeviceLoss) {
    QVXFont* first = Sans();
    QVXFont* second = Sans();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, second);
    EXPECT_EQ(first->name, "DejaVu Sans");
    EXPECT_EQ(second->name, "DejaVu Sans");
    ASSERT_NE(first->font, nullptr);
    EXPECT_NE(first->font, second->font);
    TEXTMETRICA metrics{};
    EXPECT_TRUE(first->GetTextMetricsA(&metrics));
    EXPECT_GT(metrics.tmAscent, 10);
    EXPECT_GT(metrics.tmDescent, 0);
    EXPECT_EQ(first->PreloadCharacters(32, 127), D3D_OK);
    EXPECT_EQ(first->PreloadText("Ag", -1), D3D_OK);
    ID3DXFont* object = first->font;
    first->OnLostDevice();
    first->OnResetDevice();
    EXPECT_EQ(first->font, object);
    Memory().Log().Clear();
    RECT rect{2, 2, 60, 30};
    first->DrawTextA(nullptr, "Ag", -1, &rect, 0, 0xFFFFFFFF);
    ASSERT_EQ(Calls({"DrawPrimitiveUP"}).size(), 1u);
    // The device keeps the states it had.
    EXPECT_EQ(Memory().State().render[D3DRS_ZENABLE], QV.renderStateCache[D3DRS_ZENABLE]);
    // The fitted rectangle of two lines.
    RECT fit{0, 0, 0, 0};
    object->DrawTextA(nullptr, "Ag\nAg", -1, &fit, DT_CALCRECT, 0);
    EXPECT_EQ(fit.bottom, 2 * metrics.tmHeight);
    EXPECT_GT(fit.right, 0);
    QV.DeleteAllResource(Quorvane::QV_RESOURCE_XFONT);
}

TEST_F(PipelineTest, AFontWithoutItsObjectDoesNothingAndFails) {
    IDirect3DDevice9* device = QV.device;
    QV.device = nullptr;
    QV.log.Clear();
    QVXFont* empty = Sans();
    QV.device = device;
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->font, nullptr);
    EXPECT_EQ(QV.log.GetCount(), 1);
    RECT rect{0, 0, 10, 10};
    empty->DrawTextA(nullptr, "Ag", -1, &rect, 0, 0xFFFFFFFF);
    TEXTMETRICA metrics{};
    EXPECT_FALSE(empty->GetTextMetricsA(&metrics));
    EXPECT_NE(empty->PreloadGlyphs(0, 10), D3D_OK);
    EXPECT_NE(empty->PreloadText("A", 1), D3D_OK);
    empty->OnLostDevice();
    empty->OnResetDevice();
    EXPECT_EQ(Calls({"DrawPrimitiveUP"}), std::vector<std::string>{});
    QV.DeleteResource(empty);
    EXPECT_EQ(QV.FindResource("DejaVu Sans", Quorvane::QV_RESOURCE_XFONT), nullptr);
}

class GlSystemFontTest : public GlHubPipelineTest {};

TEST_F(GlSystemFontTest, AgShowsBothLettersWithTheDescenderBelowTheLine) {
    QVXFont* font = Sans(32);
    ASSERT_NE(font->font, nullptr);
    RECT rect{4, 4, 60, 60};
    font->DrawTextA(nullptr, "Ag", -1, &rect, 0, 0xFFFFFFFF);
    const std::vector<uint32_t> pixels = Pixels();
    int lowest[2] = {-1, -1};
    int inked[2] = {0, 0};
    for (int y = 0; y < static_cast<int>(kSize); ++y) {
        for (int x = 0; x < static_cast<int>(kSize); ++x) {
            if ((pixels[y * kSize + x] >> 16) > 0x80) {
                const int half = x < 24 ? 0 : 1;
                ++inked[half];
                lowest[half] = y;
            }
        }
    }
    EXPECT_GT(inked[0], 20);
    EXPECT_GT(inked[1], 20);
    EXPECT_GT(lowest[1], lowest[0] + 3);
    QV.DeleteAllResource(Quorvane::QV_RESOURCE_XFONT);
}

} // namespace
