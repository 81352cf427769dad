// The font table read from gamefonts.csv and the defines, and the text
// operations measured with the 8x8 game font, whose widths are exact.
#include "tests/game/screens/GameFontsFixture.h"

#include "game/app/shared/GameApp.h"

namespace {

// The prefix-measuring cut: every prefix of whole characters measured anew.
std::string CutByPrefixes(const TextStyle& style, const std::string& text, int32_t right) {
    // The slow reference for TruncateToWidth. The character that first passes the limit is added
    // before the check, so it stays in the result, and any text that is not empty keeps at least
    // one character.
    std::string prefix;
    for (size_t at = 0; at < text.size();) {
        size_t size = 1;
        // The lead byte gives the length of a UTF-8 character: 0xC3 is at least 0xC0 but below
        // 0xE0, so two bytes are taken together and no prefix ends inside a character.
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead >= 0xC0)
            size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        prefix += text.substr(at, size);
        at += size;
        if (MeasureTextRect(style, prefix, true).right > right)
            break;
    }
    return prefix;
}

TEST_F(GameFontsTest, TheTableKeepsTheLastDefinitionOfANameAndLoadsAFileOnce) {
    // Names and files are matched without regard to case: the DEFAULT row replaces Default, and
    // GAME.PFT shares the font already loaded from game.pft. The row without an Id is skipped, and
    // the missing file and the path leading out of the folder each leave only a log line. That
    // makes three fonts from two files.
    Write("Logistics/gamefonts.csv", std::string(kFontTable) + "3,DEFAULT,game.pft,2\n"
                                                               "6,Other,GAME.PFT,1\n"
                                                               ",comment row\n\n"
                                                               "4,Gone,missing.pft,1\n"
                                                               "5,Outside,..\\game.pft,1\n");
    GameFonts& table = LoadFonts();
    EXPECT_EQ(CurrentGameFonts, &table);
    ASSERT_EQ(table.fonts.size(), 3u);
    GameFont* font = FontByName("default");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->name, "DEFAULT");
    EXPECT_EQ(font->scale, 2.0f);
    EXPECT_EQ(table.engineFonts.size(), 2u) << "game.pft and large.pft, once each";
    EXPECT_EQ(FontByName("other")->engineFont, font->engineFont);
    EXPECT_EQ(table.plainStyle.font, font);
    const std::string log = LogText();
    EXPECT_NE(log.find("Font file not found NAME:Gone at FILE:missing.pft"), std::string::npos);
    EXPECT_NE(log.find("Font file not found NAME:Outside at FILE:..\\game.pft"), std::string::npos);
    EXPECT_EQ(FontByName("Gone"), nullptr);
    // The log is read again because this message is written by the lookup just above, not by
    // loading the table.
    EXPECT_NE(LogText().find("Font not found Gone"), std::string::npos);
    // Clear also resets the global pointer to the table, so later code cannot reach fonts that are
    // gone.
    table.Clear();
    EXPECT_EQ(CurrentGameFonts, nullptr);
    EXPECT_TRUE(table.engineFonts.empty());
}

TEST_F(GameFontsTest, RolesAndToolTipColoursComeFromTheDefines) {
    GameFonts& table = LoadFonts();
    // The role keeps the name as the defines spell it; the match with "Default" comes from the
    // lookup, which ignores case. A role with no define has an empty name.
    EXPECT_EQ(table.defaultFontName, "default");
    EXPECT_EQ(table.versionFontName, "");
    EXPECT_EQ(table.toolTipColour, Quorvane::QVGraphics::MakeColor(200, 100, 50));
    // Only the red parts of these two colours are defined, and the missing green and blue count as
    // 0.
    EXPECT_EQ(table.toolTipDark, Quorvane::QVGraphics::MakeColor(1, 0, 0));
    EXPECT_EQ(table.toolTipLight, Quorvane::QVGraphics::MakeColor(2, 0, 0));
    EXPECT_EQ(table.plainStyle.font, FontByName("Default"));
}

TEST_F(GameFontsTest, StyleTextsGiveFontAlignmentAndColourAndMarkup) {
    LoadFonts();
    TextStyle style;
    // The parts are font, alignment, red, green and blue. The markup written below uses the
    // table's spelling of the name, "Large", and not the one parsed.
    ASSERT_TRUE(ParseTextStyle("large-R-10-20-30", style));
    EXPECT_EQ(style.font, FontByName("Large"));
    EXPECT_EQ(style.alignment, 'R');
    EXPECT_EQ(style.red + style.green + style.blue, 60);
    std::string markup;
    style.ToMarkup(markup);
    EXPECT_EQ(markup, "<FONT=Large,R,10,20,30>");
    // An empty font part is valid only because the style already has a font. Without one, a text
    // naming an unknown font makes the parse fail.
    ASSERT_TRUE(ParseTextStyle("-L-0-0-0", style)) << "a style with a font keeps it";
    EXPECT_EQ(style.font, FontByName("Large"));
    TextStyle fontless;
    EXPECT_FALSE(ParseTextStyle("nosuch-C-1-2-3", fontless));
}

