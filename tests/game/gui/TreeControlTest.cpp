// The tree control: rows only for visible nodes, rebuilt once per frame;
// selection, collapsing, presses and the wheel through the GUI's input; the
// scroll arithmetic; children filled on demand; and nodes destroyed under a
// selection.
#include "tests/game/gui/TreeFixture.h"

#include <MyGUI_ResourceManager.h>

using Texts = std::vector<std::string>;

// The frame has to run first: the counts come from a rebuild over a root without children.
TEST_F(TreeTest, AnEmptyTreeHasNoRowsAndNoScrollBar) {
    MakeTree();
    Frame();
    EXPECT_EQ(tree->getVisibleCount(), 0u);
    EXPECT_TRUE(tree->getItemWidgets().empty());
    EXPECT_FALSE(tree->getScrollBar()->getVisible());
    EXPECT_EQ(tree->getScrollBar()->getScrollPosition(), 0u);
}

TEST_F(TreeTest, SelectingADeepNodeExpandsItsAncestorsOnce) {
    MakeTree();
    MyGUI::TreeNode* army = Node("army");
    MyGUI::TreeNode* corps = Node("corps", army);
    MyGUI::TreeNode* division = Node("division", corps);
    Node("other");
    Frame();
    EXPECT_EQ(Rows(), (Texts{"army", "other"}));
    tree->setSelection(division);
    // Picking the node that is already selected raises no second event, which the single entry in
    // events below shows.
    tree->setSelection(division);
    Frame();
    EXPECT_EQ(events, (Texts{"select division"}));
    // The selected node ends up expanded as well, although it has no children to show.
    EXPECT_TRUE(army->expanded && corps->expanded && division->expanded);
    EXPECT_EQ(Rows(), (Texts{"army", "corps", "division", "other"}));
    // Each level indents by 16, so the division's row at depth 2 starts at 2 * 16 = 32.
    EXPECT_EQ(tree->getItemWidgets()[2]->getLeft(), 32) << "two levels in";
    EXPECT_TRUE(tree->getItemWidgets()[2]->getStateSelected());
}

TEST_F(TreeTest, CollapsingAboveTheSelectionSelectsTheCollapsedNode) {
    MakeTree();
    MyGUI::TreeNode* army = Node("army");
    MyGUI::TreeNode* corps = Node("corps", army);
    MyGUI::TreeNode* division = Node("division", corps);
    MyGUI::TreeNode* other = Node("other");
    Node("leaf", other);
    tree->setSelection(division);
    other->setExpanded(true);
    Frame();
    // Drops the event of the setup selection, so the checks below see just what the presses cause.
    events.clear();
    // The row is looked up anew at each call because collapsing a node shifts the indices of the
    // rows under it.
    const auto expander = [&](size_t row) {
        return tree->getItemWidgets()[row]->getButtonExpandCollapse();
    };
    // Rows 0 to 2 are army, corps and division, so "other" is row 3 and its leaf row 4.
    Press(expander(3), 0); // "other": outside the selection's line
    Frame();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(tree->getSelection(), division);
    // The selected division would be hidden by this collapse, so the selection moves up to the
    // node that was collapsed, not to the corps in between.
    Press(expander(0), 0); // "army", the division's grandparent
    Frame();
    EXPECT_EQ(events, (Texts{"select army"}));
    EXPECT_EQ(Rows(), (Texts{"army", "other"}));
    // With the army collapsed, "other" has moved from row 3 to row 1. The first press already
    // collapsed it.
    EXPECT_TRUE(expander(1)->getStateSelected()) << "a collapsed node's button looks pressed";
}

