/*
 * Tests paths as plain text, without touching the disk. The package tests bring the path to one
 * letter case and then search for a fixed part.
 */
#include "game/foundation/files/PathText.h"

#include "game/foundation/text/FormatString.h"

std::string LowerText(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string UpperText(std::string text) {
    return StrToUpper(text);
}

bool ContainsAfterFirst(const std::string& text, const char* part) {
    const size_t found = text.find(part);
    // "a.vux" has the extension at position 1 and passes; ".vux" alone has it at 0 and does not.
    return found != std::string::npos && found > 0;
}

bool IsPackagePath(const std::string& path) {
    return ContainsAfterFirst(LowerText(path), ".vux");
}

bool IsBasePackagePath(const std::string& path) {
    return ContainsAfterFirst(UpperText(path), "VUXKT.VUX");
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && LowerText(a) == LowerText(b);
}

bool IsContentRelativeName(const std::string& name) {
    if (name.find(':') != std::string::npos ||
        (!name.empty() && (name[0] == '\\' || name[0] == '/'))) {
        return false;
    }
    size_t start = 0;
    // Checks one component at a time, with either separator: "a\..\b" fails at its second
    // component, while "a..b" passes because only a whole ".." counts. An empty name passes.
    while (start <= name.size()) {
        const size_t end = name.find_first_of("\\/", start);
        const size_t stop = end == std::string::npos ? name.size() : end;
        if (name.compare(start, stop - start, "..") == 0) {
            return false;
        }
        start = stop + 1;
    }
    return true;
}

bool IsBareFileName(const std::string& file) {
    return !file.empty() && file.find_first_of("\\/:*?") == std::string::npos && file != "." &&
           file != "..";
}
