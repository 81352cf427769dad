// Substring helpers that the field readers, the INI code and the folder code
// share. Out-of-range positions and counts are clamped, never an error.
#pragma once
#include <string>

// At most `count` characters from `start`; negative values count as 0.
std::string SubString(const std::string& text, int start, int count);
// The characters from `start` to the end; a negative start counts as 0.
std::string SubStringFrom(const std::string& text, int start);
// The last n characters, n clamped to 0 .. length.
std::string SubStringRight(const std::string& text, int n);
// Removes every `c` from the text in place; returns how many were removed.
int RemoveAllChars(char c, std::string& text);
