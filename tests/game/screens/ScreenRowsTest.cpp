// Layout rows into screens: the kind of each keyword, placement on screens
// of two sizes, hover modes and conditions, commands kept or dropped,
// translated tool-tips, default and cancel buttons, rows that make nothing,
// and the walk of changed variables.
#include "tests/game/screens/ScreenWidgetsFixture.h"

#include "game/screens/widgets/CScrText.h"
#include "game/screens/widgets/ScrButtons.h"
#include "game/screens/widgets/ScrPlainWidgets.h"
#include "tests/support/TestLanguage.h"

#include <typeinfo>

namespace {

using ScreenRowsTest = ScreenWidgetsTest;

// Builds one row per keyword on a single screen, then compares the dynamic type of each widget
// with the table. The three button keywords share CScrButt, so the type alone cannot tell a
// default or cancel button from a plain one.
TEST_F(ScreenRowsTest, KeywordsMakeTheirKinds) {
    const struct {
        const char* keyword;
        // Held by reference because std::type_info cannot be copied; typeid objects live until the
        // program ends.
        const std::type_info& kind;
    } cases[] = {{"GRAPHIC", typeid(CScrGraphic)},   {"SETVAR", typeid(CScrVar)},
                 {"TEXT", typeid(CScrText)},         {"FRAME", typeid(CScrFrame)},
                 {"PROGBAR", typeid(CScrProg)},      {"BASEFONT", typeid(CScrFont)},
                 {"HIGHFONT", typeid(CScrHighFont)}, {"VARFONT", typeid(CScrVarFont)},
                 {"RADIO", typeid(CScrRadio)},       {"CHECK", typeid(CScrCheck)},
                 {"BUTTON", typeid(CScrButt)},       {"DEFBUTTON", typeid(CScrButt)},
                 {"CANBUTTON", typeid(CScrButt)},    {"PICT", typeid(CScrPict)},
                 {"COMMAND", typeid(CScrComm)}};
    std::vector<Row> rows;
    for (const auto& c : cases)
        rows.push_back({c.keyword, "pic.dds", "", "", "0", 10, 20, 30, 40});
    ScrScreen& screen = Build(Background(), rows);
    // The background takes index 0, so the widget of row i sits at index i + 1 here and in the
    // other tests that use Build.
    ASSERT_EQ(screen.widgets.size(), std::size(cases) + 1);
    EXPECT_EQ(typeid(*screen.widgets[0]), typeid(CScrBack));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CScrObj& widget = *screen.widgets[i + 1];
        // typeid looks at the real class only because widget is a reference to a polymorphic type;
        // on a pointer it would give the static pointer type.
        EXPECT_EQ(typeid(widget), cases[i].kind) << cases[i].keyword;
        EXPECT_EQ(widget.owner, &screen);
        // Row coordinates are relative to the background at 100, 100: left is 100 + 10, and bottom
        // is 100 + 20 + 40, since the last two numbers are width and height. CANBUTTON is held to
        // the same place, so this kind of background does not move it.
        EXPECT_EQ(widget.rect.left, 110) << cases[i].keyword;
        EXPECT_EQ(widget.rect.bottom, 160) << cases[i].keyword;
    }
}

TEST_F(ScreenRowsTest, UnknownKeywordsAndRowsBeforeTheFirstScreenAreSkippedAndLogged) {
    ScreenRowReader reader(screens);
    reader.ReadRow("BUTTON,x,a.dds,,,0,0,0,1,1,0,0,,,", "g.csv", 3);
    // The keyword must be the first field. Here that field is empty and NEW comes second, so the
    // row starts no screen, as the check for empty screens below shows.
    reader.ReadRow(",NEW,comment", "g.csv", 4);
    reader.ReadRow("", "g.csv", 5);
    EXPECT_TRUE(screens.empty());
    reader.ReadRow(Background().Text(), "g.csv", 6);
    // Keywords are case sensitive: lower case button is as unknown as NOSUCH. Both rows come after
    // a valid NEW row, so they reach the keyword lookup instead of the earlier refusal.
    reader.ReadRow("button,x,a.dds,,,0,0,0,1,1,0,0,,,", "g.csv", 7);
    reader.ReadRow("NOSUCH,x,a.dds,,,0,0,0,1,1,0,0,,,", "g.csv", 8);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]->widgets.size(), 1u);
    const std::string log = LogText();
    EXPECT_NE(log.find("g.csv line 3: BUTTON before the first NEW row skipped"), std::string::npos);
    EXPECT_NE(log.find("g.csv line 7: unknown screen widget button skipped"), std::string::npos);
    EXPECT_NE(log.find("g.csv line 8: unknown screen widget NOSUCH skipped"), std::string::npos);
}

