/*
 * Moves text in and out of a command's fixed character arrays, with each read and write bounded by
 * the array's size.
 */
#include "game/app/shared/GameCommand.h"

#include <algorithm>
#include <cstring>

GameCommand FreshGameCommand() {
    return GameCommand{};
}

std::string CommandTextOf(const char (&field)[CommandTextSize]) {
    return std::string(field, strnlen(field, CommandTextSize));
}

void SetCommandText(char (&field)[CommandTextSize], const std::string& text) {
    // One byte is kept back for the terminator: a 300-character text is cut to 255 and the zero
    // lands at index 255.
    const size_t length = std::min(text.size(), size_t{CommandTextSize - 1});
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

bool CommandTextEmpty(const char (&field)[CommandTextSize]) {
    return field[0] == '\0';
}
