/*
 * Cuts pieces out of a text and strips a character from it, clamping positions and counts so that
 * substr never gets a start past the end, for which it would throw.
 */
#include "game/foundation/text/SubString.h"

#include <algorithm>

std::string SubString(const std::string& text, int start, int count) {
    const size_t from = static_cast<size_t>(std::max(start, 0));
    if (from >= text.size())
        return {};
    return text.substr(from, static_cast<size_t>(std::max(count, 0)));
}

std::string SubStringFrom(const std::string& text, int start) {
    const size_t from = static_cast<size_t>(std::max(start, 0));
    if (from >= text.size())
        return {};
    return text.substr(from);
}

std::string SubStringRight(const std::string& text, int n) {
    // With n = 9 on "abc", keep is 3, so the start is 0 and the whole text comes back.
    const size_t keep = std::min(static_cast<size_t>(std::max(n, 0)), text.size());
    return text.substr(text.size() - keep);
}

int RemoveAllChars(char c, std::string& text) {
    const size_t before = text.size();
    text.erase(std::remove(text.begin(), text.end(), c), text.end());
    return static_cast<int>(before - text.size());
}
