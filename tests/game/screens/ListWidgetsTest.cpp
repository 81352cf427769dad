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
    EXPECT_EQ(IniGetString(GameSettings, "Mods", "ModName0", "", out), "Mods\\Beta\\");
    EXPECT_EQ(IniGetString(GameSettings, "Mods", "ModActive0", "", out), "1");
    EXPECT_EQ(IniGetString(GameSettings, "Mods", "ModActive1", "", out), "0");
    list.Update();
    EXPECT_EQ(list.keys, (std::vector<std::string>{beta, alpha}));
    EXPECT_EQ(list.flags, (std::vector<int>{1, 0}));
    InstalledMods.clear();
}

TEST_F(ListWidgetsTest, AColumnListColoursRowsByMarkAndClipsItsCells) {
    CScrList& made = MakeList("LISTCOL", "&none:$fruit", "", "40:70");
    auto& list = static_cast<CScrListCol&>(made);
    EXPECT_EQ(list.columns, (std::vector<int32_t>{10, 40, 70}));
    EXPECT_TRUE(list.graphicName.empty());
    list.Update();
    list.owner->highStyle.red = 10;
    list.owner->baseStyle.red = 20;
    list.AddItem("0", "selected");
    list.AddItem("1", "X\\own");
    list.AddItem("2", "Z\\base");
    list.AddItem("3", "plain");
    list.selection = 0;
    TextStyle style = Style("Default", 'L', 0, 0);
    style.red = 30;
    Memory().Log().Clear();
    list.DrawContents(1.0f, 0, &style, nullptr);
    EXPECT_EQ(GlyphsInColour(30 << 16), 8u) << "the selected row in the given colour";
    EXPECT_EQ(GlyphsInColour(20 << 16), 4u);
    EXPECT_EQ(GlyphsInColour(10 << 16), 3u + 5u)
        << "no own style: \"X\\\" rows take the high colour";

    list.texts = {"abcdefgh\\ijklmnop\\qrstuvwxyz\\dropped", "@abcdefghijklmnopqrstuvwxyz"};
    list.keys = {"0", "1"};
    Memory().Log().Clear();
    list.DrawContents(1.0f, 0, &style, nullptr);
    const std::vector<QuadRect> glyphs = Glyphs();
    const int32_t h = list.rowHeight;
    for (const QuadRect& glyph : glyphs) {
        const bool firstRow = glyph[1] < 10 + h;
        if (firstRow && glyph[0] < 40)
            EXPECT_LE(glyph[0], 35) << "a cell starts its last glyph before the gap";
        EXPECT_LE(glyph[0], 110);
    }
    const auto firstRowCount = std::count_if(glyphs.begin(), glyphs.end(),
                                             [&](const QuadRect& g) { return g[1] < 10 + h; });
    EXPECT_LT(firstRowCount, 26) << "cells are cut and the fourth dropped";
    EXPECT_GT(glyphs.size() - static_cast<size_t>(firstRowCount), 10u)
        << "\"@\" prints the whole row across the columns";
}

} // namespace
