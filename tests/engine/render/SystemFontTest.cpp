// System fonts: made per call, kept through a device loss, empty when the
// font object cannot be made; "Ag" drawn on the OpenGL device, and the
// layout flags: word breaking, clipping, alignment and fitted rectangles.
#include "GlPipelineFixture.h"
#include "PipelineFixture.h"

#include "engine/render/QVXFont.h"

namespace {

using Quorvane::QVXFont;

// Each call adds another font to the hub, even under the same name, so the tests delete the fonts
// they made.
QVXFont* Sans(int height = 20) {
    return QV.CreateXFont(height, 0, FW_NORMAL, 1, 0, 0, 0, 0, 0, "DejaVu Sans");
}

// Two requests with identical settings must give two records with two font objects. The loss and
// reset calls must keep the same object, since callers may still hold the pointer.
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
    // Loose bounds, because the exact metrics depend on the installed font.
    EXPECT_GT(metrics.tmAscent, 10);
    EXPECT_GT(metrics.tmDescent, 0);
    EXPECT_EQ(first->PreloadCharacters(32, 127), D3D_OK);
    // A count of -1 means that the text runs to its terminating zero.
    EXPECT_EQ(first->PreloadText("Ag", -1), D3D_OK);
    ID3DXFont* object = first->font;
    first->OnLostDevice();
    first->OnResetDevice();
    EXPECT_EQ(first->font, object);
    // Cleared after the preloading, so the one DrawPrimitiveUP counted below belongs to this draw:
    // both letters go out in a single call.
    Memory().Log().Clear();
    RECT rect{2, 2, 60, 30};
    first->DrawTextA(nullptr, "Ag", -1, &rect, 0, 0xFFFFFFFF);
    ASSERT_EQ(Calls({"DrawPrimitiveUP"}).size(), 1u);
    // The device keeps the states it had.
    EXPECT_EQ(Memory().State().render[D3DRS_ZENABLE], QV.renderStateCache[D3DRS_ZENABLE]);
    // The fitted rectangle of two lines.
    RECT fit{0, 0, 0, 0};
    // DT_CALCRECT measures instead of drawing and writes the result back, so the empty rectangle
    // grows to two line heights.
    object->DrawTextA(nullptr, "Ag\nAg", -1, &fit, DT_CALCRECT, 0);
    EXPECT_EQ(fit.bottom, 2 * metrics.tmHeight);
    EXPECT_GT(fit.right, 0);
    QV.DeleteAllResource(Quorvane::QV_RESOURCE_XFONT);
}

// CreateXFont still returns a record when the font object cannot be made, and logs one line.
// Drawing, loss and reset then do nothing, while measuring and preloading report failure.
TEST_F(PipelineTest, AFontWithoutItsObjectDoesNothingAndFails) {
    IDirect3DDevice9* device = QV.device;
    // The device is missing just while the font is created. It is put back before the other calls,
    // so their failure comes from the missing font object and not from a missing device.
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
    // Deleting the record also removes its name from the lookup.
    EXPECT_EQ(QV.FindResource("DejaVu Sans", Quorvane::QV_RESOURCE_XFONT), nullptr);
}

// Adds nothing to its base; it gives these tests their own suite name and serves as the base of
// the layout fixture.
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
            // The shift leaves the red part of the pixel. White text above 0x80 counts as ink,
            // which skips faint smoothed edges.
            if ((pixels[y * kSize + x] >> 16) > 0x80) {
                // The text starts at x = 4, and column 24 parts the A from the g at this size.
                const int half = x < 24 ? 0 : 1;
                ++inked[half];
                // Rows are visited from top to bottom, so the last assignment is the lowest inked
                // row of that half.
                lowest[half] = y;
            }
        }
    }
    EXPECT_GT(inked[0], 20);
    EXPECT_GT(inked[1], 20);
    // The A stands on the baseline, so the g must reach more than three rows below it.
    EXPECT_GT(lowest[1], lowest[0] + 3);
    QV.DeleteAllResource(Quorvane::QV_RESOURCE_XFONT);
}

