// The unit lists and officer trees of the screens: the item texts, the list
// a screen's list variable names, and the player-held officers they show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CUnit;
class UnitList;

// A list for a screen: one key (the unit id, "%d") and one text (columns
// separated by backslashes) per item.
struct ScreenList {
    std::vector<std::string> keys;
    std::vector<std::string> texts;
    void Add(const CUnit& unit, std::string text);
};

// Item text styles of UnitListItemText; any other style gives the default
// columns (the headquarters' or the unit's).
enum UnitItemStyle : int32_t {
    kItemDefault = 0,
    kItemPoints = 1,
    kItemName = 3,
    kItemTree = 10,
    kItemDeepTree = 11,
    kItemStatus = 12,
};

// The unit's name (with the holding player in brackets during a
// multiplayer game) and the columns of the style.
std::string UnitListItemText(const CUnit& unit, int32_t style);

// Fills the list of one of the fourteen list variables ("&listcas" ...
// "&treealloob") for the unit id; false for any other name.
bool FillUnitListVariable(const UnitList& list, const std::string& name, int32_t unitId,
                          ScreenList& out);

// The roster ids of the officers the players of the multiplayer game hold,
// in player order; empty without a session.
void MpCollectPlayerUnitIds(const UnitList& list, std::vector<int32_t>& ids);

namespace screenlist {

// Infantry, cavalry or artillery.
bool IsCombatBranch(const CUnit& unit);
// Neither removed from the battle nor otherwise out of play.
bool IsListable(const CUnit& unit);

} // namespace screenlist
