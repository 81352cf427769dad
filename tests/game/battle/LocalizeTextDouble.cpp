// A translation double for the battle tests: every text stays as given.
#include "game/app/core/LocalizeText.h"

bool LocalizeText(std::string&, bool, bool) {
    return false;
}