// The box of the pixels that text in white inked, as left, top, right and
// bottom (exclusive); all -1 when nothing was inked.
struct Ink {
    int left = -1, top = -1, right = -1, bottom = -1;
    // The rows with ink, counted in runs separated by blank rows.
    int lines = 0;
};

// Keeps one small font and its line height for the layout tests, so that expected positions are
// stated in lines rather than fixed pixels.
class GlSystemFontLayoutTest : public GlSystemFontTest {
protected:
    void SetUp() override {
        GlSystemFontTest::SetUp();
        font = Sans(11);
        ASSERT_NE(font->font, nullptr);
        TEXTMETRICA metrics{};
        font->GetTextMetricsA(&metrics);
        lineHeight = metrics.tmHeight;
    }
    void TearDown() override {
        // The fonts go while the hub and its device still exist; the base class takes those down
        // next.
        QV.DeleteAllResource(Quorvane::QV_RESOURCE_XFONT);
        GlSystemFontTest::TearDown();
    }

    // Calls the font object directly, so the test sees the returned text height. The rectangle is
    // passed by value, so a caller can use a literal and keeps its own copy unchanged.
    INT Draw(const char* text, RECT rect, DWORD format) {
        return font->font->DrawTextA(nullptr, text, -1, &rect, format, 0xFFFFFFFF);
    }

    // Reads the whole target, so the caller must clear it between two draws that are measured
    // separately.
    Ink Inked() {
        const std::vector<uint32_t> pixels = Pixels();
        Ink ink;
        bool previousRow = false;
        for (int y = 0; y < static_cast<int>(kSize); ++y) {
            bool row = false;
            for (int x = 0; x < static_cast<int>(kSize); ++x) {
                if ((pixels[y * kSize + x] >> 16) > 0x60) {
                    row = true;
                    // The first inked pixel has to replace -1 explicitly, because a minimum with
                    // -1 would stay at -1. The right edge needs no such case, as it takes a
                    // maximum.
                    ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                    ink.right = std::max(ink.right, x + 1);
                    ink.top = ink.top < 0 ? y : ink.top;
                    ink.bottom = y + 1;
                }
            }
            // A line starts where an inked row follows a blank one: ink in rows 4 to 11 and 15 to
            // 22 counts as two.
            ink.lines += row && !previousRow ? 1 : 0;
            previousRow = row;
        }
        return ink;
    }

    QVXFont* font = nullptr;
    int lineHeight = 0;
};

TEST_F(GlSystemFontLayoutTest, AParagraphBreaksAtWordsAndIsClippedAtTheRectangle) {
    // No descenders, so that blank rows part the lines.
    const char* paragraph = "ab cd ef hk lm no ab cd";
    // The rectangle is 36 pixels wide and has no height; measuring with word breaks keeps the text
    // within that width and moves the bottom down.
    RECT fitted{4, 2, 40, 2};
    const INT calculated =
        font->font->DrawTextA(nullptr, paragraph, -1, &fitted, DT_WORDBREAK | DT_CALCRECT, 0);
    ASSERT_GE(calculated, 3 * lineHeight);
    EXPECT_EQ(fitted.bottom - fitted.top, calculated);
    EXPECT_LE(fitted.right, 40);

    // Unclipped, the drawn lines take the calculated height.
    EXPECT_EQ(Draw(paragraph, {4, 2, 40, 62}, DT_WORDBREAK), calculated);
    Ink whole = Inked();
    EXPECT_EQ(whole.lines, calculated / lineHeight);
    EXPECT_GE(whole.left, 4);
    EXPECT_LE(whole.right, 40);
    // The last ink must lie inside the last line's cell, which shows that no line was lost at the
    // end.
    EXPECT_GT(whole.bottom, 2 + calculated - lineHeight);
    EXPECT_LE(whole.bottom, 2 + calculated);

    // A rectangle one and a half lines high shows two lines, cut at its bottom.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | kBackground, 1.0f, 0);
    // With a line height of 12 the bottom is 2 + 12 + 6 = 20, halfway through the second line.
    const int bottom = 2 + lineHeight + lineHeight / 2;
    // Clipping changes what is shown but not the result: the return value is still the height of
    // the whole paragraph.
    EXPECT_EQ(Draw(paragraph, {4, 2, 40, bottom}, DT_WORDBREAK), calculated);
    Ink clipped = Inked();
    EXPECT_EQ(clipped.lines, 2);
    EXPECT_LE(clipped.bottom, bottom);
    // Ink must come within a pixel of the edge, so the second line is cut there and not dropped.
    EXPECT_GT(clipped.bottom, bottom - 2);
}