TEST_F(GameFontsTest, LineHeightScalesTheLetterHeight) {
    Write("Logistics/gamefonts.csv", std::string(kFontTable) + "3,Half,game.pft,1.5\n");
    LoadFonts();
    EXPECT_EQ(LineHeight(Style("Default", 'L', 0, 0)), 7);
    EXPECT_EQ(LineHeight(Style("Large", 'L', 0, 0)), 15);
    // The scale is applied to the letter height of 7 and not to the 8-pixel glyph: 7 x 1.5 is
    // 10.5, cut to 10.
    EXPECT_EQ(LineHeight(Style("Half", 'L', 0, 0)), 10) << "7 x 1.5 truncated";
}

TEST_F(GameFontsTest, MeasuringPlacesTheTextByItsAlignment) {
    LoadFonts();
    const TextStyle left = Style("Default", 'L', 100, 50);
    std::string text = "Wide text";
    // Characters are added only while the width is even. The first one of odd width makes it odd,
    // and the rest are then skipped.
    for (const char extra : std::string("ilW.,:"))
        if (Width(left, text) % 2 == 0)
            text += extra;
    const int32_t width = Width(left, text);
    ASSERT_EQ(width % 2, 1) << "an odd width shows the rounding";
    EXPECT_EQ(Width(left, ""), Width(left, " ")) << "nothing measures as a blank";
    // The centre flag matters only for 'C', where it lifts the top by 7 / 2 = 3, from 50 to 47.
    // Halves are cut: a width of 61 would put the left edge at 100 - 30 = 70. 'R' moves left by
    // the whole width.
    const struct {
        char alignment;
        bool centre;
        int32_t left;
        int32_t top;
    } cases[] = {{'L', true, 100, 50},
                 {'C', false, 100 - width / 2, 50},
                 {'C', true, 100 - width / 2, 50 - 7 / 2},
                 {'R', true, 100 - width, 50}};
    for (const auto& c : cases) {
        const RECT rect = MeasureTextRect(Style("Default", c.alignment, 100, 50), text, c.centre);
        EXPECT_EQ(rect.left, c.left) << c.alignment << c.centre;
        EXPECT_EQ(rect.top, c.top) << c.alignment << c.centre;
        EXPECT_EQ(rect.right - rect.left, width) << c.alignment;
        EXPECT_EQ(rect.bottom - rect.top, 7) << c.alignment;
    }
}

TEST_F(GameFontsTest, PrintTextDrawsAtTheAlignedPositionUnlessTheDepthIsZero) {
    LoadFonts();
    const int32_t width = Width(Style("Default", 'L', 0, 0), "AB");
    // In the last row a depth of 0 leaves the position at the anchor, without the shifts for
    // alignment and centring, and draws nothing. The width and height are still reported.
    const struct {
        char alignment;
        bool centre;
        float depth;
        POINT at;
    } cases[] = {{'L', false, 0.5f, {30, 20}},
                 {'L', true, 0.5f, {30, 20}},
                 {'C', false, 0.5f, {30 - width / 2, 20}},
                 {'C', true, 0.5f, {30 - width / 2, 20 - 3}},
                 {'R', true, 0.5f, {30 - width, 20}},
                 {'C', true, 0.0f, {30, 20}}};
    for (const auto& c : cases) {
        Memory().Log().Clear();
        POINT position{};
        int32_t w = 0;
        int32_t h = 0;
        PrintText(Style("Default", c.alignment, 30, 20), "AB", position, c.depth, &w, &h, c.centre);
        EXPECT_EQ(position.x, c.at.x) << c.alignment << c.centre << c.depth;
        EXPECT_EQ(position.y, c.at.y) << c.alignment << c.centre << c.depth;
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, 7);
        const std::vector<QuadRect> glyphs = Glyphs();
        if (c.depth == 0.0f) {
            EXPECT_TRUE(glyphs.empty());
        } else {
            ASSERT_EQ(glyphs.size(), 2u) << c.alignment;
            EXPECT_EQ(glyphs[0][0], c.at.x);
            EXPECT_EQ(glyphs[0][1], c.at.y);
        }
    }
    // Starting from (1, 1) shows that the call really writes the position. The width and height
    // pointers may be null.
    POINT position{1, 1};
    PrintText(Style("Default", 'C', 30, 20), "", position, 0.5f, nullptr, nullptr, true);
    EXPECT_EQ(position.x, 30) << "an empty text only reports the anchor";
}