TEST_F(TreeTest, PressesSelectClearOrDoNothingByButtonAndPlace) {
    MakeTree();
    Node("first");
    Node("second");
    Frame();
    Press(tree->getItemWidgets()[1], 0);
    EXPECT_EQ(events, (Texts{"select second"}));
    Press(tree->getItemWidgets()[0], 2);
    EXPECT_EQ(events.size(), 1u) << "the middle button changes nothing";
    // Row 1 spans 20 to 40, so its centre is at 30; 60 lower is 90, under both rows but still
    // inside the 110 high tree. A right press there first clears the selection, then asks for a
    // menu without a node.
    Press(tree->getItemWidgets()[1], 1, 60); // right, on the empty client below
    EXPECT_EQ(events, (Texts{"select second", "select none", "menu none"}));
    Press(tree->getItemWidgets()[0], 1);
    // Just the last event is compared, since a selection event may come before the menu.
    EXPECT_EQ(events.back(), "menu first");
}

TEST_F(TreeTest, ScrollingToTheEndLeavesTheLastRowOnTheBottomEdge) {
    // The height is no multiple of the 20 px rows on purpose: the end of the list then falls in
    // the middle of a row, which tests the offset too.
    MakeTree(200, 110);
    for (int i = 0; i < 30; ++i) {
        Node("n" + std::to_string(i));
    }
    Frame();
    // 30 rows * 20 = 600 px of content, less the 110 px view, leaves 490.
    EXPECT_EQ(tree->getScrollRange(), 490);
    EXPECT_TRUE(tree->getScrollBar()->getVisible());
    // Seven rows can touch the view at once. At an offset of 15 it shows 5 px of the first row,
    // five whole rows (100 px) and 5 px of the seventh.
    EXPECT_EQ(tree->getItemWidgets().size(), 7u) << "110 px of 20 px rows, and one more";
    // A position past the range is held at its end, 490 = 24 * 20 + 10: top index 24, offset 10.
    // The last row, n29, is the sixth shown, so its bottom is 6 * 20 - 10 = 110, the view's edge.
    tree->setScrollPosition(10000);
    Frame();
    EXPECT_EQ(tree->getTopIndex(), 24u);
    EXPECT_EQ(tree->getTopOffset(), 10);
    EXPECT_EQ(Rows().back(), "n29");
    EXPECT_EQ(tree->getItemWidgets()[0]->getTop(), -10);
    // Fewer nodes than the view held: the view moves to the new end, then to 0.
    for (int i = 0; i < 10; ++i) {
        tree->getRoot()->remove(tree->getRoot()->children.back(), true);
    }
    Frame();
    // 20 rows are left, 400 px, so the range is 400 - 110 = 290 = 14 * 20 + 10. The old position
    // of 490 lies past that and is pulled back during the frame.
    EXPECT_EQ(tree->getScrollRange(), 290);
    EXPECT_EQ(tree->getTopIndex(), 14u);
    tree->getRoot()->removeAll();
    // One 20 px row fits the view, so the position falls back to 0 and the offset goes with it.
    Node("alone");
    Frame();
    EXPECT_EQ(tree->getTopIndex(), 0u);
    EXPECT_EQ(tree->getTopOffset(), 0);
    EXPECT_EQ(Rows(), (Texts{"alone"}));
}

TEST_F(TreeTest, AWheelStepScrollsOneLineAndNothingPastTheTop) {
    MakeTree();
    for (int i = 0; i < 30; ++i) {
        Node("n" + std::to_string(i));
    }
    Frame();
    // The place is taken once, so the pointer stays at the same screen point while the rows change
    // under it.
    const MyGUI::IntCoord row = tree->getItemWidgets()[0]->getAbsoluteCoord();
    Manager().InjectMouseMove(row.left + 40, row.top + 5, 0);
    // One notch down moves by a row's height, 20, and reports the new position. The move before
    // it, with wheel value 0, brings the pointer over the tree.
    Manager().InjectMouseMove(row.left + 40, row.top + 5, -120);
    EXPECT_EQ(events, (Texts{"scroll 20"}));
    Frame();
    EXPECT_EQ(Rows().front(), "n1");
    Manager().InjectMouseMove(row.left + 40, row.top + 5, 0);
    Manager().InjectMouseMove(row.left + 40, row.top + 5, 120);
    // These two moves add one event between them, the return to 0.
    EXPECT_EQ(events, (Texts{"scroll 20", "scroll 0"}));
}

