// The tree wrapper: rows of a list variable nested by their leading
// characters, the bound variables following the selection, the layout's
// requests (select, clear, officer names, enumeration) and the tree handlers
// ("DUPE_" entries, "QKVSetWndUnit").
#include "game/gui/CMGTree.h"
#include "game/screens/ScreenManager.h"
#include "tests/game/gui/TreeFixture.h"

using Texts = std::vector<std::string>;

namespace {

// "text(children,...)" for every child of the node, in order.
std::string Shape(const MyGUI::TreeNode* node) {
    std::string text;
    for (const MyGUI::TreeNode* child : node->children) {
        // The comma goes before each child but the first. Brackets appear just for nodes with
        // children, so a over b over c, followed by d, reads "a(b(c)),d".
        text += (text.empty() ? "" : ",") + child->text.asUTF8();
        if (child->hasChildren()) {
            text += "(" + Shape(child) + ")";
        }
    }
    return text;
}

class TreeWrapperTest : public TreeTest {
protected:
    // The rows as the list variable "&officerrows" (no provider token); the layout's tree
    // shows them bound to "$tree".
    SLayout& OpenTree(const Texts& rows,
                      std::vector<std::pair<std::string, std::string>> strings = {},
                      const std::string& token = "officerrows") {
        // The list is filled before the layout opens, because the tree takes its rows from it
        // while opening.
        UiList& list = variables.StartList("&" + token, "Officers");
        for (const std::string& row : rows) {
            list.items.emplace_back().text = row;
        }
        // QKVTree names the list without its "&"; OnTree names the variable that later takes the
        // picked row's text.
        strings.emplace_back("QKVTree", token);
        strings.emplace_back("OnTree", "$tree");
        SLayout& layout = Open(
            PanelXml({}, WidgetXml("TreeControl", "TreeControl", "0 0 200 200", "Tree", strings),
                     "100 100 200 200"));
        // The inherited pointer now refers to the layout's own tree. MakeTree's recorders are not
        // attached to it, so events stays empty in these tests.
        tree = Find("Tree")->castType<MyGUI::TreeControl>();
        return layout;
    }
    std::string Text(const std::string& name) {
        std::string out;
        return variables.GetText(name, out);
    }
};

} // namespace

TEST_F(TreeWrapperTest, RowsNestByTheirDashesAndArmyMarks) {
    // A leading digit and the dashes are cut from the shown text, and the number of dashes sets
    // the depth. In the first case the dashes run 0, 2, 3, 2, so delta closes beta and becomes its
    // sibling. A single dash does not nest: "-y" stays beside x.
    const struct {
        Texts rows;
        std::string shape;
    } cases[] = {
        {{"4-alpha", "--beta", "---gamma", "--delta"}, "alpha(beta(gamma),delta)"},
        {{"4-army", "--corps", "---division", "----brigade", "3-----battery"},
         "army(corps(division(brigade(battery))))"},
        {{"4-a", "--b", "---c", "4-d"}, "a(b(c)),d"},
        {{"x", "-y", "z"}, "x,y,z"},
        // A regiment right after a division hangs under the division.
        {{"4-army", "--corps", "---division", "-----regiment"}, "army(corps(division(regiment)))"},
    };
    for (const auto& c : cases) {
        OpenTree(c.rows);
        EXPECT_EQ(Shape(tree->getRoot()), c.shape) << c.rows.front();
        // Each case closes its window, so the next OpenTree starts without the previous tree.
        App.layoutRegistry->CloseTopLayout();
    }
    // The leading digit also picks the image: 1 gives Inf, 2 Cav, 3 Art and 4 Folder. With two
    // dashes each, the three rows are siblings under the army.
    OpenTree({"4-army", "1--foot", "2--horse", "3--guns"});
    const auto& corps = tree->getRoot()->children[0]->children;
    ASSERT_EQ(corps.size(), 3u);
    EXPECT_EQ(Texts({corps[0]->image, corps[1]->image, corps[2]->image}),
              (Texts{"Inf", "Cav", "Art"}));
    EXPECT_EQ(tree->getRoot()->children[0]->image, "Folder");
}

