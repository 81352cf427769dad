/*
 * Checks how the font engine measures text, moves the pen, converts UTF-8 and maps glyph corners
 * to sprite faces. The fixture builds a font directly in memory and makes it current, so no
 * archive is read. Glyph rectangles are fractions of a 256-pixel page, and a glyph measures one
 * pixel less than its rectangle in each direction. The conversion and corner tests call static
 * functions and need neither font nor device.
 */
#include "platform/d3d9/memory/MemoryDevice.h"
#include "tests/engine/render/FontFixture.h"

#include <limits>

namespace {

using Quorvane::QVFont;
using Quorvane::QVFontEngine;

// A font in memory: 'A' is 8x16 pixels (7x15), 'B' 16x8, range 'A'..'B',
// and the two UTF-8 bytes of 'é' and its code-page byte 0xE9 are 4 wide.
class FontEngineTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        font = static_cast<QVFont*>(QV.CreateResource("memory", Quorvane::QV_RESOURCE_FONT));
        font->lowest = 'A';
        // The range the engine sees runs from 'A' to 0xE9, so 0xEA is the first code above it.
        font->highest = 0xE9;
        font->glyphs['A'] = Glyph(0, 0, 0, 8, 16);
        font->glyphs['B'] = Glyph(0, 8, 0, 24, 8);
        for (const int32_t code : {0xA9, 0xC3, 0xE9}) {
            font->glyphs[code] = Glyph(0, 0, 0, 5, 8);
        }
        QV.fontEngine.SetFont(font);
    }

    QVFont* font = nullptr;
};

TEST_F(FontEngineTest, GlyphSizesScaleAndSpacingGiveThePenAdvance) {
    // The letter width is 7 plus the spacing, without the scale. The advance is int(7 * scale +
    // spacing): the spacing is not scaled, and the fraction is cut off.
    const struct {
        float scale;
        long spacing;
        long letterWidth;
        long advance;
    } cases[] = {
        {1.0f, 1, 8, 8},  // 7 pixels and one of spacing
        {2.0f, 1, 8, 15}, // 14 pixels
        {0.4f, 1, 8, 3},  // int(2.8 + 1)
        {1.0f, -3, 4, 4}, // spacing may pull letters together
        {1.5f, 0, 7, 10}, // int(10.5)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.spacing);
        QV.fontEngine.SetScale(c.scale);
        QV.fontEngine.SetSpacing(c.spacing);
        EXPECT_EQ(QV.fontEngine.GetLetterWidth('A'), c.letterWidth);
        EXPECT_EQ(QV.fontEngine.GetLetterHeight('A'), 15);
        EXPECT_EQ(QV.fontEngine.PrintChar(10, 20, 1.0f, 'A'), c.advance);
        // Each advance is cut to a whole number before it is added: at scale 0.4 two letters give
        // 3 + 3 = 6, not int(7.6) = 7.
        EXPECT_EQ(QV.fontEngine.GetStringWidth("AA"), 2 * c.advance);
    }
}

TEST_F(FontEngineTest, CharactersOutsideTheRangeNeitherDrawNorAdvance) {
    QV.fontEngine.SetSpacing(1);
    for (const uint8_t code : {uint8_t{'@'}, uint8_t{0xEA}, uint8_t{0}}) {
        EXPECT_EQ(QV.fontEngine.GetLetterWidth(code), 0) << int{code};
        EXPECT_EQ(QV.fontEngine.GetLetterHeight(code), 0) << int{code};
        EXPECT_EQ(QV.fontEngine.PrintChar(0, 0, 1.0f, code), 0) << int{code};
    }
    // The literal is split because a B directly after \xEA would be read as another hex digit.
    // Only A (7 + 1) and B (15 + 1) count.
    EXPECT_EQ(QV.fontEngine.GetStringWidth("@A\xEA"
                                           "B"),
              8 + 16);
    EXPECT_EQ(QV.fontEngine.GetStringWidth(""), 0);
}

TEST_F(FontEngineTest, MeasuringTakesTheBytesAsTheyAreAndStopsAtTheFirstNul) {
    QV.fontEngine.SetSpacing(1);
    // Measuring does not convert, so the two UTF-8 bytes count as two glyphs of 4 + 1 each,
    // although printing turns them into one character.
    EXPECT_EQ(QV.fontEngine.GetStringWidth("\xC3\xA9"), 5 + 5);
    EXPECT_EQ(QV.fontEngine.GetStringWidth(std::string("A\0B", 3)), 8);
}

