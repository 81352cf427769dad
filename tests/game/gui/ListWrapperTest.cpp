// The list box wrapper: rows of a list token bound to three variables by
// "OnList" or "OnDblList", the reselection at bind time, rebuilds along a
// chain of dependent lists, the layout's add, remove and select requests,
// and the drill-down menu over the courier lists.
#include "game/foundation/files/ContentSources.h"
#include "game/gui/CMGList.h"
#include "game/screens/CourierMenus.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "tests/game/gui/BindingFixture.h"

#include <MyGUI_InputManager.h>
#include <MyGUI_ListBox.h>

#include <filesystem>

namespace {

using Texts = std::vector<std::string>;
using Strings = std::vector<std::pair<std::string, std::string>>;

// Fills list tokens, opens windows with list boxes on them and drives the boxes by key, the way a
// player would.
class ListWrapperTest : public BindingTest {
protected:
    // The rows get a text and no ID of their own, so their ID is their index: the second row
    // answers to "1". Calling this again for a token replaces its rows, but a box already open
    // shows them only after a rebuild.
    void Rows(const std::string& token, const Texts& rows) {
        UiList& list = variables.StartList("&" + token, token);
        for (const std::string& row : rows) {
            list.items.emplace_back().text = row;
        }
    }
    static std::string ListXml(const std::string& name, const Strings& strings,
                               const std::string& position = "0 0 200 200") {
        return WidgetXml("ListBox", "ListBox", position, name, strings);
    }
    // A layout of one list named "List" with the user strings.
    SLayout& OpenList(const Strings& strings) {
        // `list` follows the window opened last and must not be used once that window is closed.
        SLayout& layout = Open(PanelXml({}, ListXml("List", strings), "100 100 200 200"));
        list = List("List");
        return layout;
    }
    static MyGUI::ListBox* List(const std::string& name) {
        return Find(name)->castType<MyGUI::ListBox>();
    }
    static Texts Shown(const MyGUI::ListBox* box) {
        Texts rows;
        for (size_t i = 0; i < box->getItemCount(); ++i) {
            rows.push_back(box->getItemNameAt(i).asUTF8());
        }
        return rows;
    }
    std::string Text(const std::string& name) {
        std::string out;
        return variables.GetText(name, out);
    }
    // A key pressed and released with the list holding the key focus.
    static void Key(MyGUI::ListBox* box, MyGUI::KeyCode code) {
        // Injected keys go to the widget with the key focus, so the focus has to be set first.
        MyGUI::InputManager::getInstance().setKeyFocusWidget(box);
        MyGUI::InputManager::getInstance().injectKeyPress(code, 0);
        // Without the release MyGUI would take the key as held down and repeat it on later frames.
        MyGUI::InputManager::getInstance().injectKeyRelease(code);
    }
    // Finds the first list wrapper in binding order, so it suits windows with a single list. It
    // throws when there is none, which fails the test at once.
    CMGList& Wrapper(SLayout& layout) {
        for (const auto& wrapper : layout.wrappers) {
            if (auto* made = dynamic_cast<CMGList*>(wrapper.get())) {
                return *made;
            }
        }
        throw std::runtime_error("no list wrapper");
    }

