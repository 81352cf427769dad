// The plain screen kinds driven as the screen manager drives them: toggles,
// text buttons, texts with a variable, variable copies, pictures named by a
// variable, animation frames, progress bars, command widgets and the font
// roles.
#include "tests/game/screens/ScreenWidgetsFixture.h"

#include "game/screens/widgets/CScrText.h"
#include "game/screens/widgets/ScrButtons.h"
#include "game/screens/widgets/ScrPlainWidgets.h"

namespace {

using ScreenKindsTest = ScreenWidgetsTest;

// A style text is font, alignment and the red, green and blue values, joined by dashes; the last
// test of this file takes one apart.
constexpr const char* kWhite = "default-L-255-255-255";

TEST_F(ScreenKindsTest, ACheckBoxFlipsItsNumberAndShowsWhileItIsOn) {
    // The row's last cell names the variable the box flips. Build puts the background at
    // widgets[0], so the first row given is widgets[1] here and in the tests below.
    ScrScreen& screen = Build(
        Background(0, 0, 0), {{"CHECK", "tick.dds", "", "", "1", 10, 10, 10, 10, "", "", "#tick"}});
    CScrObj& check = *screen.widgets[1];
    Open(screen);
    store.SetNumber("#tick", 0);
    EXPECT_FALSE(check.IsOn(0));
    // Starting from 0, three clicks give 1, 0, 1. Each click also reports "#tick" in `changed`,
    // the name a caller needs to refresh whatever else shows that number.
    for (const int32_t expected : {1, 0, 1}) {
        std::string changed;
        EXPECT_EQ(Click(screen, 12, 12, changed), kClickTaken);
        EXPECT_EQ(changed, "#tick");
        EXPECT_EQ(store.GetNumber("#tick"), expected);
        EXPECT_EQ(check.IsOn(0), expected == 1);
    }
    std::string changed;
    // The box covers 10 to 20 both ways, so 30, 30 misses it.
    EXPECT_EQ(Click(screen, 30, 30, changed), kClickNotTaken);
}

TEST_F(ScreenKindsTest, ARadioGroupShowsOnlyTheClickedButton) {
    std::vector<Row> rows;
    // Button i carries the value i and starts at x = 10 * i. A click at x 25 falls in the second
    // one, which spans 20 to 30, so "#pick" becomes 2 and only the button whose value equals it is
    // on.
    for (int i = 1; i <= 3; ++i)
        rows.push_back(
            {"RADIO", "dot.dds", "", "", std::to_string(i), 10 * i, 0, 10, 10, "", "", "#pick"});
    ScrScreen& screen = Build(Background(0, 0, 0), rows);
    Open(screen);
    std::string changed;
    EXPECT_EQ(Click(screen, 25, 5, changed), kClickTaken);
    EXPECT_EQ(store.GetNumber("#pick"), 2);
    EXPECT_FALSE(screen.widgets[1]->IsOn(0));
    EXPECT_TRUE(screen.widgets[2]->IsOn(0));
    EXPECT_FALSE(screen.widgets[3]->IsOn(0));
}

TEST_F(ScreenKindsTest, ATextButtonIsHitOnlyOnItsCaptionAndDrawnOnlyWhileHot) {
    // With no picture file named, "Go" is taken as a caption. The row asks for a box of 200 by 50,
    // but opening the screen shrinks it to the text.
    ScrScreen& screen =
        Build(Background(0, 0, 0),
              {{"BUTTON", "Go", kWhite, "", "0", 10, 10, 200, 50, "", "", "setvar:#speed"}});
    auto& button = static_cast<CScrButt&>(*screen.widgets[1]);
    EXPECT_EQ(button.displayText, "Go");
    EXPECT_TRUE(button.graphicName.empty()) << "the caption is no picture";
    Open(screen);
    const int32_t width = Width(Style("Default", 'L', 0, 0), "Go");
    // The rectangle is exact: left 10 plus the width of "Go", and a height of 7 in place of the
    // row's 50. The point 100, 40 lies in the old box only and so isn't taken.
    EXPECT_EQ(button.rect.right, 10 + width);
    EXPECT_EQ(button.rect.bottom, 17);
    std::string changed;
    EXPECT_EQ(Click(screen, 100, 40, changed), kClickNotTaken)
        << "inside the row's box, off the caption";
    // kClickRunCommand leaves running the command to the caller, while `changed` already names the
    // variable that the command will set.
    EXPECT_EQ(Click(screen, 11, 12, changed), kClickRunCommand);
    EXPECT_EQ(changed, "#speed") << "setvar names the variable it changes";
    // A click doesn't make the button hot; only the flag set below does, and IsOn follows it.
    EXPECT_FALSE(button.IsOn(0));
    button.hot = true;
    EXPECT_TRUE(button.IsOn(0));
    // Emptying the draw log first makes the two glyphs counted below, G and o, the work of this
    // one draw.
    Memory().Log().Clear();
    button.DrawContents(0.5f, 0, nullptr, nullptr);
    const std::vector<QuadRect> glyphs = Glyphs();
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0][0], 10);
    EXPECT_EQ(glyphs[0][1], 10);
}