// Going from 1024x768 to 1280x1024 leaves 256 spare pixels each way, and half of them, 128, moves
// 100 to 228. The low screen at y 400 gets all 256 instead: its top becomes 656 and its bottom
// 956, which keeps the 68 pixels below it (768 - 700 and 1024 - 956). For type 1 only left and top
// move, while right and bottom stay 400 and 300.
TEST_F(ScreenRowsTest, ScreensMoveToTheMiddleOfLargerScreensAndLowOnesKeepTheirBottomDistance) {
    const struct {
        int32_t width, height, type, y;
        RECT background;
    } cases[] = {
        {1024, 768, 0, 100, {100, 100, 500, 400}},  {1280, 1024, 0, 100, {228, 228, 628, 528}},
        {1280, 1024, 0, 400, {228, 656, 628, 956}}, {1024, 768, 1, 100, {100, 100, 400, 300}},
        {1280, 1024, 1, 100, {228, 228, 400, 300}},
    };
    for (const auto& c : cases) {
        // The size has to be set before Build, because the rectangles are read straight after it,
        // with no Open between.
        App.width = c.width;
        App.height = c.height;
        screens.clear();
        ScrScreen& screen =
            Build(Background(c.type, 100, c.y), {{"PICT", "p.dds", "", "", "0", 5, 6, 7, 8}});
        const RECT& back = screen.widgets[0]->rect;
        // RECT has no operator==, so the edges are compared as vectors, which also print readably
        // when the test fails.
        EXPECT_EQ(std::vector<long>({back.left, back.top, back.right, back.bottom}),
                  std::vector<long>({c.background.left, c.background.top, c.background.right,
                                     c.background.bottom}))
            << c.width << " type " << c.type << " y " << c.y;
        EXPECT_EQ(screen.type, c.type);
        EXPECT_TRUE(screen.widgets[0]->fullSource);
        const CScrObj& pict = *screen.widgets[1];
        EXPECT_EQ(pict.rect.left, c.background.left + 5);
        EXPECT_EQ(pict.rect.top, c.background.top + 6);
        EXPECT_EQ(pict.rect.right, c.background.left + 12);
        EXPECT_EQ(pict.sourceRect.right, 7) << "the source is as wide as the widget";
    }
}

TEST_F(ScreenRowsTest, ABackgroundWithAVariablePublishesTheScreenAndIsPicturedByIt) {
    // The picture field is empty, yet GraphicName succeeds after Update has stored the screen's
    // name in $current.
    ScrScreen& screen = Build({"NEW", "", "", "", "0", 0, 0, 64, 64, "", "", "$current"}, {});
    CScrObj& background = *screen.widgets[0];
    background.Update();
    std::string text;
    EXPECT_EQ(store.GetText("$current", text), "name");
    std::string picture;
    EXPECT_TRUE(background.GraphicName(picture));
    EXPECT_EQ(picture, "name");
}

TEST_F(ScreenRowsTest, CoordinatesBeyondSixteenBitsAreClamped) {
    ScrScreen& screen =
        Build(Background(), {{"PICT", "p.dds", "", "", "0", 2000000000, 0, 2000000000, 1}});
    // Left and width are each clamped to 32767 before they are added, so right is 100 + 32767 +
    // 32767. The raw values would sum to 4000000000, beyond a signed 32-bit integer.
    EXPECT_EQ(screen.widgets[1]->rect.left, 100 + 32767);
    EXPECT_EQ(screen.widgets[1]->rect.right, 100 + 32767 * 2);
    EXPECT_NE(LogText().find("out of range"), std::string::npos);
}

