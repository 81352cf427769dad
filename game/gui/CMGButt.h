// The wrapper of a button in a layout window: a plain command button, a
// toggle whose number variable ("OnCheck", or "OnRightCheck") is on when not
// 0, or one radio button of a group sharing that variable, chosen when the
// variable holds its "RadioBase". The check condition, when there is one,
// decides the selected state instead.
#pragma once

#include "game/gui/CMGObj.h"

namespace MyGUI {
class Button;
} // namespace MyGUI

class CMGButt : public CMGObj {
public:
    CMGButt(MyGUI::Widget* widget, SLayout* layout);

    void Bind() override;
    void Update() override;
    // A radio button that loses the choice runs its unclick commands.
    std::string DependentNames(const std::string& name) override;

private:
    // "OnCheck", or "OnRightCheck" when that is empty (then `right` is set).
    std::string CheckName(bool& right) const;
    // Whether the check variable's value `value` selects this button.
    bool ChosenBy(int32_t value) const;
    void ApplyCheckCondition();

    MyGUI::Button* button;
};