TEST_F(ScreenKindsTest, ATextShowsALongReferenceInTheVariableStyleAndAShortOneAsItStands) {
    // The two rows differ by a single letter in the reference. "#abc" is expanded and bound, while
    // "#ab" stays in the text as written even though a number of that name exists.
    store.SetNumber("#abc", 42);
    store.SetNumber("#ab", 7);
    ScrScreen& screen =
        Build(Background(0, 0, 0), {{"TEXT", "Men #abc", kWhite, "", "0", 2, 2, 60, 10},
                                    {"TEXT", "Men #ab", kWhite, "", "0", 2, 30, 60, 10}});
    auto& text = static_cast<CScrText&>(*screen.widgets[1]);
    auto& plain = static_cast<CScrText&>(*screen.widgets[2]);
    Open(screen);
    EXPECT_EQ(text.boundVariable, "#abc");
    EXPECT_EQ(text.displayText, "Men 42");
    EXPECT_EQ(plain.boundVariable, "");
    EXPECT_EQ(plain.displayText, "Men #ab");
    const TextStyle plainStyle = Style("Default", 'L', 0, 0);
    // Red 1 with green and blue 255 is the colour 0x01FFFF, different from the white of the text,
    // so the glyphs of the value can be counted apart.
    screen.variableStyle.red = 1;
    screen.variableStyle.green = screen.variableStyle.blue = 255;
    // Clears the draw log before it draws, so each call returns the glyphs of one widget alone.
    const auto drawn = [&](CScrText& widget) {
        Memory().Log().Clear();
        widget.DrawContents(0.5f, 0, widget.textStyle.get(), &screen.variableStyle);
        return Glyphs();
    };
    const std::vector<QuadRect> glyphs = drawn(text);
    // "Men 42" is six glyphs with the space counted, and "42" is drawn again in the variable
    // style, which makes eight.
    EXPECT_EQ(glyphs.size(), 6u + 2u) << "the text, then its value over it";
    EXPECT_EQ(GlyphsInColour(0x01FFFF), 2u) << "the value in the variable style";
    // The value starts after "Men ", at the row's x of 2 plus that width. Two glyphs share this x:
    // the 4 of the full text and the 4 drawn over it. They must coincide or the number would look
    // doubled.
    const long valueX = 2 + Width(plainStyle, "Men ");
    EXPECT_EQ(std::count_if(glyphs.begin(), glyphs.end(),
                            [&](const QuadRect& q) { return q[0] == valueX; }),
              2)
        << "the value lands on its place in the text";
    // With no bound variable there is no second pass: "Men #ab" is seven glyphs.
    EXPECT_EQ(drawn(plain).size(), 7u);
    store.SetNumber("#abc", 5);
    // TextForName is called here for its effect: for a name in linkedNames it expands the row's
    // text again. The empty string it returns means no text of its own, not a failure.
    text.linkedNames[0] = "#abc";
    EXPECT_EQ(text.TextForName("#abc"), "");
    EXPECT_EQ(text.displayText, "Men 5") << "a watched variable expands the text again";
}

TEST_F(ScreenKindsTest, SetVarCopiesANumberOrATextWhenTheScreenOpens) {
    store.SetText("$from", "17");
    // Both rows copy "$from", and the mark on the target decides the form: "#count" receives the
    // number 17, "$copy" the text. Nothing is copied until Open; before that the test only asks
    // IsOn, which is false because the widget never draws.
    ScrScreen& screen =
        Build(Background(), {{"SETVAR", "$from", "", "", "0", 0, 0, 0, 0, "", "", "#count"},
                             {"SETVAR", "$from", "", "", "0", 0, 0, 0, 0, "", "", "$copy"}});
    EXPECT_FALSE(screen.widgets[1]->IsOn(0));
    Open(screen);
    EXPECT_EQ(store.GetNumber("#count"), 17);
    std::string copy;
    EXPECT_EQ(store.GetText("$copy", copy), "17");
    std::string name;
    EXPECT_FALSE(screen.widgets[1]->GraphicName(name)) << "no picture";
}

TEST_F(ScreenKindsTest, AGraphicNamedByAnEmptyVariableIsHidden) {
    ScrScreen& screen = Build(Background(), {{"GRAPHIC", "$portrait", "", "", "0", 0, 0, 9, 9}});
    CScrObj& graphic = *screen.widgets[1];
    // "$portrait" has not been set yet, so the look-up fails, is logged and leaves the graphic
    // invisible. Opening the screen again once the text exists gives the picture's name.
    Open(screen);
    std::string name;
    EXPECT_FALSE(graphic.GraphicName(name));
    EXPECT_FALSE(graphic.visible);
    EXPECT_NE(LogText().find("ERROR Var not found: $portrait"), std::string::npos);
    store.SetText("$portrait", "general.dds");
    Open(screen);
    EXPECT_TRUE(graphic.GraphicName(name));
    EXPECT_EQ(name, "general.dds");
    EXPECT_TRUE(graphic.UsesSourceRect());
}

