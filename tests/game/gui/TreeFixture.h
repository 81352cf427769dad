// A tree control on the game's "TreeControl" skin (rows 20 high, indented 16
// per level) in a started GUI, with the nodes made by name and a record of
// the tree's events.
#pragma once

#include "game/gui/TreeControl.h"
#include "tests/game/gui/BindingFixture.h"

#include <MyGUI_Gui.h>

#include <map>

class TreeTest : public BindingTest {
protected:
    // A tree of the size at (100, 100), added to an open window after its
    // binding (so no wrapper acts on it), its events recorded.
    MyGUI::TreeControl* MakeTree(int width = 200, int height = 110) {
        const std::string size = std::to_string(width) + " " + std::to_string(height);
        SLayout& window = Open(PanelXml({}, {}, "100 100 " + size));
        RegisterGuiDrawing();
        tree = window.FirstRoot()->createWidget<MyGUI::TreeControl>(
            "TreeControl", MyGUI::IntCoord(0, 0, width, height), MyGUI::Align::Default);
        tree->eventNodeSelected += MyGUI::newDelegate(this, &TreeTest::Selected);
        tree->eventNodeContextMenu += MyGUI::newDelegate(this, &TreeTest::ContextMenu);
        tree->eventTreeScrolled += MyGUI::newDelegate(this, &TreeTest::Scrolled);
        return tree;
    }
    // A node named `text` under `parent` (the root when none).
    MyGUI::TreeNode* Node(const std::string& text, MyGUI::TreeNode* parent = nullptr) {
        return new MyGUI::TreeNode(text, parent ? parent : tree->getRoot());
    }
    // One frame: the tree rebuilds its rows at its start.
    static void Frame() { App.layoutRegistry->DrawMenuFrame(); }
    // The captions of the shown rows, top first.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (MyGUI::TreeControlItem* row : tree->getItemWidgets()) {
            if (row->getVisible()) {
                rows.push_back(row->getCaption());
            }
        }
        return rows;
    }
    void Press(const MyGUI::Widget* widget, int32_t button, int dy = 0) {
        const MyGUI::IntCoord at = widget->getAbsoluteCoord();
        Manager().InjectMouseMove(at.left + at.width / 2, at.top + at.height / 2 + dy, 0);
        Manager().InjectMousePress(at.left + at.width / 2, at.top + at.height / 2 + dy, button);
        Manager().InjectMouseRelease(at.left + at.width / 2, at.top + at.height / 2 + dy, button);
    }

    MyGUI::TreeControl* tree = nullptr;
    std::vector<std::string> events;

private:
    static std::string Name(MyGUI::TreeNode* node) { return node ? node->text.asUTF8() : "none"; }
    void Selected(MyGUI::TreeControl*, MyGUI::TreeNode* node) {
        events.push_back("select " + Name(node));
    }
    void ContextMenu(MyGUI::TreeControl*, MyGUI::TreeNode* node) {
        events.push_back("menu " + Name(node));
    }
    void Scrolled(MyGUI::TreeControl*, size_t position) {
        events.push_back("scroll " + std::to_string(position));
    }
};
