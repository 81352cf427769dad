/*
 * Turns the text description of a font into checked values. ReadFontDescription hands each line
 * that is neither empty nor a comment to ApplyLine, which checks that key's value by itself and
 * gives a reason on failure, to which the caller adds the line number. What depends on several
 * lines, a missing name or a first code above the last, is tested after the whole text is read,
 * since the keys may come in any order.
 */
#include "tools/vuxfont/FontDescription.h"

#include "engine/render/QVFontFile.h"

#include <sstream>

namespace vuxfont {
namespace {

constexpr int32_t kLastBuiltinCode = 127;

// Writes out only on success. Reading a further word catches both 12 13 and 12x, whose number part
// would otherwise be accepted.
bool ReadNumber(std::istringstream& words, int32_t low, int32_t high, int32_t& out) {
    int32_t value = 0;
    std::string rest;
    if (!(words >> value) || (words >> rest) || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

bool PowerOfTwoScale(int32_t scale) {
    return scale == 1 || scale == 2 || scale == 4 || scale == 8;
}

// Applies one line; false with the reason when it is not understood.
bool ApplyLine(const std::string& line, FontDescription& font, std::string& reason) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key.empty()) {
        return true;
    }
    if (key == "name") {
        std::string rest;
        if (!(words >> font.name) || (words >> rest) ||
            font.name.size() >= static_cast<size_t>(Quorvane::kFontNameSize)) {
            reason = "a name is one word of at most 127 characters";
            return false;
        }
        return true;
    }
    if (key == "first" || key == "last") {
        int32_t& code = key == "first" ? font.first : font.last;
        if (!ReadNumber(words, 0, kLastBuiltinCode, code)) {
            reason = key + " takes a character code from 0 to 127";
            return false;
        }
        return true;
    }
    if (key == "scale") {
        // The range alone would let 3, 5, 6 and 7 through; enlarging works by doubling only.
        if (!ReadNumber(words, 1, 8, font.scale) || !PowerOfTwoScale(font.scale)) {
            reason = "scale takes 1, 2, 4 or 8";
            return false;
        }
        return true;
    }
    reason = "unknown key '" + key + "'";
    return false;
}

} // namespace

std::optional<FontDescription> ReadFontDescription(std::istream& in, std::string& error) {
    FontDescription font;
    std::string line;
    for (int32_t number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::string reason;
        if (!ApplyLine(line, font, reason)) {
            error = "line " + std::to_string(number) + ": " + reason;
            return std::nullopt;
        }
    }
    if (font.name.empty()) {
        error = "the description names no font";
        return std::nullopt;
    }
    // Equal codes are fine and give a font of one character.
    if (font.first > font.last) {
        error = "first is above last";
        return std::nullopt;
    }
    return font;
}

} // namespace vuxfont
