// The list widgets over list variables of the store and items added by
// code: rebuilds and the three variables, the click row maths, key
// selection, enumeration, removal and moves, the fixed row of a list text,
// check lists and the column list's colours and cells.
#include "tests/game/screens/ScreenWidgetsFixture.h"

#include "game/foundation/files/ContentSources.h"
#include "game/screens/widgets/ScrLists.h"

namespace {

class ListWidgetsTest : public ScreenWidgetsTest {
protected:
    void Fill(const std::string& list, const std::vector<std::string>& texts) {
        UiList& made = store.StartList(list, "");
        for (const std::string& text : texts)
            made.items.push_back({1, text, "", "", ""});
    }
    // A list at (10, 10), 100 x 40, on a screen at the origin.
    CScrList& MakeList(const std::string& keyword, const std::string& source,
                       const std::string& watched = "", const std::string& graphic = "") {
        ScrScreen& screen = Build(Background(0, 0, 0), {{keyword, graphic, "", "", "0", 10, 10, 100,
                                                         40, "", "", source + "," + watched}});
        return static_cast<CScrList&>(*screen.widgets[1]);
    }
    int32_t DrawnRowHeight(CScrList& list) {
        TextStyle style = Style("Default", 'L', 0, 0);
        list.DrawContents(1.0f, 0, &style, nullptr);
        return list.rowHeight;
    }
    // The glyph colours (without alpha) of the drawn rows, top to bottom, each
    // change of colour along a row once.
    static std::vector<std::vector<uint32_t>> RowColours(int32_t top, int32_t rowHeight) {
        QV.RenderAlphaPolys(1);
        const auto vertices = DrawnVertices<Quorvane::D3DTLVERTEX_1>(Memory().Log());
        std::vector<std::vector<uint32_t>> rows;
        for (size_t at = 0; at + 6 <= vertices.size(); at += 6) {
            float y = vertices[at].y;
            for (size_t i = 1; i < 6; ++i)
                y = std::min(y, vertices[at + i].y);
            const auto row = static_cast<size_t>((static_cast<int32_t>(y) - top) / rowHeight);
            rows.resize(std::max(rows.size(), row + 1));
            const uint32_t colour = vertices[at].diffuse & 0xFFFFFF;
            if (rows[row].empty() || rows[row].back() != colour)
                rows[row].push_back(colour);
        }
        return rows;
    }
    void ExpectPicked(const std::string& text, const std::string& key, int32_t number) {
        std::string out;
        EXPECT_EQ(store.GetText("$fruit", out), text);
        EXPECT_EQ(store.GetText("$fruitID", out), key);
        EXPECT_EQ(store.GetNumber("#fruitID"), number);
    }
};

TEST_F(ListWidgetsTest, OpeningKeepsAKnownKeyAndOtherwiseSelectsTheFirstItem) {
    Fill("&fruit", {"apple", "pear", "plum"});
    CScrList& list = MakeList("LIST", "&fruit:$fruit");
    store.SetText("$fruitID", "2");
    ASSERT_TRUE(list.Update());
    EXPECT_EQ(list.selection, 2);
    ExpectPicked("plum", "2", 0);

    Fill("&fruit", {"fig"});
    list.value = 3;
    list.Update();
    EXPECT_EQ(list.selection, 0);
    EXPECT_EQ(list.value, 0);
    ExpectPicked("fig", "0", 0);

    Fill("&fruit", {});
    list.Update();
    EXPECT_EQ(list.selection, -1);
    ExpectPicked("", "", -1);
}

TEST_F(ListWidgetsTest, AClickPicksTheRowUnderItFromTheTopIndex) {
    Fill("&fruit", {"apple", "pear", "plum", "fig", "date", "kiwi", "lime"});
    for (const bool withCommand : {false, true}) {
        CScrList& list =
            MakeList("LIST", withCommand ? "&fruit:$fruit:setvar:#x" : "&fruit:$fruit");
        list.Update();
        const int32_t h = DrawnRowHeight(list);
        ASSERT_GT(h, 0);
        const int32_t rowsShown = (40 - 1) / h;
        struct Case {
            int32_t top, y, selection;
        };
        for (const Case c :
             {Case{0, 10, 0}, Case{0, 10 + h, 1}, Case{2, 10 + h - 1, 2}, Case{1, 10 + 2 * h, 3},
              Case{0, 10 + rowsShown * h, -1}, Case{6, 10 + h, -1}}) {
            list.value = c.top;
            list.selection = -1;
            std::string changed;
            const int32_t result = list.Click(20, c.y, false, changed);
            SCOPED_TRACE(testing::Message() << "top " << c.top << " y " << c.y);
            EXPECT_EQ(list.selection, c.selection);
            EXPECT_EQ(result, c.selection >= 0 && withCommand ? kClickRunCommand : kClickTaken);
            if (c.selection >= 0) {
                EXPECT_EQ(changed, "$fruitID");
                ExpectPicked(list.texts[c.selection], std::to_string(c.selection), c.selection);
            }
        }
        std::string changed;
        EXPECT_EQ(list.Click(5, 5, false, changed), kClickNotTaken);
    }
}

TEST_F(ListWidgetsTest, ItemsAddedByCodeAreSelectedEnumeratedRemovedAndMoved) {
    CScrList& list = MakeList("LIST", "&none:$fruit");
    for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
             {"7", "a"}, {"9", "b"}, {"7", "c"}, {"4", "d"}})
        list.AddItem(key, text);
    std::string name;
    list.SelectByKey(name, "7");
    EXPECT_EQ(name, "$fruitID");
    EXPECT_EQ(list.selection, 2) << "the last item of the key wins";
    ExpectPicked("c", "7", 7);

    std::string key;
    std::vector<std::string> seen;
    for (int32_t at = 0; (at = list.GetItem(at, key)) > 0;)
        seen.push_back(key);
    EXPECT_EQ(seen, (std::vector<std::string>{"7", "9", "7", "4"}));
    EXPECT_EQ(list.GetItem(-1, key), 4);

    std::string text = "unchanged";
    list.ItemTextByKey("5", text);
    EXPECT_EQ(text, "unchanged");
    list.ItemTextByKey("7", text);
    EXPECT_EQ(text, "a");

    store.SetText("$moving", "4");
    EXPECT_EQ(list.MoveItem(true, "$moving"), 3);
    EXPECT_EQ(list.keys, (std::vector<std::string>{"7", "9", "4", "7"}));
    EXPECT_EQ(list.selection, 2);
    EXPECT_EQ(list.MoveItem(true, "7"), -1) << "the first item cannot move up";

    list.selection = 3;
    EXPECT_EQ(list.RemoveItem("", "c"), 3);
    EXPECT_EQ(list.selection, 2) << "kept in range";
    EXPECT_EQ(list.RemoveItem("nothing", "none"), -1);
    EXPECT_EQ(list.RemoveItem("", ""), -1);
    EXPECT_TRUE(list.texts.empty());
    EXPECT_EQ(list.selection, -1);
    list.SelectByKey(name, "7");
    ExpectPicked("", "", 7);
}

