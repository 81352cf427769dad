// The wrapper of a tree control in a layout window: the rows of a list token
// ("QKVTree") as nested nodes, their depth and image read from the rows'
// leading characters; the selected entry kept in the bound variables; a
// rebuild when a watched variable changes; and the answers to the layout's
// select, clear, officer-name and enumeration requests.
#pragma once

#include "game/gui/CMGObj.h"

#include <string>
#include <vector>

namespace MyGUI {
class TreeControl;
class TreeNode;
} // namespace MyGUI

class CMGTree : public CMGObj {
public:
    CMGTree(MyGUI::Widget* widget, SLayout* layout);

    void Bind() override;
    std::string SelectListItem(const std::string& name, const std::string& value) override;
    int32_t RemoveListItem(const std::string& list, const std::string* key,
                           const std::string* text) override;
    int32_t QueryOfficerTree(const std::string& list, int32_t index, std::string& key) override;
    void SetOfficerTree(const std::string& list, const std::string& officer,
                        std::string& name) override;
    std::string DependentNames(const std::string& name) override;

    int32_t EntryCount() const { return entryCount; }
    // Adds the rows under the (empty) root, selecting row `selection`.
    void FillTree(const std::vector<std::string>& texts, const std::vector<std::string>& values,
                  size_t selection);

private:
    // Selects the first entry below `start`, in pre-order, carrying `value`;
    // the ID variable's name, or empty when none does.
    std::string SelectByValue(MyGUI::TreeNode* start, const std::string& value);
    void Rows(int32_t unit, std::vector<std::string>& texts, std::vector<std::string>& values);
    // The entries in pre-order.
    std::vector<MyGUI::TreeNode*> Entries() const;
    std::string Token() const;
    void Clear();

    MyGUI::TreeControl* tree;
    int32_t entryCount = 0;
    std::string bound;
    std::string id;
    std::string rank;
};

// The value a tree entry carries; empty for none.
std::string TreeNodeValue(const MyGUI::TreeNode* node);