TEST_F(GameFontsTest, TruncationSummingAdvancesCutsWhereMeasuringEveryPrefixDoes) {
    LoadFonts();
    const std::string texts[] = {"Hello, world", "iiiiWWWW", "caf\xC3\xA9 au lait", "A", ""};
    for (const char alignment : {'L', 'C', 'R'}) {
        const TextStyle style = Style("Default", alignment, 40, 10);
        for (const std::string& text : texts) {
            // The limits start left of the anchor at 40 and run past the texts. With 'R' every
            // prefix ends at 40, so a limit of 39 leaves one character and 42 leaves the whole
            // text. With 'C' each added character moves the right edge by only about half its
            // width.
            for (int32_t right = 0; right <= 140; right += 3) {
                std::string cut = text;
                TruncateToWidth(style, cut, right);
                EXPECT_EQ(cut, CutByPrefixes(style, text, right))
                    << alignment << " '" << text << "' to " << right;
            }
        }
    }
    std::string text = "Wide";
    TruncateToWidth(Style("Default", 'L', 40, 10), text, 41);
    EXPECT_EQ(text, "W") << "the first character stays even when it is too wide";
}

TEST_F(GameFontsTest, PrintTextClippedPrintsTheCutAtItsMeasuredPlace) {
    LoadFonts();
    const TextStyle style = Style("Default", 'L', 2, 30);
    // The limit lies one pixel short of the end of "ABC": "AB" fits, 'C' crosses it and is still
    // printed, and 'D' is not.
    const int32_t right = 2 + Width(style, "ABC") - 1;
    POINT position{};
    PrintTextClipped(style, position, 0.5f, "ABCDEFG", right);
    EXPECT_EQ(Glyphs().size(), 3u) << "the character crossing the limit stays in";
    EXPECT_EQ(position.x, 2);
    EXPECT_EQ(position.y, 30);
    Memory().Log().Clear();
    PrintTextClipped(style, position, 0.0f, "ABC", 100);
    EXPECT_TRUE(Glyphs().empty());
}

TEST_F(GameFontsTest, TheToolTipBoxSitsAboveItsAnchorAndInsideTheScreen) {
    GameFonts& table = LoadFonts();
    const TextStyle style = Style("Default", 'L', 0, 0);
    const int32_t w = Width(style, "Tip");
    // The text sits its height of 7 plus 2 pixels above the anchor's top, and the anchor is first
    // held to at least 10 both ways: (3, 5) becomes (10, 10) and the text goes to y 1. A tip too
    // wide for the right side is moved back to end 10 pixels before x 1024.
    const struct {
        RECT anchor;
        int32_t x;
        int32_t y;
    } cases[] = {{{3, 5, 40, 40}, 10, 10 - 7 - 2},
                 {{50, 60, 80, 80}, 50, 60 - 7 - 2},
                 {{1020, 60, 1024, 80}, 1024 - w - 10, 60 - 7 - 2}};
    for (const auto& c : cases) {
        Memory().Log().Clear();
        SetPendingToolTip("Tip", table, c.anchor);
        DrawToolTip(0.5f);
        // The corners passed in are inclusive, while a clear rectangle leaves out its right and
        // bottom edges, hence the 1 added to each.
        const auto box = [](int32_t l, int32_t t, int32_t r, int32_t b) {
            return "{{" + std::to_string(l) + "," + std::to_string(t) + "," +
                   std::to_string(r + 1) + "," + std::to_string(b + 1) + "}}";
        };
        const int32_t l = c.x - 1, t = c.y - 1, r = c.x + w + 1, b = c.y + 7 + 1;
        // The order is part of the check: the first bar fills the whole box, and the bottom,
        // right, top and left edges follow, since a later fill would cover them. For the second
        // anchor the text is at (50, 51), so the box starts at (49, 50) and its last row is 59.
        EXPECT_EQ(Bars(),
                  (std::vector<std::string>{box(l, t, r, b), box(l, b, r, b), box(r, t, r, b),
                                            box(l, t, r, t), box(l, t, l, b)}))
            << c.anchor.left;
        // Drawing uses the tip up, so it has to be set again before each frame that should show
        // it.
        EXPECT_TRUE(table.pendingToolTip.empty());
    }
    Memory().Log().Clear();
    DrawToolTip(0.5f);
    EXPECT_TRUE(Bars().empty()) << "nothing pending, nothing drawn";
}

} // namespace