    MyGUI::ListBox* list = nullptr;
};

TEST_F(ListWrapperTest, TheBindingKeysChooseTheEventAndTheVariables) {
    // Each row gives the binding keys, the variable to watch, its text after binding, after an
    // arrow key and after Return, and how many commands ran. "OnList" reports every move,
    // "OnDblList" only Return. With both keys "OnList" wins and "$dbl" stays empty. A name with
    // "#" receives the row's number in place of its text.
    const struct {
        Strings strings;
        const char* name;
        const char* afterBind;
        const char* afterMove;
        const char* afterAccept;
        size_t commands;
    } cases[] = {
        {{{"OnList", "$pick"}}, "$pick", "zero", "one", "one", 1},
        {{{"OnList", "#pick"}}, "#pick", "0", "1", "1", 1},
        {{{"OnDblList", "$pick"}}, "$pick", "zero", "zero", "one", 1},
        {{{"OnList", "$pick"}, {"OnDblList", "$dbl"}}, "$pick", "zero", "one", "one", 1},
        {{}, "$pick", "", "", "", 0},
    };
    Rows("rows", {"zero", "one", "two"});
    for (const auto& c : cases) {
        // An ID left from the case before would be reselected at bind time: "$pickID" at "1" would
        // start the next list on "one".
        for (const char* name : {"$pick", "$pickID", "$dbl", "$dblID"}) {
            variables.SetText(name, "");
        }
        services.commands.clear();
        // The shared keys are appended behind the case's own, so the first entry still names the
        // binding key for the messages.
        Strings strings = c.strings;
        strings.emplace_back("QKVList", "rows");
        strings.emplace_back("OnClick", "pause");
        OpenList(strings);
        const std::string label = strings.front().first;
        EXPECT_EQ(Shown(list), (Texts{"zero", "one", "two"})) << label;
        EXPECT_EQ(list->getIndexSelected(), c.strings.empty() ? MyGUI::ITEM_NONE : 0u)
            << label << ": a list that binds nothing selects nothing";
        EXPECT_EQ(Text(c.name), c.afterBind) << label;
        // Moves from row 0 to row 1. This must not run "OnClick": the commands are counted after
        // both keys, and a bound list allows just one.
        Key(list, MyGUI::KeyCode::ArrowDown);
        EXPECT_EQ(Text(c.name), c.afterMove) << label;
        Key(list, MyGUI::KeyCode::Return);
        EXPECT_EQ(Text(c.name), c.afterAccept) << label;
        EXPECT_EQ(services.commands.size(), c.commands) << label;
        EXPECT_EQ(Text("$dbl"), "") << label;
        App.layoutRegistry->CloseTopLayout();
    }
}

TEST_F(ListWrapperTest, BindReselectsTheIdInAnyCaseOrWritesTheFirstRow) {
    // The third compass row has the ID "east", and case is ignored when it is looked up. The row's
    // text goes to "$dir", while the ID variable keeps its own spelling.
    variables.SetText("$dirID", "EAST");
    OpenList({{"QKVList", "listcompass"}, {"OnList", "$dir"}});
    EXPECT_EQ(list->getIndexSelected(), 2u);
    EXPECT_EQ(Text("$dir"), "east");
    EXPECT_EQ(Text("$dirID"), "EAST") << "only the bound variable is rewritten";
    App.layoutRegistry->CloseTopLayout();

    // No row has this ID, so the first one is taken, and here both variables are written.
    variables.SetText("$dirID", "up");
    OpenList({{"QKVList", "listcompass"}, {"OnList", "$dir"}});
    EXPECT_EQ(list->getIndexSelected(), 0u);
    EXPECT_EQ(Text("$dir"), "north");
    EXPECT_EQ(Text("$dirID"), "north");
    App.layoutRegistry->CloseTopLayout();

    // A leftover number, there to show that binding an empty list resets it to -1 and clears both
    // texts.
    variables.SetNumber("#dirID", 5);
    OpenList({{"QKVList", "listnosuchrows"}, {"OnList", "$dir"}});
    EXPECT_EQ(list->getItemCount(), 0u);
    EXPECT_EQ(Text("$dir"), "");
    EXPECT_EQ(Text("$dirID"), "");
    EXPECT_EQ(variables.GetNumber("#dirID"), -1);
}

TEST_F(ListWrapperTest, ADependencyChangeRebuildsChainedListsInTurn) {
    Rows("outer", {"a", "b"});
    Rows("inner", {"c", "d"});
    // "Outer" listens to "#src" and writes "$out" and "$outID"; "Inner" listens to "$outID". A
    // change of "#src" therefore reaches "Inner" only through the row that "Outer" picks.
    SLayout& layout = Open(PanelXml(
        {},
        ListXml("Outer", {{"QKVList", "outer"}, {"OnList", "$out"}, {"QKVDepends1", "#src"}}) +
            ListXml("Inner", {{"QKVList", "inner"}, {"OnList", "$in"}, {"QKVDepends1", "$outID"}},
                    "0 100 200 100"),
        "100 100 200 200"));
    // Moves "Inner" off its first row, so that the rebuild has something to undo.
    layout.SetValue("&inner", "1");
    ASSERT_EQ(Text("$in"), "d");
    Rows("outer", {"x", "y", "z"});
    Rows("inner", {"p", "q"});
    // Added after both lists, the recorder notes the name handled at each step without taking part
    // in the chain.
    Record(layout, "r");
    layout.OnVarChanged("#src", {});
    EXPECT_EQ(Shown(List("Outer")), (Texts{"x", "y", "z"}));
    EXPECT_EQ(Shown(List("Inner")), (Texts{"p", "q"}));
    EXPECT_EQ(Text("$out"), "x");
    // "$inID" was "1", which would now mean "q". Unlike binding, a rebuild does not look for the
    // old ID but goes to the first row.
    EXPECT_EQ(Text("$in"), "p");
    EXPECT_EQ(List("Inner")->getIndexSelected(), 0u);
    // Each rebuilt list passes on its ID variable, and that makes the next step. "$out" and "$in"
    // are written but not spread.
    EXPECT_EQ(log, (Texts{"r:#src", "r:$outID", "r:$inID"}));

    log.clear();
    // With no rows to pick from, the rebuild writes nothing and passes nothing on, so the chain
    // ends after its first step. Binding an empty list, by contrast, clears the variables.
    Rows("inner", {});
    layout.OnVarChanged("$outID", {});
    EXPECT_EQ(List("Inner")->getItemCount(), 0u);
    EXPECT_EQ(Text("$in"), "p") << "an empty rebuild keeps the variables";
    EXPECT_EQ(log, (Texts{"r:$outID"}));
}

TEST_F(ListWrapperTest, RequestsAddRemoveAndSelectRowsByKey) {
    Rows("rows", {"zero", "one", "two"});
    SLayout& layout = OpenList({{"QKVList", "rows"}, {"OnList", "$pick"}});
    Record(layout, "r");
    const std::string seven = "7";
    const std::string named = "Seventh";
    // Without a name the key itself is shown. The third request is for another token, and this
    // list ignores it.
    layout.AddListItem("&rows", seven, nullptr);
    layout.AddListItem("&rows", "8", &named);
    layout.AddListItem("&other", "9", nullptr);
    EXPECT_EQ(Shown(list), (Texts{"zero", "one", "two", "7", "Seventh"}));
    EXPECT_EQ(Text("$pick"), "zero") << "adding writes nothing";

    // The value is compared with the rows' keys, not their indices: "8" finds the row at index 4.
    layout.SetValue("&rows", "8");
    EXPECT_EQ(Text("$pick"), "Seventh");
    EXPECT_EQ(Text("$pickID"), "8");
    EXPECT_EQ(variables.GetNumber("#pickID"), 8);
    EXPECT_EQ(list->getIndexSelected(), 4u);
    // The list answers for its own token even if no row matches, so the ID variable spreads a
    // second time although its value stays "8".
    layout.SetValue("&rows", "99");
    EXPECT_EQ(Text("$pickID"), "8") << "no row carries the value";
    EXPECT_EQ(log, (Texts{"r:$pickID", "r:$pickID"}))
        << "the list answers its ID variable, which spreads; the recorder is not asked";

    // The wrapper is called directly here to see its answer: 1 when a row went, -1 when none did.
    auto& wrapper = Wrapper(layout);
    const std::string one = "1";
    const std::string two = "two";
    // A row can be named by its key or by its text: "1" is the key of "one", while "two" is a
    // text. By the third call "one" is gone, and the fourth fails on the token although a row with
    // the key "7" exists.
    EXPECT_EQ(wrapper.RemoveListItem("&rows", &one, nullptr), 1);
    EXPECT_EQ(wrapper.RemoveListItem("&rows", nullptr, &two), 1);
    EXPECT_EQ(wrapper.RemoveListItem("&rows", &one, &one), -1);
    EXPECT_EQ(wrapper.RemoveListItem("&other", &seven, &seven), -1);
    EXPECT_EQ(Shown(list), (Texts{"zero", "7", "Seventh"}));
    // With neither key nor text the request empties the list.
    layout.RemoveListItem("&rows", nullptr, nullptr);
    EXPECT_EQ(list->getItemCount(), 0u);
    // On an empty list a selection clears the variables, while with rows present an unknown value
    // left them alone.
    layout.SetValue("&rows", "8");
    EXPECT_EQ(Text("$pick"), "");
    EXPECT_EQ(Text("$pickID"), "");
}

// The text replaces the first "%s" and nothing else. A lone percent sign, a second "%s" and marks
// such as "%d" come out as they went in, so a pattern is not treated as a printf format.
TEST(MenuPatternTest, OnlyTheFirstTextMarkTakesTheText) {
    const struct {
        const char* pattern;
        const char* out;
    } cases[] = {
        {"Attack at %s", "Attack at 10:30"},
        {"%s and %s", "10:30 and %s"},
        {"50% at %s", "50% at 10:30"},
        {"At %d %n", "At %d %n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InsertIntoPattern(c.pattern, "10:30"), c.out) << c.pattern;
    }
}

// Adds what the drill-down menu needs: the courier menus, loaded from a file in the game folder,
// and two units for the rows that depend on a unit.
class MenuListWrapperTest : public ListWrapperTest {
protected:
    void SetUp() override {
        ListWrapperTest::SetUp();
        // copy_file creates no folders and throws if the target's folder is missing.
        std::filesystem::create_directories(GameFolder + "Base/Logistics");
        std::filesystem::copy_file(VUX_FIXTURES_DIR "/gui/courier.csv",
                                   GameFolder + "Base/Logistics/courier.csv");
        // The order matters: the file has to be in place before the folders are scanned, and
        // scanned before the menus are loaded.
        ScanContentSources(false, true);
        LoadCourierMenus(variables);
        for (int32_t id = 0; id < 2; ++id) {
            // The ID equals the index in `units`, so the test can use one number both for the
            // menu's variable and for the expected name.
            units[id].m_id = id;
            units[id].m_name = id ? "Beta" : "Alpha";
            TheUnitList.roster.push_back(&units[id]);
        }
    }
    void TearDown() override {
        // The roster is global and holds plain pointers into this fixture, which would dangle once
        // the test object is gone.
        TheUnitList.roster.clear();
        ListWrapperTest::TearDown();
    }
    // Puts the queued pairs into one line: the names, each followed by "|", then the values that
    // JoinPendingValues adds, so a single pair reads "name|value\".
    std::string Pending() const {
        std::string text;
        for (const std::string& name : variables.PendingNames()) {
            text += name + "|";
        }
        variables.JoinPendingValues(text);
        return text;
    }

    CUnit units[2];
};

TEST_F(MenuListWrapperTest, SubMenusLeavesButtonsAndTheWayBack) {
    SLayout& layout = OpenList({{"QKVList", "orders"},
                                {"OnList", "$order"},
                                {"QKVListMenu", "1"},
                                {"QKVDepends1", "#reset"},
                                {"OnClick", "pause"}});
    CMGList& menu = Wrapper(layout);
    const Texts root{"Hold your position", "Attack at", "Face", "Send", "Officer"};
    ASSERT_EQ(Shown(list), root);
    EXPECT_EQ(Text("$order"), "Hold your position");

    Key(list, MyGUI::KeyCode::ArrowDown);
    // The arrow only moves the mark. For a menu a report on every move would open submenus in
    // passing, so "OnList" waits for Return here.
    EXPECT_EQ(Text("$order"), "Hold your position") << "a menu list reports on accept only";
    Key(list, MyGUI::KeyCode::Return);
    const Texts times = Shown(list);
    // Rows up to index 2 are used below, so a shorter list must stop the test here.
    ASSERT_GT(times.size(), 3u);
    EXPECT_EQ(times[0], "..");
    EXPECT_EQ(list->getIndexSelected(), 1u) << "the first real row stays selected";
    // ".." sits at index 0 of every level below the root, so the first row that means something is
    // at 1.
    EXPECT_EQ(Text("$order"), times[1]);
    // Accepting a leaf queues a pair: the row's full wording, built from the parent's "Attack at"
    // and the time, and its ID.
    menu.OnMenuAccept(list, 2);
    EXPECT_EQ(Pending(), "Attack at " + times[2] + "|" + Text("$orderID") + "\\");
    EXPECT_EQ(Text("$order"), times[2]);
    EXPECT_EQ(Shown(list), times) << "a leaf leaves the level shown";

    // Row 0 goes up one level. The stack of levels holds only those below the root, so it is empty
    // again afterwards.
    menu.OnMenuAccept(list, 0);
    EXPECT_EQ(Shown(list), root) << "back at the root, without \"..\"";
    EXPECT_TRUE(menu.Levels().empty());

    // "Send" is a button row: it runs its command at once and opens no level.
    menu.OnMenuAccept(list, 3);
    ASSERT_EQ(services.commands.size(), 1u);
    EXPECT_NE(services.commands[0].find("sendcourmsg"), std::string::npos);
    EXPECT_EQ(Shown(list), root) << "a button row leaves the list as it is";
    // One pair is still there from the time picked above, the other comes from the button.
    EXPECT_EQ(variables.PendingNames().size(), 2u) << "the button queues its own pair";

    menu.OnMenuAccept(list, 2);
    EXPECT_EQ(Shown(list), (Texts{"..", "north", "northeast", "east", "southeast", "south",
                                  "southwest", "west", "northwest"}))
        << "the token before \":\" gives the rows";
    // ".." moves the rows down by one, so index 3 is "east", the third direction.
    menu.OnMenuAccept(list, 3);
    EXPECT_EQ(variables.PendingNames().back(), "Face east");

    menu.OnMenuAccept(list, 0);
    // The variable changes while the list stays open, so the right name each time shows that it is
    // read when the row is accepted, not when the menu is loaded.
    for (const int32_t unit : {1, 0}) {
        variables.SetNumber("#menuunit", unit);
        menu.OnMenuAccept(list, 4);
        ASSERT_EQ(list->getItemCount(), 2u) << "\"..\" and the unit's own row";
        EXPECT_NE(Shown(list)[1].find(units[unit].m_name), std::string::npos)
            << "the rows of the unit the variable after \":\" holds: " << Shown(list)[1];
        menu.OnMenuAccept(list, 0);
    }
    // Goes down a level once more, so that the dependency change has one to leave.
    menu.OnMenuAccept(list, 4);
    layout.OnVarChanged("#reset", {});
    EXPECT_EQ(Shown(list), root) << "a dependency change goes back to the root";
    EXPECT_TRUE(menu.Levels().empty());
    // The one command is still that of "Send"; none of the accepted rows ran "pause".
    EXPECT_EQ(services.commands.size(), 1u) << "a menu list runs no \"OnClick\"";
}

} // namespace
