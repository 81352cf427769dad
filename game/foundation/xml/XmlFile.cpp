/*
 * Reads an XML file into memory, turns UTF-16 content into single-byte text of the active code
 * page and hands it to XmlParseString. XmlParseFile reports a missing or oversized file through
 * the results, while XmlOpenFile wraps it and writes errors to the log. Both return a node
 * reference, which is empty when the file could not be opened or was too large.
 */
#include "game/foundation/log/GameLog.h"
#include "game/foundation/xml/XmlReader.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Path.h"

#include <cstdio>
#include <vector>

namespace {

constexpr size_t kUnicodeProbe = 10000;

// Whether the bytes look like UTF-16 (little-endian): a byte-order mark, or
// mostly zero high bytes in the first 10,000 bytes.
bool LooksLikeUtf16(const std::vector<char>& bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        return true;
    // Rounded down to an even count, so that the loop reads whole byte pairs.
    const size_t probe = std::min(bytes.size(), kUnicodeProbe) & ~size_t{1};
    if (probe < 2)
        return false;
    size_t zeroHigh = 0, zeroLow = 0;
    for (size_t i = 0; i < probe; i += 2) {
        zeroLow += bytes[i] == 0 ? 1 : 0;
        zeroHigh += bytes[i + 1] == 0 ? 1 : 0;
    }
    // More than half of the pairs need a zero high byte and fewer than a quarter a zero low byte:
    // in a full probe of 5,000 pairs, over 2,500 and under 1,250.
    return zeroHigh * 2 > probe / 2 && zeroLow * 4 < probe / 2;
}

std::string Utf16ToNarrow(const std::vector<char>& bytes) {
    std::wstring wide;
    size_t i = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF ? 2 : 0;
    for (; i + 1 < bytes.size(); i += 2) {
        wide += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                     static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    // A length of -1 makes the count include the terminator, which the resize below drops: "abc"
    // needs 4 and ends up with 3.
    const int needed =
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return {};
    std::string narrow(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, narrow.data(), needed, nullptr, nullptr);
    narrow.resize(static_cast<size_t>(needed - 1));
    return narrow;
}

void Report(XmlResults* results, int32_t error) {
    if (results)
        *results = XmlResults{error, 0, 0};
}

} // namespace

XmlNodeRef XmlParseFile(const std::string& fileName, const char* tag, XmlResults* results) {
    FILE* file = plat::OpenFile(fileName, "rb");
    if (!file) {
        Report(results, kXmlFileNotFound);
        return {};
    }
    std::vector<char> bytes;
    char chunk[4096];
    size_t got = 0;
    // UTF-16 text may take twice the bytes of what it holds.
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() <= 2 * kXmlMaxSize)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    // Reading stops at most one chunk past the limit, so a huge file is refused without being held
    // whole.
    if (bytes.size() > 2 * kXmlMaxSize) {
        Report(results, kXmlTooLarge);
        return {};
    }
    const std::string text =
        LooksLikeUtf16(bytes) ? Utf16ToNarrow(bytes) : std::string(bytes.begin(), bytes.end());
    return XmlParseString(text.c_str(), tag, results);
}

XmlNodeRef XmlOpenFile(const std::string& fileName, const char* tag) {
    XmlResults results;
    XmlNodeRef node = XmlParseFile(fileName, tag, &results);
    if (results.error != kXmlOk) {
        Log("XML Parsing error inside file '%s'.\nError: %s\nAt line %i, column %i.\n",
            fileName.c_str(), XmlErrorText(results.error), results.line, results.column);
        if (results.error == kXmlFirstTagNotFound)
            Log("Tag is '%s'.\n", tag ? tag : "");
    }
    return node;
}
