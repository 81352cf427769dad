// The formatted text box made from a layout row: its source lines, scrolling
// and lines appended by code.
#include "game/screens/fonts/TextDrawing.h"
#include "game/screens/widgets/ScrFormat.h"
#include "tests/game/screens/ScreenWidgetsFixture.h"

namespace {

// The source text holds fields parted by colons: first the name that scroll buttons link to, then
// the lines or a special word such as temptextbuff or OpenMajorVP.
class FormatWidgetTest : public ScreenWidgetsTest {
protected:
    // At the screen's corner, inside the 64 x 64 device, when `corner`.
    CScrFormat& Format(const std::string& source, int32_t height = 40, bool corner = false) {
        const int32_t at = corner ? 0 : 100;
        ScrScreen& screen = Build(
            Background(0, at, at),
            {{"FORMAT", "", "default-L-255-255-255", "", "", 0, 0, 200, height, "", "", source}});
        Open(screen);
        auto* format = dynamic_cast<CScrFormat*>(screen.widgets.back().get());
        EXPECT_NE(format, nullptr);
        return *format;
    }
};

TEST_F(FormatWidgetTest, SourceLinesScrollWithinTheirCount) {
    store.SetText("$mid", "Middle");
    CScrFormat& format = Format("items:Start:$mid:End::");
    EXPECT_EQ(format.lines, (std::vector<std::string>{"Start", "Middle", "End"}))
        << "trailing empty lines go";
    EXPECT_TRUE(format.UsesName("items"));
    CScrObj button;
    button.linkName = "items";
    for (const auto& [step, top] : {std::pair(-5, 0), std::pair(1, 1), std::pair(10, 2)}) {
        button.value = step;
        EXPECT_TRUE(format.OnScroll(&button));
        EXPECT_EQ(format.value, top) << step;
    }
    button.linkName = "other";
    EXPECT_FALSE(format.OnScroll(&button));
    EXPECT_EQ(format.RemoveItem("", ""), -1);
    EXPECT_EQ(format.LastItemIndex(), -1);
}

TEST_F(FormatWidgetTest, AppendedLinesKeepTheNewestAtTheBottom) {
    CScrFormat& format = Format("log:temptextbuff", 40);
    // RemoveItem empties the box here, so the twelve lines added next are the only ones and the
    // count below is exact.
    format.RemoveItem("", "");
    for (int i = 0; i < 12; ++i)
        format.AddItem("", "line " + std::to_string(i));
    ASSERT_EQ(format.lines.size(), 12u);
    const int32_t height = LineHeight(*format.textStyle);
    ASSERT_GT(height, 0);
    const int32_t fitting = (40 - 1) / height;
    EXPECT_EQ(format.value, 12 - std::min(fitting, 12)) << "line height " << height;
}

TEST_F(FormatWidgetTest, SelectingAKeyStoresItInTheSourcesVariable) {
    CScrFormat& format = Format("items:OpenMajorVP:$chosen");
    std::string name;
    // The call does two things: it hands back the name of the variable given in the source's third
    // field, and it stores the key under that name.
    format.SelectByKey(name, "key7");
    EXPECT_EQ(name, "$chosen");
    std::string value;
    EXPECT_EQ(store.GetText("$chosen", value), "key7");
}

TEST_F(FormatWidgetTest, DrawingSkipsTheHiddenWordAndLinesAboveTheTop) {
    CScrFormat& format = Format("log:temptextbuff", 60, true);
    format.RemoveItem("", "");
    format.AddItem("", "$key shown");
    format.DrawContents(0.5f, 0, nullptr, nullptr);
    const std::vector<QuadRect> glyphs = Glyphs();
    ASSERT_EQ(glyphs.size(), 5u) << "\"shown\" only";
    // The first visible glyph starts at the box's left edge, so the hidden word takes up no room,
    // nor does the blank after it.
    EXPECT_EQ(glyphs.front()[0], format.rect.left);
    format.AddItem("", "<FONT=large,L,10,20,255>AB<LINE=>CD");
    format.value = 2;
    Memory().Log().Clear();
    format.DrawContents(0.5f, 0, nullptr, nullptr);
    EXPECT_EQ(GlyphsInColour(0x0A14FF), 2u) << "the font set above the top line carries on";
}

} // namespace
