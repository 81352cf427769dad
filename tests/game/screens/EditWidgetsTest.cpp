// Entry boxes and spins: key sequences, UTF-8 characters, cutting to the
// width, masking, the sideways scrolling box, variable syncing, and the
// spin's range and list modes.
#include "tests/game/screens/ScreenWidgetsFixture.h"

#include "game/screens/widgets/ScrEdits.h"
#include "game/screens/widgets/ScrSpin.h"

namespace {

// The width of a glyph of the default font; the device clips at x 64.
constexpr int32_t kChar = 7;

// On the screens built here widgets[0] is the background and widgets[1] the row under test, which
// is why the casts take index 1. Setting displayText or caret directly skips the key handling, so
// a test can start from a state that typing would not reach.
class EditWidgetsTest : public ScreenWidgetsTest {
protected:
    // An entry box at (10, 10), `width` wide, over "$name".
    CScrEdit& MakeEdit(const std::string& keyword, int32_t width = 400,
                       const std::string& extra = "") {
        ScrScreen& screen =
            Build(Background(0, 0, 0),
                  {{keyword, "$name", "", "", "0", 10, 10, width, 10, "", "", extra}});
        Open(screen);
        return static_cast<CScrEdit&>(*screen.widgets[1]);
    }
    // The codes go in as one batch, and ProcessKeys must use up the whole queue, ignored codes
    // included. One left behind would be typed into the box by the next call.
    static void Type(CScrEdit& edit, const std::vector<int32_t>& codes) {
        App.messageInput = codes;
        edit.ProcessKeys();
        EXPECT_TRUE(App.messageInput.empty());
    }
    // The log is cleared first so that the quads returned belong to this draw alone. Drawing is
    // not read-only for an EDIT box: it can shorten displayText, so the text has to be checked
    // with that in mind.
    std::vector<QuadRect> Draw(CScrEdit& edit) {
        Memory().Log().Clear();
        TextStyle style = Style("Default", 'L', 0, 0);
        edit.DrawContents(1.0f, 0, &style, nullptr);
        return Glyphs();
    }
};

TEST_F(EditWidgetsTest, KeySequencesEditAroundTheCaret) {
    struct Case {
        const char* start;
        int32_t caret;
        std::vector<int32_t> codes;
        const char* text;
        int32_t caretAfter;
    };
    // One box serves all rows, so each row sets both text and caret. The second row's first five
    // codes are dropped and only 'd' goes in. In the seventh, two steps left bring the caret from
    // 3 to 1, 'x' gives "axbc" with the caret at 2, Right makes it 3, and Backspace takes the 'b',
    // leaving "axc" and 2. A caret of 9 in "abc" counts as 3 before 'z' is inserted.
    const Case cases[] = {
        {"", 0, {'a', 'b', 'c'}, "abc", 3},
        {"abc", 3, {'%', '^', '\\', 9, 127, 'd'}, "abcd", 4},
        {"abc", 0, {kKeyBackspace}, "abc", 0},
        {"abc", 3, {kKeyDelete}, "abc", 3},
        {"abc", 3, {kKeyHome, kKeyDelete, 'x'}, "xbc", 1},
        {"abc", 0, {kKeyEnd, kKeyBackspace}, "ab", 2},
        {"abc", 3, {kKeyLeft, kKeyLeft, 'x', kKeyRight, kKeyBackspace}, "axc", 2},
        {"abc", 9, {'z'}, "abcz", 4},
        {"abc", 1, {kKeyLeft, kKeyLeft, 'z'}, "zabc", 1},
    };
    CScrEdit& edit = MakeEdit("EDIT");
    for (const Case& c : cases) {
        edit.displayText = c.start;
        edit.caret = c.caret;
        Type(edit, c.codes);
        EXPECT_EQ(edit.displayText, c.text) << c.start;
        EXPECT_EQ(edit.caret, c.caretAfter) << c.start;
    }
}

TEST_F(EditWidgetsTest, AWindowsCharacterIsStoredAsUtf8AndDeletedWhole) {
    CScrEdit& edit = MakeEdit("EDIT");
    Type(edit, {'a', 0xE9, 'b'});
    // The literal is split because 'b' is a hex digit: written together, the compiler would read
    // it as part of the \xA9 escape.
    EXPECT_EQ(edit.displayText, "a\xC3\xA9"
                                "b");
    // The caret counts characters and not bytes: the text is four bytes long, but the caret after
    // its last character is 3.
    EXPECT_EQ(edit.caret, 3);
    // Left moves the caret from 3 to 2, just after the accented letter, and Backspace must remove
    // both of its bytes. Taking one would leave broken UTF-8 in the text.
    Type(edit, {kKeyLeft, kKeyBackspace});
    EXPECT_EQ(edit.displayText, "ab");
    // The character for 0x80 goes in at caret 1, Left steps back in front of it as a whole, and
    // Delete takes all its bytes, or "ab" would not come back.
    Type(edit, {kKeyHome, kKeyRight, 0x80, kKeyLeft, kKeyDelete});
    EXPECT_EQ(edit.displayText, "ab");
}

TEST_F(EditWidgetsTest, AFullBoxIsCutAtTheNextDrawWhileAPasswordIsMaskedWhole) {
    CScrEdit& edit = MakeEdit("EDIT", 5 * kChar);
    // Typing is not limited by the width: all eight characters go into a box only 35 pixels wide,
    // and the text is cut when DrawContents runs.
    Type(edit, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
    EXPECT_EQ(edit.displayText, "abcdefgh");
    Draw(edit);
    EXPECT_LT(edit.displayText.size(), 8u);
    EXPECT_EQ(edit.displayText, std::string("abcdefgh").substr(0, edit.displayText.size()));

    store.SetLocal("$pass", "old");
    ScrScreen& screen =
        Build(Background(0, 0, 0), {{"PASS", "$pass", "", "", "0", 10, 10, 3 * kChar, 10}});
    Open(screen);
    auto& pass = static_cast<CScrEdit&>(*screen.widgets[1]);
    EXPECT_TRUE(VariableStore::IsSecret("$pass"));
    EXPECT_EQ(pass.displayText, "old");
    // The box is 21 pixels wide, too narrow for six stars, so an ordinary entry box would lose
    // text here. BeginEdit makes the caret part of the drawing, which gives the seventh quad, and
    // leaves the caret at 3.
    pass.displayText = "secret";
    pass.caret = 3;
    pass.BeginEdit();
    const std::vector<QuadRect> glyphs = Draw(pass);
    EXPECT_EQ(pass.displayText, "secret") << "never cut";
    EXPECT_EQ(glyphs.size(), 7u) << "six stars and the caret";
    const int32_t star = Width(Style("Default", 'L', 0, 0), "*");
    // Two quads share this left edge: the caret standing after three stars and the fourth star,
    // which starts at the same place.
    EXPECT_EQ(std::count_if(glyphs.begin(), glyphs.end(),
                            [&](const QuadRect& g) { return g[0] == 10 + 3 * star; }),
              2)
        << "the caret after three stars";
    screen.SyncAll(true);
    std::string out;
    EXPECT_EQ(store.GetText("$pass", out), "secret");
    EXPECT_EQ(Setting("$pass"), "(none)");
}

TEST_F(EditWidgetsTest, ASidewaysBoxShowsTheTailWithTheCaretAtItsRightEdge) {
    // The box runs from x 10 to 52, inside the device's 64 pixels, so quads missing from the log
    // were left out by the widget and not clipped away.
    CScrEdit& edit = MakeEdit("HEDIT", 6 * kChar);
    edit.BeginEdit();
    edit.displayText = "abcdefghijklmnopqrstuvwxyz";
    edit.caret = 26;
    std::vector<QuadRect> glyphs = Draw(edit);
    ASSERT_FALSE(glyphs.empty());
    EXPECT_EQ(edit.displayText.size(), 26u) << "the text is never shortened";
    EXPECT_LT(glyphs.size(), 10u) << "only the tail is shown";
    // Glyphs() sorts by top before left, so the last quad need not be the rightmost one. The
    // search finds the caret, which must lie between x 38 and 52.
    const auto rightmost =
        std::max_element(glyphs.begin(), glyphs.end(),
                         [](const QuadRect& a, const QuadRect& b) { return a[0] < b[0]; });
    EXPECT_LT((*rightmost)[0], 10 + 6 * kChar) << "the caret inside the box";
    EXPECT_GT((*rightmost)[0], 10 + 4 * kChar) << "at its right edge";

    // Home only moves the caret; the next draw then has to bring the shown part back to the start
    // of the text.
    Type(edit, {kKeyHome});
    glyphs = Draw(edit);
    const auto leftmost =
        std::min_element(glyphs.begin(), glyphs.end(),
                         [](const QuadRect& a, const QuadRect& b) { return a[0] < b[0]; });
    EXPECT_LE((*leftmost)[0], 10 + 1) << "the start again";
}

TEST_F(EditWidgetsTest, TheBoxFollowsItsVariableAndWritesOnlyOnASyncWrite) {
    // The variable is set before the box is made, because opening the screen is what loads its
    // value into displayText.
    store.SetText("$name", "first");
    CScrEdit& edit = MakeEdit("EDIT");
    EXPECT_EQ(edit.displayText, "first");
    // Typing changes displayText alone. SyncAll(true) then carries it to the variable and the
    // setting, while SyncAll(false) goes the other way and replaces the shown text with the
    // variable's value.
    Type(edit, {'!'});
    std::string out;
    EXPECT_EQ(store.GetText("$name", out), "first");
    edit.owner->SyncAll(true);
    EXPECT_EQ(store.GetText("$name", out), "first!");
    EXPECT_EQ(Setting("$name"), "first!");
    store.SetText("$name", "second");
    edit.owner->SyncAll(false);
    EXPECT_EQ(edit.displayText, "second");

    ScrScreen& screen =
        Build(Background(0, 0, 0), {{"EDIT", "loose", "", "", "0", 10, 10, 100, 10}});
    Open(screen);
    screen.SyncAll(true);
    EXPECT_EQ(static_cast<CScrEdit&>(*screen.widgets[1]).displayText, "loose");
    EXPECT_FALSE(store.FindText("", out)) << "a box without a variable writes nothing";
}

TEST_F(EditWidgetsTest, ASpinHoldsItsRangeAndShowsListTexts) {
    struct Case {
        const char* range;
        int32_t start;
        std::vector<int32_t> steps;
        int32_t end;
    };
    // The range (0:0) means no limits: 7 + 1 + 1 - 20 gives -11. In (1:5) a start of 9 becomes 5
    // without any step, so the range is applied before the first scroll. Steps past an end leave
    // the number at that end.
    const Case cases[] = {
        {"(0:0)", 7, {1, 1, -20}, -11},
        {"(1:5)", 9, {}, 5},
        {"(1:5)", 4, {1, 1, 1}, 5},
        {"(1:5)", 2, {-1, -1, -1}, 1},
    };
    for (const Case& c : cases) {
        store.SetNumber("#count", c.start);
        ScrScreen& screen =
            Build(Background(0, 0, 0),
                  {{"SPIN", "", "", "", c.range, 10, 10, 100, 10, "", "", "#count"}});
        Open(screen);
        auto& spin = static_cast<CScrSpin&>(*screen.widgets[1]);
        // This object stands in for a scroll button: its linkName has to name the spin's variable,
        // and its value is the signed step. OnScroll returns true even when the range keeps the
        // number where it was.
        CScrObj step;
        step.linkName = "#count";
        for (const int32_t by : c.steps) {
            step.value = by;
            EXPECT_TRUE(spin.OnScroll(&step));
        }
        EXPECT_EQ(store.GetNumber("#count"), c.end) << c.range << " from " << c.start;
        EXPECT_EQ(spin.ShownText(), std::to_string(c.end));
    }

    store.StartList("&sizelist", "").items = {{1, "small", "", "", ""}, {1, "large", "", "", ""}};
    ScrScreen& screen = Build(
        Background(0, 0, 0), {{"SPIN", "", "", "", "&sizelist", 10, 10, 100, 10, "", "", "#size"}});
    // Set before opening, 5 lies past the two list items. Opening brings it down to the last
    // index, 1, and writes that back to the variable.
    store.SetNumber("#size", 5);
    Open(screen);
    auto& spin = static_cast<CScrSpin&>(*screen.widgets[1]);
    EXPECT_TRUE(spin.listMode);
    EXPECT_EQ(spin.maximum, 1);
    EXPECT_EQ(store.GetNumber("#size"), 1);
    EXPECT_EQ(spin.ShownText(), "large");

    spin.texts = {"ten", "twenty", "thirty"};
    spin.keys = {"10", "20", "30"};
    spin.minimum = 10;
    spin.maximum = 30;
    // The number is held to 10..30 before its key is looked up: 20 matches key "20", 1 becomes 10
    // and shows "ten", and 99 becomes 30 and shows "thirty".
    for (const auto& [number, shown] :
         {std::pair{20, "twenty"}, std::pair{1, "ten"}, std::pair{99, "thirty"}}) {
        store.SetNumber("#size", number);
        EXPECT_EQ(spin.ShownText(), shown) << number;
    }
    // Equal zero limits switch the range off, so 1 and 7 reach the lookup unchanged. A key match
    // comes first, then the number is tried as an index into texts.
    spin.minimum = spin.maximum = 0;
    store.SetNumber("#size", 1);
    EXPECT_EQ(spin.ShownText(), "twenty") << "no key 1: the item at index 1";
    store.SetNumber("#size", 7);
    EXPECT_EQ(spin.ShownText(), "") << "no key and no index: nothing";
}

} // namespace
