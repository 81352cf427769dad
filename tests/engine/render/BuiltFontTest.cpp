// The engine GUI's font as the content build makes it with vuxfont.
#include "tests/engine/render/FontFixture.h"

namespace {

using Quorvane::QVFont;

// The font must have been built into this directory before the tests run.
const std::string kBuiltFont = std::string(VUX_CONTENT_BUILD_DIR) + "/Gui/prototype.pft";

class BuiltFontTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        font = QV.LoadFont(kBuiltFont);
        ASSERT_NE(font, nullptr);
        // A failed assertion in SetUp keeps the test body from running, so the tests can use the
        // font and its first page without checking again.
        ASSERT_GT(font->pageCount, 0) << kBuiltFont;
    }

    // The alpha values inside a glyph's rectangle, read from its page texture
    // (A4R4G4B4, widened to 8 bits).
    std::vector<uint8_t> Alpha(uint8_t code) const {
        const Quorvane::QV_GLYPH& glyph = font->glyphs[code];
        IDirect3DTexture9* texture = font->pages[glyph.page].texture->texture;
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<uint8_t> alpha;
        // Right and bottom are exclusive. The result holds the rows one after another without
        // gaps, so its row length is the glyph's width in pixels.
        for (int32_t y = Pixel(glyph.top); y < Pixel(glyph.bottom); ++y) {
            const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
            for (int32_t x = Pixel(glyph.left); x < Pixel(glyph.right); ++x) {
                const int32_t texel = row[x * 2] | row[x * 2 + 1] << 8;
                // The low twelve bits are red, green and blue: every texel must be white, even
                // where it is transparent.
                EXPECT_EQ(texel & 0x0FFF, 0x0FFF) << code;
                // Multiplying by 17 spreads four bits over eight, so 0 stays 0 and 15 becomes 255.
                alpha.push_back(static_cast<uint8_t>((texel >> 12) * 17));
            }
        }
        texture->UnlockRect(0);
        return alpha;
    }

    // Glyph coordinates are fractions of a page 256 pixels wide and high, so 0.125 is pixel 32.
    // Another page size would need another factor here.
    static int32_t Pixel(float coordinate) { return static_cast<int32_t>(coordinate * 256.0f); }

    // Counts the opaque pixels and fails on any value between 0 and 255, since the glyphs have no
    // smoothed edges.
    static int32_t Ink(const std::vector<uint8_t>& alpha) {
        int32_t ink = 0;
        for (const uint8_t a : alpha) {
            ink += a == 255;
            EXPECT_TRUE(a == 0 || a == 255);
        }
        return ink;
    }

    QVFont* font = nullptr;
};

TEST_F(BuiltFontTest, HoldsThePrintableAsciiCharactersOn256PixelPages) {
    EXPECT_STREQ(font->fontName, "prototype");
    EXPECT_EQ(font->lowest, 32);
    EXPECT_EQ(font->highest, 126);
    EXPECT_TRUE(LogLines("font").empty());
    for (int32_t page = 0; page < font->pageCount; ++page) {
        ASSERT_NE(font->pages[page].texture, nullptr);
        EXPECT_EQ(font->pages[page].texture->width, 256);
        EXPECT_EQ(font->pages[page].texture->height, 256);
        EXPECT_EQ(font->pages[page].texture->name, "prototypetp" + std::to_string(page) + ".tga");
    }
    for (int32_t code = 32; code <= 126; ++code) {
        const Quorvane::QV_GLYPH& glyph = font->glyphs[code];
        EXPECT_NE(font->GlyphPage(static_cast<uint8_t>(code)), nullptr) << code;
        EXPECT_LT(glyph.left, glyph.right) << code;
        EXPECT_LE(glyph.right, 1.0f) << code;
        EXPECT_LE(glyph.bottom, 1.0f) << code;
        EXPECT_EQ(font->GlyphHeight(static_cast<uint8_t>(code)), 31) << code;
    }
}

TEST_F(BuiltFontTest, LettersAreWhiteOnTransparentAndAsWideAsTheirInk) {
    EXPECT_EQ(Ink(Alpha(' ')), 0);
    EXPECT_GT(Ink(Alpha('A')), 100);
    EXPECT_GT(Ink(Alpha('.')), 0);
    // The rightmost columns of a cell are blank: they part it from the next.
    const std::vector<uint8_t> alpha = Alpha('M');
    const int32_t width = Pixel(font->glyphs['M'].right) - Pixel(font->glyphs['M'].left);
    // Starts at the last column of the first row and steps by one row: for a width of 8 it visits
    // 7, 15, 23 and so on.
    for (size_t i = static_cast<size_t>(width - 1); i < alpha.size(); i += width) {
        EXPECT_EQ(alpha[i], 0);
    }
    QV.fontEngine.SetFont(font);
    QV.fontEngine.SetSpacing(1);
    // Letters have their own widths; a fixed-width font would fail here.
    EXPECT_LT(QV.fontEngine.GetLetterWidth('i'), QV.fontEngine.GetLetterWidth('m'));
    // Seven columns of ink and a blank one, four times larger, less one, and
    // the spacing; a space is half a cell.
    EXPECT_EQ(QV.fontEngine.GetLetterWidth('W'), 8 * 4 - 1 + 1);
    // Half a cell is 4 columns, so this comes to 16 against 32 for the W.
    EXPECT_EQ(QV.fontEngine.GetLetterWidth(' '), 4 * 4 - 1 + 1);
    // Each letter's width already includes the spacing, so a string is the plain sum, with spacing
    // after its last letter too.
    EXPECT_EQ(QV.fontEngine.GetStringWidth("Hi"),
              QV.fontEngine.GetLetterWidth('H') + QV.fontEngine.GetLetterWidth('i'));
}

} // namespace