TEST_F(ListWidgetsTest, AListTextAddsItsRowAfterTheBuiltOnesAtEveryOpening) {
    Fill("&fruit", {"apple"});
    ScrScreen& screen = Build(Background(0, 0, 0),
                              {{"LIST", "", "", "", "0", 10, 10, 100, 40, "", "", "&fruit:$fruit"},
                               {"LISTTEXT", "$extra", "", "", "0", 0, 0, 0, 0, "", "", "99"}});
    auto& list = static_cast<CScrList&>(*screen.widgets[1]);
    store.SetText("$extra", "any");
    for (int i = 0; i < 2; ++i) {
        Open(screen);
        EXPECT_EQ(list.texts, (std::vector<std::string>{"apple", "any"}));
        EXPECT_EQ(list.keys, (std::vector<std::string>{"0", "99"}));
    }
}

TEST_F(ListWidgetsTest, ScrollingKeepsTheTopIndexInsideTheItems) {
    CScrList& list = MakeList("LIST", "&none:$fruit");
    CScrObj source;
    source.linkName = "&none";
    source.value = 5;
    list.Update();
    EXPECT_TRUE(list.OnScroll(&source));
    EXPECT_EQ(list.value, 5) << "an empty list takes any non-negative top";
    list.AddItem("1", "a");
    list.AddItem("2", "b");
    EXPECT_TRUE(list.OnScroll(&source));
    EXPECT_EQ(list.value, 1);
    source.value = -9;
    EXPECT_TRUE(list.OnScroll(&source));
    EXPECT_EQ(list.value, 0);
    source.linkName = "&other";
    EXPECT_FALSE(list.OnScroll(&source));
}

