// The layout window's handler of its page boxes' links.
#include "game/gui/HyperTextBox.h"
#include "game/gui/SLayout.h"

void SLayout::OnHyperLink(MyGUI::HyperTextBox* box, const std::string& link) {
    if (link.empty()) {
        return;
    }
    box->clear();
    box->updateContent();
    box->loadPage(link);
}