TEST_F(TreeWrapperTest, InitialSelectionExpandsItsAncestorsAndFillsTheVariables) {
    // The variable is set before opening, as the initial pick is read from it then. Values count
    // the rows from 0 through all depths: alpha 0, beta 1, gamma 2, delta 3.
    variables.SetText("$pick", "2");
    OpenTree({"4-alpha", "--beta", "---gamma", "--delta"}, {{"QKVInitSel", "$pick"}});
    MyGUI::TreeNode* gamma = tree->getRoot()->children[0]->children[0]->children[0];
    EXPECT_EQ(tree->getSelection(), gamma);
    EXPECT_TRUE(gamma->parent->expanded && gamma->parent->parent->expanded);
    // The value is stored under the bound name with "ID" added, once as text and once as a number.
    EXPECT_EQ(Text("$treeID"), "2");
    EXPECT_EQ(variables.GetNumber("#treeID"), 2);
    EXPECT_EQ(Text("$tree"), "gamma") << "the handler writes the shown text";
}

TEST_F(TreeWrapperTest, SelectRequestsFindValuesAtAnyDepth) {
    SLayout& layout = OpenTree({"4-alpha", "--beta", "---gamma", "--delta"});
    // A request names the tree's list with its "&" and carries a row value; 2 is gamma, two levels
    // down, so its parents have to open.
    layout.SetValue("&officerrows", "2");
    EXPECT_EQ(tree->getSelection()->text, "gamma");
    EXPECT_TRUE(tree->getSelection()->parent->expanded);
    EXPECT_EQ(Text("$treeID"), "2");
    // No row has the value 9. The old pick is not kept: both variables are emptied and the
    // selection goes.
    layout.SetValue("&officerrows", "9");
    EXPECT_EQ(Text("$treeID"), "");
    EXPECT_EQ(Text("$tree"), "");
    EXPECT_EQ(tree->getSelection(), nullptr) << "the tree shows no pick";
    // The value 1 would be beta here, so a tree that ignored the list name would write "1" to the
    // variable.
    layout.SetValue("&other", "1");
    EXPECT_EQ(Text("$treeID"), "") << "another list's request is not the tree's";
}

TEST_F(TreeWrapperTest, OfficersAreEnumeratedInPreOrderAndClearedThroughTheScreens) {
    // The scenario's officer tree as its list provider would give it.
    SLayout& layout = OpenTree({}, {}, "listallscenofficers");
    // The tests need the wrapper itself to hand it rows; the cast stops the test if the last
    // wrapper is of another type.
    auto* wrapper = dynamic_cast<CMGTree*>(layout.wrappers.back().get());
    ASSERT_NE(wrapper, nullptr);
    // Texts and values are given as two lists matched by position, so "delta" goes with "3".
    wrapper->FillTree({"4-alpha", "--beta", "---gamma", "--delta", "4-omega"},
                      {"0", "1", "2", "3", "4"}, 0);
    std::string key;
    // Called with -1, NextOfficer returns the count instead of stepping.
    EXPECT_EQ(TheScreens.NextOfficer(-1, key), 5);
    Texts keys;
    // Each call takes a position, fills key and returns the position to go on from. A negative
    // result means there was no officer left, so key is read just after the sign is checked. Five
    // calls give keys and the sixth ends the loop.
    for (int32_t at = 0; at >= 0;) {
        at = TheScreens.NextOfficer(at, key);
        if (at >= 0) {
            keys.push_back(key);
        }
    }
    EXPECT_EQ(keys, (Texts{"0", "1", "2", "3", "4"}));
    std::string name;
    TheScreens.GetOfficerName("3", name);
    EXPECT_EQ(name, "delta");
    // Clearing goes through the screens by list name and reaches the tree's nodes as well as the
    // enumeration, whose count drops to 0.
    TheScreens.ClearWidgetItems("&listallscenofficers");
    EXPECT_TRUE(tree->getRoot()->children.empty());
    EXPECT_EQ(TheScreens.NextOfficer(-1, key), 0);
}

