// A list that walks nested menus of list variables (the courier menus):
// sub-menu rows open a level, ".." closes one, button rows queue their pair
// and run their command, and plain rows queue their phrase and value,
// formatted through every open level.
#pragma once

#include "game/app/shared/VariableStore.h"
#include "game/screens/widgets/ScrLists.h"

class CScrListMenu : public CScrList {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    bool Update() override;
    std::string TextForName(const std::string& name) override;
    int32_t Click(int32_t x, int32_t y, bool playSound, std::string& changed) override;

    // The sub-menus opened, innermost last; copies, since the store may drop
    // its lists while the screen is open.
    std::vector<UiListItem> levels;

private:
    // The item of the row in the current level's list, null for none.
    const UiListItem* ItemOfRow(int32_t row) const;
    int32_t PickButton(const UiListItem& item, std::string& changed);
    void ShowLevel(const std::string& path);
    int32_t PickPlain(int32_t row, const UiListItem* item);
};

// The level's pattern applied to the text when it takes exactly one string;
// any other pattern stands as written (logged once per pattern).
std::string ApplyMenuPattern(const std::string& pattern, const std::string& text);
