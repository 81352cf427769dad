/*
 * Finds global names declared twice by a scan over tokens, without parsing the language. Tokens
 * reduces the text to words and single punctuation marks, and CheckGlobalNames walks them with a
 * bracket depth, judging each top-level word by its two neighbours. The tokens are views into the
 * caller's text, which must outlive the scan.
 */
#include "platform/d3dx9/HlslGlobals.h"

#include <cctype>
#include <set>
#include <vector>

namespace plat::d3dx9 {

namespace {

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The words and punctuation of the text, without comments, strings and
// preprocessor lines.
std::vector<std::string_view> Tokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    // Blanks and block comments leave this set, so an indented '#' still starts a directive.
    bool lineStart = true;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if ((c == '#' && lineStart) || text.substr(i, 2) == "//") {
            while (i < text.size() && text[i] != '\n') {
                // A backslash takes the next character with it, so an escaped line feed does not
                // end the directive or comment.
                i += text[i] == '\\' && i + 1 < text.size() ? 2 : 1;
            }
        } else if (text.substr(i, 2) == "/*") {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 2;
        } else if (c == '"') {
            const size_t end = text.find('"', i + 1);
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            lineStart = false;
            size_t end = i + 1;
            while (IsWordChar(c) && end < text.size() && IsWordChar(text[end])) {
                ++end;
            }
            tokens.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    return tokens;
}

// Words that begin with a digit are numbers, not names.
bool IsWord(std::string_view token) {
    return !token.empty() &&
           (std::isalpha(static_cast<unsigned char>(token[0])) || token[0] == '_');
}

} // namespace

bool CheckGlobalNames(std::string_view text, const std::string& origin, std::string& errors) {
    const std::vector<std::string_view> tokens = Tokens(text);
    std::set<std::string_view> declared;
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view t = tokens[i];
        // Parameters, struct members and locals sit at a depth above 0 and may repeat freely.
        depth += (t == "{" || t == "(" || t == "[")   ? 1
                 : (t == "}" || t == ")" || t == "]") ? -1
                                                      : 0;
        // At the top level, "type name" (or ", name" in a list) followed by
        // what ends or qualifies a variable's declaration.
        if (depth != 0 || i == 0 || i + 1 >= tokens.size() || !IsWord(t) ||
            !(IsWord(tokens[i - 1]) || tokens[i - 1] == ",")) {
            continue;
        }
        const std::string_view next = tokens[i + 1];
        // In "float a, b;" both names are recorded, a before the "," and b before the ";". A
        // function name is followed by "(" and is passed over, so overloads and prototypes are no
        // duplicates. For "float4 a; float3 a;" the second insert fails and the check stops there.
        if (next != ";" && next != ":" && next != "=" && next != "[" && next != "<" &&
            next != ",") {
            continue;
        }
        if (!declared.insert(t).second) {
            errors = origin + ": error: '" + std::string(t) + "' is declared twice";
            return false;
        }
    }
    return true;
}

} // namespace plat::d3dx9
