// The layout window's handlers for its tree controls.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/GameLog.h"
#include "game/gui/CMGTree.h"
#include "game/gui/SLayout.h"
#include "game/gui/TreeControl.h"

// Turns the chosen node into variables: with "OnTree" set to "$Cmd" and a node value of "12",
// "$Cmd" gets the node's text, "$CmdID" the text "12" and "#CmdID" the number 12.
void SLayout::OnTreeSelect(MyGUI::TreeControl* tree, MyGUI::TreeNode* node) {
    if (!node || !App.variables) {
        return;
    }
    const std::string name = GetWidgetUserString(tree, "OnTree");
    const std::string id = name + "ID";
    const std::string rank = name + "RANK";
    const std::string value = TreeNodeValue(node);
    if (value.find("DUPE_") != std::string::npos) {
        // A repeat of another entry: its parent stands for it. The tree's root
        // is nobody's commander.
        if (node->parent && node->parent != tree->getRoot()) {
            // setSelection raises the tree's selection event again for the parent, so this run
            // stores nothing and leaves the variables to that one.
            tree->setSelection(node->parent);
        } else {
            Log("Error - cannot have dupe as top commander.");
        }
        return;
    }
    App.variables->SetText(name, node->text.asUTF8());
    App.variables->SetText(id, value);
    App.variables->SetNumber(NumberForm(id), NumberOf(value));
    const std::string mode = GetWidgetUserString(tree, "QKVSetWndUnit");
    // Mode "2" counts only outside a multiplayer session; inside one it acts like no mode and just
    // the ID spreads.
    const bool select = mode == "2" && !ActiveGuiServices().InMultiplayerSession();
    if (mode != "1" && !select) {
        OnVarChanged(id, {});
        return;
    }
    const int32_t unit = NumberOf(value);
    flags |= LayoutFlagUnitPinned;
    unitId = unit;
    if (select) {
        ActiveGuiServices().SelectUnitById(unit);
    }
    // A negative number is still pinned, but no command level is asked for and the rank variables
    // keep their old values.
    if (unit < 0) {
        OnVarChanged(id, {});
        return;
    }
    const int32_t level = ActiveGuiServices().CommandLevelOf(unit);
    App.variables->SetText(rank, std::to_string(level));
    App.variables->SetNumber(NumberForm(rank), level);
    if (select) {
        bool closed = false;
        RunCommands(tree, "OnClick", closed);
        if (closed) {
            return;
        }
    }
    // The rank's number goes along as the extra name, so one spread covers both variables.
    OnVarChanged(id, NumberForm(rank));
}

void SLayout::OnTreePrepare(MyGUI::TreeControl* tree, MyGUI::TreeNode* node) {
    // The root is spared, since clearing it would empty the whole tree.
    if (node && node != tree->getRoot()) {
        node->removeAll();
    }
}
