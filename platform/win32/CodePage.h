// Text conversion between the game's single-byte code page (Windows-1252) and
// UTF-8 or wide characters.
#pragma once

#include "platform/win32/WinTypes.h"

#include <string>
#include <string_view>

namespace plat {

std::string Cp1252ToUtf8(std::string_view text);
// Characters the code page cannot hold, and malformed UTF-8, become '?'.
std::string Utf8ToCp1252(std::string_view text);

} // namespace plat

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// CP_ACP is Windows-1252. Lengths of -1 include the terminator. With a zero
// destination size the needed size is returned; 0 means failure.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, wchar_t* dst,
                        int dstLen);
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* src, int srcLen, char* dst,
                        int dstLen, const char* defaultChar, BOOL* usedDefault);