TEST_F(TreeWrapperTest, ARepeatEntryHandsTheSelectionToItsParent) {
    // The nodes are made by hand so that their data can carry "DUPE_" values.
    OpenTree({});
    auto* army = new MyGUI::TreeNode("army", tree->getRoot());
    army->data = MyGUI::UString("7");
    auto* repeat = new MyGUI::TreeNode("again", army);
    repeat->data = MyGUI::UString("DUPE_7");
    auto* top = new MyGUI::TreeNode("top", tree->getRoot());
    top->data = MyGUI::UString("DUPE_1");
    // The repeat does not stay selected: the pick moves to its parent, and the variable gets the
    // parent's "7", not "DUPE_7".
    tree->setSelection(repeat);
    EXPECT_EQ(tree->getSelection(), army);
    EXPECT_EQ(Text("$treeID"), "7");
    // This entry hangs directly under the root, so it has no commander to pass the selection to.
    // The error is logged and the variable keeps the value of the pick before.
    tree->setSelection(top);
    EXPECT_NE(LogText().find("Error - cannot have dupe as top commander."), std::string::npos);
    EXPECT_EQ(Text("$treeID"), "7");
}

TEST_F(TreeWrapperTest, SetWindowUnitPinsSelectsAndRunsTheClickUnlessInASession) {
    // Mode 1 pins the window to the unit. Mode 2 also selects the unit and runs the OnClick
    // commands. In a multiplayer session mode 2 does none of the three.
    const struct {
        const char* mode;
        bool multiplayer;
        bool pinned;
        std::vector<int32_t> selected;
        Texts commands;
    } cases[] = {
        {"1", false, true, {}, {}},
        {"2", false, true, {3}, {"pause"}},
        {"2", true, false, {}, {}},
    };
    for (const auto& c : cases) {
        services.multiplayer = c.multiplayer;
        // The fake services keep their records across the cases, so they are emptied before each
        // one.
        services.selected.clear();
        services.commands.clear();
        SLayout& layout = OpenTree({"4-a", "--b", "---c", "--d"},
                                   {{"QKVSetWndUnit", c.mode}, {"OnClick", "pause"}});
        // Value 3 is the row "--d", and that same number becomes the window's unit id.
        layout.SetValue("&officerrows", "3");
        EXPECT_EQ((layout.flags & LayoutFlagUnitPinned) != 0, c.pinned) << c.mode;
        EXPECT_EQ(services.selected, c.selected) << c.mode;
        EXPECT_EQ(services.commands, c.commands) << c.mode;
        if (c.pinned) {
            EXPECT_EQ(layout.unitId, 3);
            EXPECT_EQ(Text("$treeRANK"), "3") << "the fake's level is the unit mod 6";
            EXPECT_EQ(variables.GetNumber("#treeRANK"), 3);
        }
        App.layoutRegistry->CloseTopLayout();
    }
}

TEST_F(TreeWrapperTest, AWatchedChangeRebuildsTheTreeAndSelectsItsFirstRow) {
    // QKVDepends1 names the variable whose change makes the tree read its list again.
    SLayout& layout = OpenTree({"4-old"}, {{"QKVDepends1", "#side"}});
    UiList& list = variables.StartList("&officerrows", "Officers");
    list.items.clear();
    list.items.emplace_back().text = "4-new";
    list.items.emplace_back().text = "--under";
    // The list already holds the new rows, but a change of an unwatched variable leaves the old
    // ones on show.
    layout.OnVarChanged("#other", {});
    EXPECT_EQ(Shape(tree->getRoot()), "old");
    layout.OnVarChanged("#side", {});
    EXPECT_EQ(Shape(tree->getRoot()), "new(under)");
    // The rebuild picks the first row although nothing was selected before, and its value is 0.
    EXPECT_EQ(Text("$treeID"), "0");
    EXPECT_EQ(tree->getSelection()->text, "new");
}