TEST_F(FontEngineTest, WithoutACurrentFontNothingIsMeasuredOrPrinted) {
    QV.fontEngine.SetFont(nullptr);
    QV.SetAmbientLight(1.0f, 2.0f, 3.0f);
    auto* memory = plat::memd3d::AsMemoryDevice(QV.device);
    ASSERT_NE(memory, nullptr);
    memory->Log().Clear();
    QV.fontEngine.SetColor(200, 100, 50);
    QV.fontEngine.Print(0, 0, "AB");
    // The ambient light is stored blue first, so index 2 holds the red 1. It would differ if Print
    // had left the text colour behind.
    EXPECT_EQ(QV.ambientLight[2], 1.0f);
    EXPECT_EQ(memory->Log().Count("SetPixelShader"), 0u);
    EXPECT_EQ(QV.fontEngine.GetLetterWidth('A'), 0);
    EXPECT_EQ(QV.fontEngine.GetLetterHeight('A'), 0);
    EXPECT_EQ(QV.fontEngine.PrintChar(0, 0, 1.0f, 'A'), 0);
    EXPECT_EQ(QV.fontEngine.GetStringWidth("AB"), 0);
}

TEST_F(FontEngineTest, PrintingClearsThePixelShaderAndGivesTheAmbientColourBack) {
    // The fractions show whether the ambient colour comes back unrounded.
    QV.SetAmbientLight(10.5f, 20.0f, 30.25f);
    auto* memory = plat::memd3d::AsMemoryDevice(QV.device);
    ASSERT_NE(memory, nullptr);
    memory->Log().Clear();
    QV.fontEngine.SetColor(200, 100, 50);
    QV.fontEngine.Print(5, 5, "AB\xC3\xA9");
    // The pixel shader is cleared once for the whole string, not once per glyph.
    EXPECT_EQ(memory->Log().Count("SetPixelShader"), 1u);
    EXPECT_EQ(QV.ambientLight[0], 30.25f);
    EXPECT_EQ(QV.ambientLight[1], 20.0f);
    EXPECT_EQ(QV.ambientLight[2], 10.5f);
}

TEST(FontEngineText, PrintingConvertsUtf8ToTheSystemCodePage) {
    // The expected bytes are those of Windows code page 1252. The last case keeps 1023 characters,
    // which leaves one byte of a 1024-byte buffer for the final NUL.
    const struct {
        std::string text;
        std::string converted;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80"}, // é and the euro sign
        {"\xE4\xB8\xAD", "?"},                        // not in the code page
        {"\xFF"
         "A",
         "?A"},                                           // not UTF-8
        {std::string("ab\0cd", 5), "ab"},                 // ends at the first NUL
        {std::string(3000, 'x'), std::string(1023, 'x')}, // the printer's buffer
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QVFontEngine::ToSystemCodePage(c.text), c.converted) << c.text.substr(0, 16);
    }
}

TEST(FontEngineFaces, TheGlyphCornersGoToTheSpritesTwoFaces) {
    Quorvane::QV_FACE faces[2] = {};
    QVFontEngine::SetGlyphCorners(faces, {0, 0.25f, 0.5f, 0.75f, 1.0f});
    // Corners (bottom right, bottom left, top right) and (top right, bottom
    // left, top left).
    const float u[2][3] = {{0.75f, 0.25f, 0.75f}, {0.75f, 0.25f, 0.25f}};
    // Both faces contain the corners (0.75, 0.5) and (0.25, 1), the two ends of the diagonal they
    // share.
    const float v[2][3] = {{1.0f, 1.0f, 0.5f}, {0.5f, 1.0f, 0.5f}};
    for (int face = 0; face < 2; ++face) {
        for (int corner = 0; corner < 3; ++corner) {
            EXPECT_EQ(faces[face].u[corner], u[face][corner]) << face << corner;
            EXPECT_EQ(faces[face].v[corner], v[face][corner]) << face << corner;
        }
    }
}

TEST_F(FontEngineTest, ExtremeScalesAndRectanglesSaturateInsteadOfOverflowing) {
    const float inf = std::numeric_limits<float>::infinity();
    QV.fontEngine.SetScale(1e30f);
    // An advance too large for the integer is held at 1 << 30, while a scale that is not a number
    // gives a width of 0 below.
    EXPECT_EQ(QV.fontEngine.PrintChar(0, 0, 1.0f, 'A'), 1 << 30);
    QV.fontEngine.SetScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(QV.fontEngine.GetStringWidth("AB"), 0);
    QV.fontEngine.SetScale(1.0f);
    font->glyphs['B'] = {0, -inf, 0.0f, inf, 1e30f};
    // The limit is one lower than for the advance, in line with a glyph measuring one pixel less
    // than its rectangle.
    EXPECT_EQ(QV.fontEngine.GetLetterWidth('B'), (1 << 30) - 1);
    EXPECT_EQ(QV.fontEngine.GetLetterHeight('B'), (1 << 30) - 1);
}

} // namespace
