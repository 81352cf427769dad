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
