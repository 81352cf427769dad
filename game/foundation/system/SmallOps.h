// Small services shared by the screens, the loaders and the package tools.
#pragma once
#include "game/foundation/fixed/FixedVec.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// Index of the first element equal to the text without regard to case, or -1.
int FindTextNoCase(const std::vector<std::string>& texts, const std::string& text);
// Size of a file that exists and opens for reading, else 0.
uint32_t FileSizeIfPresent(const std::string& path);
// Entries first..last of page n of a list of `count` entries, 256 to a page.
void PageWindow(int n, int count, int& first, int& last);
void IntToTextInto(int value, std::string& out);
void IntToTextInto(int a, int b, std::string& out);
void IntToTextInto(unsigned value, std::string& out);
// Length of a wide text; 0 for null.
int WideLength(const wchar_t* text);
// The wide text in the game's code page into a buffer of `size` characters
// (always terminated when size > 0); returns the characters written.
int WideToNarrow(const wchar_t* text, char* buffer, int size);
// Each component rounded half up to a whole number.
POINT RoundFixedVec2(const FixedVec2& v);
// Whether the multiplayer sync log file is open.
bool MpLogIsOpen();
int64_t CurrentTimeSeconds();
// -1, 0 or 1 by the sign of the value.
int FloatSign(float value);
