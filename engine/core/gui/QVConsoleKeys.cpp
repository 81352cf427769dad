/*
 * Builds a 256-entry table at compile time that maps a DirectInput key number to its plain and
 * shifted console codes, and looks codes up in it. Entries that are not filled stay 0, which
 * callers take as no code.
 */
#include "engine/core/gui/QVConsoleKeys.h"

#include <array>
#include <cstddef>

namespace Quorvane {
namespace {

struct KeyPair {
    char plain;
    char shifted;
};

constexpr std::array<KeyPair, 256> BuildTable() {
    std::array<KeyPair, 256> table{};
    const char* const letters[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    // The key numbers of Q, A and Z; the letters of each row follow in sequence, so "w" lands at
    // 17 as {'w', 'W'}.
    const int firsts[3] = {16, 30, 44};
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; letters[row][i]; ++i) {
            const char c = letters[row][i];
            table[static_cast<size_t>(firsts[row] + i)] = {c, static_cast<char>(c - 'a' + 'A')};
        }
    }
    const char* const digits = "1234567890-=";
    const char* const shiftedDigits = "!@#$%^&*()_+";
    for (int i = 0; i < 12; ++i) {
        // Keys 2 to 13 are the number row from "1" to "=".
        table[static_cast<size_t>(2 + i)] = {digits[i], shiftedDigits[i]};
    }
    table[26] = {'[', '{'};
    table[27] = {']', '}'};
    table[39] = {';', ':'};
    table[40] = {'\'', '"'};
    table[43] = {'\\', '|'};
    table[51] = {',', '<'};
    table[52] = {'.', '>'};
    table[53] = {'/', '?'};
    table[57] = {' ', ' '};
    table[55] = {'*', '*'};
    table[74] = {'-', '-'};
    table[78] = {'+', '+'};
    // Control keys give the same code with or without Shift.
    table[1] = {QV_CONSOLE_ESCAPE, QV_CONSOLE_ESCAPE};
    table[14] = {QV_CONSOLE_BACKSPACE, QV_CONSOLE_BACKSPACE};
    table[28] = {QV_CONSOLE_ENTER, QV_CONSOLE_ENTER};
    table[15] = {QV_CONSOLE_TAB, QV_CONSOLE_TAB};
    table[41] = {static_cast<char>(QV_CONSOLE_TOGGLE), static_cast<char>(QV_CONSOLE_TOGGLE)};
    for (int dik : {199, 200, 201, 203, 205, 207, 208, 209}) {
        // These codes equal their key numbers. Where char is signed, 200 is stored as -56, and the
        // cast in ConsoleKeyCode turns it back into 200.
        table[static_cast<size_t>(dik)] = {static_cast<char>(dik), static_cast<char>(dik)};
    }
    return table;
}

constexpr std::array<KeyPair, 256> kTable = BuildTable();

} // namespace

uint8_t ConsoleKeyCode(uint8_t dik, bool shifted) {
    // A uint8_t index cannot leave the 256 entries, so no range check is needed.
    const KeyPair& pair = kTable[dik];
    return static_cast<uint8_t>(shifted ? pair.shifted : pair.plain);
}

} // namespace Quorvane
