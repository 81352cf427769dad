// The wrapper of an edit box in a layout window: it shows the variable
// "OnEdit" (the layout's handlers store what is typed), and serves as a text
// log for the list "&" + that name, a line per offered key and text.
#pragma once

#include "game/gui/CMGObj.h"

namespace MyGUI {
class EditBox;
} // namespace MyGUI

class CMGEdit : public CMGObj {
public:
    CMGEdit(MyGUI::Widget* widget, SLayout* layout);

    void Bind() override;
    void Update() override;
    std::string DependentNames(const std::string& name) override;
    void RefreshVar(const std::string& name) override;
    void AddListItem(const std::string& list, const std::string& key,
                     const std::string* text) override;

private:
    std::string Variable() const;
    void ShowVariable();

    MyGUI::EditBox* edit;
};
