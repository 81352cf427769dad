// The wrapper of a progress bar in a layout window: the position from the
// number variable "OnProg", the range from "OnProgMax" (or the position's
// name followed by "MAX"). Negative values show as 0.
#pragma once

#include "game/gui/CMGObj.h"

namespace MyGUI {
class ProgressBar;
} // namespace MyGUI

class CMGProg : public CMGObj {
public:
    CMGProg(MyGUI::Widget* widget, SLayout* layout);

    void Bind() override;
    void Update() override;

private:
    std::string PositionName() const;
    std::string RangeName() const;

    MyGUI::ProgressBar* bar;
};