TEST_F(ListWidgetsTest, ACheckListTicksOnlyTheReclickedRowAndMovesTicksWithItems) {
    auto& list = static_cast<CScrChkList&>(MakeList("CHECKLIST", "&none:$fruit:setvar:#x"));
    list.Update();
    for (const char* key : {"a", "b", "c"})
        list.AddItem(key, key);
    const int32_t h = DrawnRowHeight(list);
    std::string changed;
    EXPECT_EQ(list.Click(20, 10 + h, false, changed), kClickTaken)
        << "no command from a check list";
    EXPECT_EQ(list.flags, (std::vector<int>{0, 0, 0}));
    list.Click(20, 10 + h, false, changed);
    EXPECT_EQ(list.flags, (std::vector<int>{0, 1, 0}));
    list.Click(20, 10, false, changed);
    EXPECT_EQ(list.flags, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(list.MoveItem(false, "b"), 1);
    EXPECT_EQ(list.keys, (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(list.flags, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(list.RemoveItem("a", ""), 0);
    EXPECT_EQ(list.flags, (std::vector<int>{0, 1}));
}

TEST_F(ListWidgetsTest, ACheckListOfTheModsSavesTheOrderAndTicks) {
    const std::string alpha = GameFolder + "Mods\\Alpha\\";
    const std::string beta = GameFolder + "Mods\\Beta\\";
    InstalledMods = {alpha, beta};
    ContentSources.push_back(beta);
    auto& list = static_cast<CScrChkList&>(MakeList("CHECKLIST", "&listallmods:$mod"));
    list.Update();
    EXPECT_EQ(list.keys, (std::vector<std::string>{alpha, beta}));
    EXPECT_EQ(list.flags, (std::vector<int>{0, 1}));
    list.MoveItem(true, beta);
    list.SaveModList();
    std::string out;
    EXPECT_EQ(std::string(IniGetString(GameSettings, "Mods", "ModName0", "", out)), "Mods\\Beta\\");
    EXPECT_EQ(std::string(IniGetString(GameSettings, "Mods", "ModActive0", "", out)), "1");
    EXPECT_EQ(std::string(IniGetString(GameSettings, "Mods", "ModActive1", "", out)), "0");
    list.Update();
    EXPECT_EQ(list.keys, (std::vector<std::string>{beta, alpha}));
    EXPECT_EQ(list.flags, (std::vector<int>{1, 0}));
    InstalledMods.clear();
}

TEST_F(ListWidgetsTest, AColumnListColoursRowsByMarkAndClipsItsCells) {
    ScrScreen& screen =
        Build(Background(0, 0, 0),
              {{"LISTCOL", "20:35", "", "", "0", 10, 10, 50, 40, "", "", "&none:$fruit"}});
    auto& list = static_cast<CScrListCol&>(*screen.widgets[1]);
    EXPECT_EQ(list.columns, (std::vector<int32_t>{10, 20, 35}));
    EXPECT_TRUE(list.graphicName.empty());
    list.Update();
    screen.highStyle = Style("Default", 'L', 0, 0);
    screen.baseStyle = screen.highStyle;
    screen.highStyle.red = 10;
    screen.baseStyle.red = 20;
    for (const char* text : {"ab", "X\\cd", "Z\\ef", "gh"})
        list.AddItem("k", text);
    list.selection = 0;
    TextStyle style = Style("Default", 'L', 0, 0);
    style.red = 30;
    style.green = style.blue = screen.highStyle.green = screen.highStyle.blue =
        screen.baseStyle.green = screen.baseStyle.blue = 5;
    Memory().Log().Clear();
    list.DrawContents(1.0f, 0, &style, nullptr);
    const uint32_t given = 0x1E0505, high = 0x0A0505, base = 0x140505;
    EXPECT_EQ(RowColours(10, list.rowHeight),
              (std::vector<std::vector<uint32_t>>{{given}, {high}, {base}, {high}}))
        << "the selected row in the given colour, the others in the high one; \"X\\\" without "
           "a style of its own takes the high colour, \"Z\\\" the base one";

    list.texts = {"abc\\defgh\\ijklmn\\dropped", "@abcdefghijklmnop"};
    Memory().Log().Clear();
    list.DrawContents(1.0f, 0, &style, nullptr);
    std::vector<long> first, second;
    for (const QuadRect& glyph : Glyphs())
        (glyph[1] < 10 + list.rowHeight ? first : second).push_back(glyph[0]);
    for (const long column : {10, 20, 35})
        EXPECT_NE(std::find(first.begin(), first.end(), column), first.end())
            << "a cell at " << column;
    for (const long left : first) {
        const long cut = left < 20 ? 15 : left < 35 ? 30 : 60;
        EXPECT_LE(left, cut)
            << "each cell cut 5 pixels before the next column, the last at the edge";
    }
    EXPECT_LT(first.size(), 12u) << "the fourth cell dropped";
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front(), 10);
    EXPECT_GT(second.back(), 50) << "\"@\" prints the whole row up to the right edge";
    EXPECT_LE(second.back(), 60);
}

} // namespace
