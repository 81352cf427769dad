// The wrapper of a check list in a layout window: fills the list once from
// its list token ("QKVList"), ticks the active mods, selects the row the
// selection variable names, and hands the rows back in their current order.
#pragma once

#include "game/gui/CMGObj.h"

#include <memory>
#include <string>
#include <vector>

namespace MyGUI {
class CheckListWindow;
} // namespace MyGUI

class CMGCheckList : public CMGObj {
public:
    // Takes the window made for the widget; it goes with the wrapper.
    CMGCheckList(MyGUI::Widget* widget, SLayout* layout,
                 std::unique_ptr<MyGUI::CheckListWindow> window);
    ~CMGCheckList() override;

    void Bind() override;
    bool GetListItems(const std::string& list, std::vector<std::string>& keys,
                      std::vector<int32_t>& states) override;

    MyGUI::CheckListWindow& Window() const { return *window; }

private:
    std::string Token() const;

    std::unique_ptr<MyGUI::CheckListWindow> window;
};
