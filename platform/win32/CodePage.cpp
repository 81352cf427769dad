/*
 * Converts text by way of Unicode code points: bytes are decoded to code points, then encoded as
 * UTF-8, Windows-1252 or wide characters. The plat functions return strings, while the Win32-style
 * pair shares Deliver for its size query and buffer rules. Bad input doesn't stop a conversion; a
 * replacement character takes its place.
 */
#include "platform/win32/CodePage.h"

#include <cstring>
#include <cwchar>

namespace {

// Code points of bytes 0x80..0x9F; the five unassigned bytes keep their own value.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t ByteToCode(unsigned char b) { return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : b; }

// Codes outside 0x80 to 0x9F map to themselves up to 0xFF; the rest are searched for in the table,
// so 0x20AC at index 0 gives byte 0x80. Returns -1 when no byte stands for the code.
int CodeToByte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // For example, 0x20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; advances i; -1 for a malformed one.
long DecodeUtf8(std::string_view text, size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i++]);
    if (b0 < 0x80)
        return b0;
    int extra;
    // Lead bytes C0 and C1 could only start overlong forms, and those above F4 only codes past
    // 0x10FFFF, so both are refused here.
    if (b0 >= 0xC2 && b0 <= 0xDF)
        extra = 1;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
        extra = 2;
    else if (b0 >= 0xF0 && b0 <= 0xF4)
        extra = 3;
    else
        return -1;
    // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 continuation bytes.
    long code = b0 & (0x7F >> (extra + 1));
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so decoding resumes at it: E2 41 gives one malformed
        // result and then 'A'.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return -1;
        code = (code << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    static constexpr long kMin[4] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, such as E0 80 80, which decodes to 0 where three bytes need at least
    // 0x800, as well as surrogates.
    if (code < kMin[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return -1;
    return code;
}

std::u32string Decode(UINT codePage, std::string_view text) {
    std::u32string out;
    if (codePage == CP_UTF8) {
        for (size_t i = 0; i < text.size();) {
            const long c = DecodeUtf8(text, i);
            out += c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
        }
    } else {
        for (char b : text)
            out += ByteToCode(static_cast<unsigned char>(b));
    }
    return out;
}

// A destination length of 0 asks for the size, in units of T. A buffer that is too small is left
// unwritten and gives 0, rather than truncated text.
template <typename T> int Deliver(const std::basic_string<T>& out, T* dst, int dstLen) {
    const int needed = static_cast<int>(out.size());
    if (dstLen == 0)
        return needed;
    if (!dst || dstLen < needed)
        return 0;
    std::memcpy(dst, out.data(), out.size() * sizeof(T));
    return needed;
}

} // namespace

namespace plat {

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char b : text)
        AppendUtf8(out, ByteToCode(static_cast<unsigned char>(b)));
    return out;
}

std::string Utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const long c = DecodeUtf8(text, i);
        const int b = c < 0 ? -1 : CodeToByte(static_cast<char32_t>(c));
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

} // namespace plat

int MultiByteToWideChar(UINT codePage, DWORD, const char* src, int srcLen, wchar_t* dst,
                        int dstLen) {
    if (!src || dstLen < 0 || (codePage != CP_ACP && codePage != CP_UTF8))
        return 0;
    // A negative length takes in the terminator, so it is converted and counted too; with an
    // explicit length no terminator is added.
    const size_t len = srcLen < 0 ? std::strlen(src) + 1 : static_cast<size_t>(srcLen);
    const std::u32string codes = Decode(codePage, std::string_view(src, len));
    // Each code point becomes one wchar_t, with no splitting into surrogate pairs.
    return Deliver(std::wstring(codes.begin(), codes.end()), dst, dstLen);
}

int WideCharToMultiByte(UINT codePage, DWORD, const wchar_t* src, int srcLen, char* dst,
                        int dstLen, const char* defaultChar, BOOL* usedDefault) {
    if (!src || dstLen < 0 || (codePage != CP_ACP && codePage != CP_UTF8))
        return 0;
    const size_t len = srcLen < 0 ? std::wcslen(src) + 1 : static_cast<size_t>(srcLen);
    const char fallback = defaultChar ? *defaultChar : '?';
    std::string out;
    bool replaced = false;
    for (size_t i = 0; i < len; ++i) {
        const auto c = static_cast<char32_t>(src[i]);
        if (codePage == CP_UTF8) {
            AppendUtf8(out, c);
            continue;
        }
        const int b = CodeToByte(c);
        // Remembers a replacement anywhere in the text. UTF-8 output never gets here, so it
        // reports FALSE.
        replaced |= b < 0;
        out += b < 0 ? fallback : static_cast<char>(b);
    }
    // Set before Deliver runs, so a size query reports replacements as well.
    if (usedDefault)
        *usedDefault = replaced ? TRUE : FALSE;
    return Deliver(out, dst, dstLen);
}
