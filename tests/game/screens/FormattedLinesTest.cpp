// Breaking marked-up text into display lines, measured in the game fonts.
#include "game/screens/text/FormattedLines.h"
#include "tests/game/screens/GameFontsFixture.h"

namespace {

using Lines = std::vector<std::string>;

// The fonts have to be loaded before Style() is called, since it looks its font up in the current
// table. The width is measured once in the default font and stays fixed when a tag later changes
// the style.
class FormattedLinesTest : public GameFontsTest {
protected:
    void SetUp() override {
        GameFontsTest::SetUp();
        LoadGameFonts(LoadFonts());
        style = Style("default", 'L', 0, 0);
        ASSERT_NE(style.font, nullptr);
        // Room for "alpha beta " but not for "alpha beta gamma ".
        width = (Width(style, "alpha beta ") + Width(style, "alpha beta gamma ")) / 2;
    }
    // BreakFormattedText also updates the style it is given. As that is the member, a second call
    // in the same test goes on with the font the first one left.
    Lines Break(const std::string& text) {
        Lines lines;
        BreakFormattedText(text, style, width, store, lines);
        return lines;
    }
    TextStyle style;
    int32_t width = 0;
};

TEST_F(FormattedLinesTest, WordsWrapAtBlanksAndTagsEndLines) {
    store.SetText("$name", "gamma delta");
    // A line keeps the blank it was broken at, and text from a variable wraps like text written in
    // place. A word wider than the line is moved to a line of its own but never split. An unclosed
    // tag is dropped, and empty text still gives one line.
    const struct {
        const char* text;
        Lines lines;
    } cases[] = {
        {"", {""}},
        {"alpha beta gamma delta", {"alpha beta ", "gamma delta"}},
        {"One two.<LINE=>Three", {"One two.", "Three"}},
        {"alpha beta <VAR=$name>", {"alpha beta ", "gamma delta"}},
        {"<NVAR=$name>", {"gamma delta"}},
        {"alphabetagammadeltaepsilon", {"alphabetagammadeltaepsilon"}},
        {"x alphabetagammadeltaepsilon", {"x ", "alphabetagammadeltaepsilon"}},
        {"a<LINE=", {"a"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Break(c.text), c.lines) << c.text;
}

TEST_F(FormattedLinesTest, AFontTagInAValueChangesTheStyle) {
    store.SetText("$big", "<FONT=large,C,10,20,300>");
    // The tag from the value stays in the output line for drawing and also takes effect on the
    // style at once. Its blue of 300 is held to 255 there.
    EXPECT_EQ(Break("a <VAR=$big>b"), (Lines{"a <FONT=large,C,10,20,300>b"}));
    EXPECT_EQ(style.font, FontByName("large"));
    EXPECT_EQ(style.alignment, 'C');
    EXPECT_EQ(std::tuple(style.red, style.green, style.blue), std::tuple(10, 20, 255));
    // Twice as wide glyphs: "alpha beta " no longer fits with what follows.
    EXPECT_EQ(Break("alpha beta"), (Lines{"alpha ", "beta"}));
}

TEST_F(FormattedLinesTest, AMissingSpriteTakesNoRoom) {
    EXPECT_EQ(Break("<SPRITE=nosuch,0,0>alpha beta"), (Lines{"alpha beta"}));
}

} // namespace