TEST_F(ScreenRowsTest, HoverKeywordsMustMatchTheWholeFieldAndConditionsDecideVisibility) {
    store.SetNumber("#shown", 0);
    ScrScreen& screen =
        Build(Background(), {{"PICT", "a.dds", "", "", "0", 0, 0, 10, 10, "#mouseover == 1"},
                             {"PICT", "b.dds", "", "", "0", 0, 0, 10, 10, "#mouseover == 1 "},
                             {"PICT", "c.dds", "", "", "0", 0, 0, 10, 10, "#mouseover == 0"},
                             {"PICT", "d.dds", "", "", "0", 0, 0, 10, 10, "#shown == 1"},
                             {"PICT", "e.dds", "", "", "0", 0, 0, 10, 10, "", "#shown == 1"}});
    CScrObj& hotOnly = *screen.widgets[1];
    // An exact match sets a hover mode and leaves no condition behind. One trailing blank is
    // enough to turn the same text into an ordinary condition with kHoverNone.
    EXPECT_EQ(hotOnly.hoverMode, kHoverWhileHot);
    EXPECT_EQ(hotOnly.showCondition, nullptr);
    EXPECT_EQ(screen.widgets[2]->hoverMode, kHoverNone);
    EXPECT_NE(screen.widgets[2]->showCondition, nullptr) << "with a blank it is a condition";
    EXPECT_EQ(screen.widgets[3]->hoverMode, kHoverWhileCold);
    Open(screen);
    EXPECT_FALSE(hotOnly.IsOn(0));
    hotOnly.hot = true;
    EXPECT_TRUE(hotOnly.IsOn(0));
    EXPECT_TRUE(screen.widgets[3]->IsOn(0));
    screen.widgets[3]->hot = true;
    EXPECT_FALSE(screen.widgets[3]->IsOn(0)) << "while hot";
    // A false condition in the first condition field hides the widget, and GraphicName then fails.
    // The same condition in the second field leaves the widget visible but deaf to the mouse.
    EXPECT_FALSE(screen.widgets[4]->visible);
    std::string name;
    EXPECT_FALSE(screen.widgets[4]->GraphicName(name));
    EXPECT_TRUE(screen.widgets[5]->visible);
    EXPECT_FALSE(screen.widgets[5]->HitTest(105, 105, false)) << "not enabled";
    store.SetNumber("#shown", 1);
    // Opened again so that visibility and hit testing are checked against the new value of #shown.
    Open(screen);
    EXPECT_TRUE(screen.widgets[4]->visible);
    EXPECT_TRUE(screen.widgets[5]->HitTest(105, 105, false));
    // The widget spans 100 to 110, left edge included and right edge excluded, so neighbours that
    // touch never both claim a pixel.
    EXPECT_FALSE(screen.widgets[5]->HitTest(110, 105, false)) << "the right edge is outside";
}

TEST_F(ScreenRowsTest, ButtonsKeepAnyCommandWhileTextsAndCommandWidgetsDropBadOnes) {
    ScrScreen& screen =
        Build(Background(), {{"BUTTON", "b.dds", "", "", "0", 0, 0, 9, 9, "", "", "nosuch"},
                             {"TEXT", "t.dds", "", "", "0", 0, 0, 9, 9, "", "", "nosuch"},
                             {"COMMAND", "", "", "", "0", 0, 0, 0, 0, "", "", "nosuch"},
                             {"TEXT", "t.dds", "", "", "0", 0, 0, 9, 9, "", "", "pause"}});
    ASSERT_NE(screen.widgets[1]->command, nullptr);
    // A button's command can be present yet unknown, so a non-null pointer does not prove a usable
    // command; code -1 marks it.
    EXPECT_EQ(screen.widgets[1]->command->code, -1);
    EXPECT_EQ(screen.widgets[2]->command, nullptr);
    EXPECT_EQ(screen.widgets[3]->command, nullptr);
    // A known word is kept by the same kind of widget, so the null above comes from the word and
    // not from TEXT.
    EXPECT_NE(screen.widgets[4]->command, nullptr);
}

TEST_F(ScreenRowsTest, LanguageKeysInToolTipsAreTranslatedAndShownOverTheWidget) {
    // Must exist before Build, since the tip is already translated when the rows have been read.
    TestLanguage language({{"IDS_TIP", "Fire at will"}});
    ScrScreen& screen =
        Build(Background(), {{"PICT", "p.dds", "", "IDS_TIP", "0", 0, 0, 9, 9},
                             {"PICT", "p.dds", "", "plain", "0", 0, 0, 9, 9, "", "#off == 1"}});
    EXPECT_EQ(screen.widgets[1]->toolTip, "Fire at will");
    Open(screen);
    // The disabled widget goes first: after the other one the pending tip would no longer be
    // empty, and this check would prove nothing.
    screen.widgets[2]->ShowToolTip();
    EXPECT_TRUE(fonts->pendingToolTip.empty()) << "a disabled widget shows no tip";
    screen.widgets[1]->ShowToolTip();
    EXPECT_EQ(fonts->pendingToolTip, "Fire at will");
    EXPECT_EQ(fonts->pendingLeft, 100);
}