TEST_F(TreeTest, NodesArePreparedOnceWhenFirstCountedUnlessPreset) {
    MakeTree();
    Texts prepared;
    // Typed as std::function because newDelegate deduces the event's argument types from it, which
    // a bare lambda does not allow.
    const std::function<void(MyGUI::TreeControl*, MyGUI::TreeNode*)> record =
        [&](MyGUI::TreeControl*, MyGUI::TreeNode* node) { prepared.push_back(node->text); };
    tree->eventNodePrepare += MyGUI::newDelegate(record, 1);
    MyGUI::TreeNode* army = Node("army");
    Node("corps", army);
    MyGUI::TreeNode* preset = Node("preset");
    // Set before the first frame, so the tree takes the node as filled and raises no prepare event
    // for it.
    preset->prepared = true;
    Frame();
    EXPECT_EQ(prepared, (Texts{"[ROOT]", "army"})) << "the corps lies in a collapsed node";
    army->setExpanded(true);
    Frame();
    // The second frame counts the same nodes again and must not prepare any of them twice.
    Frame();
    EXPECT_EQ(prepared, (Texts{"[ROOT]", "army", "corps"}));
}

TEST_F(TreeTest, DestroyingTheSelectedNodeClearsTheSelection) {
    MakeTree();
    MyGUI::TreeNode* army = Node("army");
    MyGUI::TreeNode* corps = Node("corps", army);
    tree->setSelection(corps);
    Frame();
    // The selected corps is destroyed through its parent. The selection is already null on return,
    // before any frame runs.
    army->removeAll();
    EXPECT_EQ(tree->getSelection(), nullptr);
    // This row widget outlives its node until the next rebuild, so the press must not bring the
    // destroyed corps back as the selection.
    Press(tree->getItemWidgets()[1], 0); // the row still shows the corps until the frame
    EXPECT_EQ(tree->getSelection(), nullptr);
    Frame();
    MyGUI::TreeNode* fresh = Node("fresh", army);
    tree->setSelection(fresh);
    Frame();
    EXPECT_EQ(Rows(), (Texts{"army", "fresh"}));
}

TEST_F(TreeTest, ALayoutWithATreeOnASkinWithoutScrollBarIsRefused) {
    // The skin has a "Client" child but no "VScroll", the one part this test leaves out.
    WriteGameFile("Base/Layout/BadTree.xml",
                  "<MyGUI type=\"Resource\" version=\"1.1\">"
                  "<Resource type=\"ResourceSkin\" name=\"BadTree\" size=\"100 100\">"
                  "<Property key=\"SkinLine\" value=\"TreeControlItem\"/>"
                  "<Child type=\"Widget\" skin=\"VuxClient\" offset=\"0 0 100 100\" "
                  "align=\"Stretch\" name=\"Client\"/></Resource></MyGUI>");
    StartGui();
    // The skin is loaded before the layout that names it, so the failure comes from the missing
    // child and not from an unknown skin.
    MyGUI::ResourceManager::getInstance().load("BadTree.xml");
    // A window with a working tree is opened first. It must still be the one open window after the
    // failed push.
    Open(PanelXml({}, WidgetXml("TreeControl", "TreeControl", "0 0 100 100", "Good", {})));
    WriteGameFile("Base/Layout/Broken.layout",
                  "<MyGUI type=\"Layout\" version=\"3.2.0\">" +
                      PanelXml({}, WidgetXml("TreeControl", "BadTree", "0 0 100 100", "Bad", {})) +
                      "</MyGUI>");
    App.layoutRegistry->PushLayout("Broken");
    ASSERT_EQ(Manager().layouts.size(), 1u) << "the broken window does not open";
    EXPECT_EQ(Manager().layouts.front()->fileName, "Test.layout");
    // The failure leaves a trace in both logs: the game's names the layout, the GUI's names the
    // missing child.
    EXPECT_NE(LogText().find("Layout Broken.layout not opened"), std::string::npos);
    EXPECT_NE(GuiLogText().find("Child VScroll not found in skin"), std::string::npos);
}
