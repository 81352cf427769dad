// A translation double for the screens' tests: a few keys with known texts;
// every other text stays as given.
#include "game/app/core/LocalizeText.h"

#include <map>

bool LocalizeText(std::string& text, bool, bool wrap) {
    static const std::map<std::string, std::string> texts = {
        {"IDS_HOLD", "Hold the line"},
        {"IDS_HOLD_PHRASE", "Hold at %s"},
    };
    const auto found = texts.find(text);
    if (!wrap || found == texts.end())
        return false;
    text = found->second;
    return true;
}
