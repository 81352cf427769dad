// The console's one-byte key codes made from DirectInput key codes through a
// fixed US-English layout: 32 to 125 are printable characters, the rest
// control codes.
#pragma once

#include <cstdint>

namespace Quorvane {

enum QVConsoleKey : uint8_t {
    QV_CONSOLE_ESCAPE = 1,
    QV_CONSOLE_BACKSPACE = 2,
    QV_CONSOLE_ENTER = 3,
    QV_CONSOLE_TAB = 15,
    QV_CONSOLE_TOGGLE = 126,
    QV_CONSOLE_HOME = 199,
    QV_CONSOLE_UP = 200,
    QV_CONSOLE_PAGE_UP = 201,
    QV_CONSOLE_LEFT = 203,
    QV_CONSOLE_RIGHT = 205,
    QV_CONSOLE_END = 207,
    QV_CONSOLE_DOWN = 208,
    QV_CONSOLE_PAGE_DOWN = 209,
};

// The code of a key, or 0 when the key has none.
uint8_t ConsoleKeyCode(uint8_t dik, bool shifted);

} // namespace Quorvane
