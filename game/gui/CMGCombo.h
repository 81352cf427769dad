// The wrapper of a combo box in a layout window: the texts of a list token
// ("QKVList") as its entries, the entry shown at the position a number
// variable ("OnCombo") holds less an offset ("IndexBase"), and a rebuild when
// a watched variable changes. It binds a position, never a row's value.
#pragma once

#include "game/gui/CMGObj.h"

namespace MyGUI {
class ComboBox;
} // namespace MyGUI

class CMGCombo : public CMGObj {
public:
    CMGCombo(MyGUI::Widget* widget, SLayout* layout);

    void Bind() override;
    std::string DependentNames(const std::string& name) override;

private:
    void Fill();
    // Shows the entry the variable names; the first for a position outside
    // the entries or a variable that holds no number, none without entries.
    void Select();

    MyGUI::ComboBox* combo;
};
