// A translation double for the rule tables' tests: one weapon key has a
// translation; every other text stays as given.
#include "game/app/core/LocalizeText.h"

bool LocalizeText(std::string& text, bool, bool wrap) {
    if (!wrap || text != "IDS_MUSKET")
        return false;
    text = "Smoothbore musket";
    return true;
}
