// The wrapper of a hyper-text box in a layout window: builds the page from
// the lines of its source key ("QKVText"), again when a watched variable
// changes; a list name before a ':' in the key binds a value variable
// (selecting stores it, clearing empties the page).
#pragma once

#include "game/gui/CMGObj.h"

#include <string>

class CMGHyper : public CMGObj {
public:
    using CMGObj::CMGObj;

    void Bind() override;
    std::string DependentNames(const std::string& name) override;
    std::string SelectListItem(const std::string& name, const std::string& value) override;
    int32_t RemoveListItem(const std::string& list, const std::string* key,
                           const std::string* text) override;

private:
    std::string Source() const;
    void BuildPage();
};