TEST_F(ScreenRowsTest, TheLastDefaultButtonWinsAndTheCancelButtonSitsInThePanelCorner) {
    ScrScreen& screen = Build(Background(1), {{"DEFBUTTON", "a.dds", "", "", "0", 0, 0, 9, 9},
                                              {"DEFBUTTON", "b.dds", "", "", "0", 0, 0, 9, 9},
                                              {"CANBUTTON", "c.dds", "", "", "0", 50, 60, 20, 10}});
    EXPECT_EQ(screen.defaultButton, screen.widgets[2].get());
    EXPECT_EQ(screen.cancelButton, screen.widgets[3].get());
    const RECT& back = screen.widgets[0]->rect;
    const RECT& cancel = screen.widgets[3]->rect;
    // The row's position 50, 60 is ignored and only its size 20 by 10 counts. With a margin of 5
    // from the top right corner, left is right - 5 - 20 and bottom is top + 5 + 10.
    EXPECT_EQ(std::vector<long>({cancel.left, cancel.top, cancel.right, cancel.bottom}),
              std::vector<long>({back.right - 25, back.top + 5, back.right - 5, back.top + 15}));
}

// Reports `answer` whenever `heard` changes.
class Echo : public CScrObj {
public:
    Echo(std::string heardName, std::string answerName, std::vector<std::string>& log)
        : heard(std::move(heardName)), answer(std::move(answerName)), calls(log) {}
    // Logs every call, matching or not, so tests can count visits. An empty result means there is
    // no further name to pass on.
    std::string TextForName(const std::string& name) override {
        calls.push_back(name);
        return name == heard ? answer : std::string();
    }
    std::string heard, answer;
    // A reference, so all Echo widgets of a test write to one list in call order; that list must
    // outlive them.
    std::vector<std::string>& calls;
};

TEST_F(ScreenRowsTest, PropagationVisitsEachNameOnceAndEndsOnACycle) {
    ScrScreen screen("cycle");
    std::vector<std::string> calls;
    screen.widgets.push_back(std::make_unique<Echo>("$a", "$b", calls));
    screen.widgets.push_back(std::make_unique<Echo>("$b", "$a", calls));
    screen.Propagate("$a");
    // Each name is offered to both widgets before the next one. $a yields $b, and $b yields $a
    // again, which has been visited, so the walk stops after four calls.
    EXPECT_EQ(calls, (std::vector<std::string>{"$a", "$a", "$b", "$b"}));
    ScrScreen chain("chain");
    calls.clear();
    for (int i = 0; i < 100; ++i)
        chain.widgets.push_back(
            std::make_unique<Echo>("$v" + std::to_string(i), "$v" + std::to_string(i + 1), calls));
    chain.Propagate("$v0");
    // The chain would need 101 names, $v0 to $v100, so the limit of 64 ends it first. Each visited
    // name goes to all 100 widgets, giving 6400 calls.
    EXPECT_EQ(calls.size(), kPropagateLimit * 100);
    EXPECT_NE(LogText().find("go on past 64 names"), std::string::npos);
}

TEST_F(ScreenRowsTest, FindWidgetGivesTheFirstUserOfAName) {
    ScrScreen& screen =
        Build(Background(), {{"FRAME", "f.dds", "", "", "0", 0, 0, 9, 9, "", "", "spin:10:3"},
                             {"FRAME", "g.dds", "", "", "1", 0, 0, 9, 9, "", "", "spin:10:3"}});
    // Both frames use spin, the part before the first colon, and the earlier row wins.
    EXPECT_EQ(screen.FindWidget("spin"), screen.widgets[1].get());
    EXPECT_EQ(screen.FindWidget("none"), nullptr);
    screen.widgets[1]->hot = true;
    // Only a non-null marker, not a real sprite. Nothing may dereference it before Close sets it
    // to null.
    screen.widgets[1]->sprite = reinterpret_cast<GfxSprite*>(&screen);
    screen.pressed = true;
    screen.Close();
    EXPECT_FALSE(screen.pressed);
    EXPECT_FALSE(screen.widgets[1]->hot);
    EXPECT_EQ(screen.widgets[1]->sprite, nullptr);
}

} // namespace