// DT_LEFT and DT_TOP are zero and cannot be tested as bits, so the first case is reached through
// the final else. The rectangle runs from 4 to 60, which puts its centre at 32; the -1 centres are
// never read. Vertical limits allow half a line, since the ink does not fill its line's cell.
TEST_F(GlSystemFontLayoutTest, LinesAlignLeftCentreAndRightAndVertically) {
    struct Case {
        DWORD format;
        int centreX; // of the ink, within 2 pixels
        int centreY;
    };
    const RECT rect{4, 4, 60, 60};
    for (const Case& c : {Case{DT_LEFT | DT_TOP, -1, -1}, Case{DT_CENTER | DT_VCENTER, 32, 32},
                          Case{DT_RIGHT | DT_BOTTOM, -1, -1}}) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | kBackground, 1.0f, 0);
        Draw("HH", rect, c.format);
        const Ink ink = Inked();
        // Stops when nothing was inked, as the checks below would then compare against -1.
        ASSERT_GE(ink.left, 0) << c.format;
        if (c.format & DT_CENTER) {
            EXPECT_NEAR((ink.left + ink.right) / 2, c.centreX, 2);
            EXPECT_NEAR((ink.top + ink.bottom) / 2, c.centreY, lineHeight / 2);
        } else if (c.format & DT_RIGHT) {
            EXPECT_NEAR(ink.right, rect.right, 2);
            EXPECT_GT(ink.bottom, rect.bottom - lineHeight / 2);
        } else {
            EXPECT_NEAR(ink.left, rect.left, 2);
            EXPECT_LT(ink.top, rect.top + lineHeight / 2);
        }
    }
}

TEST_F(GlSystemFontLayoutTest, ASingleLineIsClippedNeverWrappedAndAnEmptyRectangleDrawsNothing) {
    const char* words = "HH HH HH HH HH HH";
    // DT_SINGLELINE wins over DT_WORDBREAK: the text stays on one line and is cut at x = 30.
    Draw(words, {4, 4, 30, 60}, DT_SINGLELINE | DT_WORDBREAK);
    const Ink ink = Inked();
    EXPECT_EQ(ink.lines, 1);
    EXPECT_LT(ink.bottom, 4 + lineHeight);
    EXPECT_LE(ink.right, 30);
    // Ink close to the right edge shows that the line was cut by the rectangle and did not end
    // early at a word.
    EXPECT_GT(ink.right, 24);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | kBackground, 1.0f, 0);
    // The first rectangle has no width and the second has its bottom above its top; both return 0,
    // and one scan afterwards covers the two draws.
    EXPECT_EQ(Draw(words, {30, 4, 30, 60}, DT_WORDBREAK), 0);
    EXPECT_EQ(Draw(words, {30, 40, 60, 20}, 0), 0);
    EXPECT_EQ(Inked().lines, 0);
    // Without clipping the rectangle only places the text.
    EXPECT_EQ(Draw("HH", {30, 20, 30, 20}, DT_NOCLIP), lineHeight);
    EXPECT_EQ(Inked().lines, 1);
}

} // namespace