TEST_F(ScreenKindsTest, FramesShowOneAfterAnotherPacedByTheFirstAskedTwicePerFrame) {
    std::vector<Row> rows;
    // Three frames share one place; the value cell is the frame's number and "anim:20:3" gives the
    // period and the count of frames.
    for (int i = 0; i < 3; ++i)
        rows.push_back(
            {"FRAME", "f.dds", "", "", std::to_string(i), 0, 0, 9, 9, "", "", "anim:20:3"});
    ScrScreen& screen = Build(Background(), rows);
    std::vector<int> shown;
    for (int frame = 0; frame < 6; ++frame) {
        // IsOn is asked for each widget in both passes because the asking itself moves the clock
        // on. Dropping the second pass would halve the pace. From frame 0 to frame 2 there are
        // four asks of 6 ticks, 24 in all, enough to pass 20.
        for (int pass = 0; pass < 2; ++pass) {
            int on = -1;
            for (int i = 1; i <= 3; ++i) {
                // -1 stands for no frame on and 9 for two at once; neither is in the expected row,
                // so both cases fail the test.
                if (screen.widgets[i]->IsOn(6))
                    on = on == -1 ? i - 1 : 9;
            }
            if (pass == 0)
                shown.push_back(on);
        }
    }
    // 12 ticks a frame against a period of 20: a new picture every second frame.
    EXPECT_EQ(shown, (std::vector<int>{1, 1, 2, 2, 0, 0}));
}

TEST_F(ScreenKindsTest, AProgressBarCoversItsShareOfTheRow) {
    store.SetNumber("#done", 25);
    // The last cell reads minimum, value, maximum, and the value may be a variable or a plain
    // number.
    ScrScreen& screen = Build(
        Background(), {{"PROGBAR", "bar.dds", "", "", "0", 0, 0, 200, 10, "", "", "0-#done-100"},
                       {"PROGBAR", "bar.dds", "", "", "0", 0, 0, 200, 10, "", "", "0-500-100"}});
    Open(screen);
    const auto& bar = static_cast<CScrProg&>(*screen.widgets[1]);
    // 25 of 100 is a quarter of the 200-wide row, 50 pixels, so the bar runs from 100 to 150. The
    // second row's 500 is cut to 100 and fills the whole width, up to 300.
    EXPECT_EQ(bar.bar.left, 100);
    EXPECT_EQ(bar.bar.right, 150);
    EXPECT_EQ(static_cast<CScrProg&>(*screen.widgets[2]).bar.right, 300)
        << "limited to the maximum";
}

TEST_F(ScreenKindsTest, ACommandWidgetRunsOnOpenForTheUnitInItsText) {
    ScrScreen& screen =
        Build(Background(), {{"COMMAND", "", "", "", "0", 0, 0, 0, 0, "", "", "setvar:14"},
                             {"COMMAND", "", "", "", "0", 0, 0, 0, 0, "", "", "setvar:#x"}});
    CScrObj& numbered = *screen.widgets[1];
    EXPECT_TRUE(numbered.RunsOnOpen());
    EXPECT_FALSE(numbered.IsOn(0));
    ASSERT_NE(numbered.command, nullptr);
    // The number in the text is two more than the unit id it leads to: 14 gives 12. A text that
    // yields no number counts as 0 and so gives -2.
    EXPECT_EQ(numbered.command->unitId, 12);
    ASSERT_NE(screen.widgets[2]->command, nullptr);
    EXPECT_EQ(screen.widgets[2]->command->unitId, -2);
}

TEST_F(ScreenKindsTest, FontRolesSetTheScreensStylesOnlyWithAUsableStyle) {
    ScrScreen& screen =
        Build(Background(), {{"BASEFONT", "", "large-C-1-2-3", "", "0", 0, 0, 0, 0},
                             {"HIGHFONT", "", "nosuch-C-1-2-3", "", "0", 0, 0, 0, 0},
                             {"VARFONT", "", "", "", "0", 0, 0, 0, 0}});
    // Copied before Open, since opening applies the font rows; the high style must come out
    // unchanged.
    const TextStyle high = screen.highStyle;
    Open(screen);
    // "large-C-1-2-3" sets font, alignment and colour together. An unknown font ("nosuch") or an
    // empty style text leaves the screen's earlier style whole, colour included, instead of taking
    // over part of it.
    EXPECT_EQ(screen.baseStyle.font, FontByName("Large"));
    EXPECT_EQ(screen.baseStyle.alignment, 'C');
    EXPECT_EQ(screen.baseStyle.blue, 3);
    EXPECT_EQ(screen.highStyle.font, high.font);
    EXPECT_EQ(screen.highStyle.blue, 128) << "the default high colour stays";
    EXPECT_EQ(screen.variableStyle.font, FontByName("Default"));
    EXPECT_TRUE(screen.widgets[2]->styleText.empty()) << "a style without a font is dropped";
    EXPECT_FALSE(screen.widgets[1]->IsOn(0));
}

} // namespace
