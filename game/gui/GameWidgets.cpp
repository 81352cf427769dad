/*
 * Makes the game's own widget types known to MyGUI and takes them away again, and searches a
 * widget tree for a broken page or tree control. Registration has to precede the loading of a
 * layout that uses these types, as MyGUI creates widgets through its factories. The register and
 * unregister lists must stay in step.
 */
#include "game/gui/GameWidgets.h"

#include "game/gui/HyperTextBox.h"
#include "game/gui/ScrollViewPanel.h"
#include "game/gui/StackPanel.h"
#include "game/gui/TreeControl.h"
#include "game/gui/WrapPanel.h"

#include <MyGUI_FactoryManager.h>

namespace {

constexpr const char* kCategory = "Widget";

} // namespace

void RegisterGameWidgets() {
    MyGUI::FactoryManager& factories = MyGUI::FactoryManager::getInstance();
    factories.registerFactory<MyGUI::TreeControl>(kCategory);
    factories.registerFactory<MyGUI::TreeControlItem>(kCategory);
    factories.registerFactory<MyGUI::HyperTextBox>(kCategory);
    factories.registerFactory<MyGUI::StackPanel>(kCategory);
    factories.registerFactory<MyGUI::WrapPanel>(kCategory);
    factories.registerFactory<MyGUI::ScrollViewPanel>(kCategory);
}

void UnregisterGameWidgets() {
    MyGUI::FactoryManager& factories = MyGUI::FactoryManager::getInstance();
    factories.unregisterFactory<MyGUI::TreeControl>(kCategory);
    factories.unregisterFactory<MyGUI::TreeControlItem>(kCategory);
    factories.unregisterFactory<MyGUI::HyperTextBox>(kCategory);
    factories.unregisterFactory<MyGUI::StackPanel>(kCategory);
    factories.unregisterFactory<MyGUI::WrapPanel>(kCategory);
    factories.unregisterFactory<MyGUI::ScrollViewPanel>(kCategory);
}

// Searches depth first and stops at the first hit; an empty list gives false. The casts return
// null for other kinds of widget, so only tree controls and hyper text boxes are asked, while
// children are searched whatever the parent's kind.
bool HoldsBrokenWidget(const MyGUI::VectorWidgetPtr& widgets) {
    for (MyGUI::Widget* widget : widgets) {
        auto* tree = widget->castType<MyGUI::TreeControl>(false);
        auto* page = widget->castType<MyGUI::HyperTextBox>(false);
        if ((tree && tree->isBroken()) || (page && page->isBroken())) {
            return true;
        }
        MyGUI::VectorWidgetPtr children;
        for (size_t i = 0; i < widget->getChildCount(); ++i) {
            children.push_back(widget->getChildAt(i));
        }
        if (HoldsBrokenWidget(children)) {
            return true;
        }
    }
    return false;
}
