// A translation double for the map tests: one key with a known text; every
// other text stays as given.
#include "game/app/core/LocalizeText.h"

bool LocalizeText(std::string& text, bool, bool wrap) {
    if (!wrap || text != "IDS_HILL") {
        return false;
    }
    text = "The Hill";
    return true;
}
