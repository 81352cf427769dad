/*
 * Cuts source text into tokens and blanks out comments, both by plain forward scans. BlankComments
 * changes a whole text in place, since a block comment may span lines, while TokenizeLine takes
 * one line at a time. Both step over double-quoted text with QuotedEnd, so a comment mark inside
 * it stays text. The helpers take a position and return the end or the length of what starts
 * there, and no state is kept between calls.
 */
#include "platform/d3dx9/PreprocessTokens.h"

#include <array>
#include <cctype>

namespace plat::d3dx9 {

namespace {

bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The end of the quoted text starting at `at` (past its closing quote, or the
// end of the line when it is not closed).
size_t QuotedEnd(std::string_view text, size_t at) {
    const char quote = text[at];
    size_t i = at + 1;
    while (i < text.size() && text[i] != quote && text[i] != '\n') {
        // A backslash takes the next character with it, so an escaped quote does not end the text.
        i += text[i] == '\\' && i + 1 < text.size() ? 2 : 1;
    }
    return i < text.size() && text[i] == quote ? i + 1 : i;
}

// Takes the rest of a number loosely, letters included: 1.5e-3f is one token because the sign
// follows an 'e', while 1-2 stops at the '-'. `i` must be at least 1, since the character before
// it is read.
size_t NumberEnd(std::string_view text, size_t i) {
    while (i < text.size()) {
        const char c = text[i];
        const bool sign = (c == '+' || c == '-') && (text[i - 1] == 'e' || text[i - 1] == 'E');
        if (!IsNameChar(c) && c != '.' && !sign) {
            break;
        }
        ++i;
    }
    return i;
}

// Two-character operators must come out whole, because the condition evaluator compares a token's
// full text with an operator.
size_t PunctLength(std::string_view text, size_t i) {
    static constexpr std::array<std::string_view, 9> kPairs = {
        "##", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||"};
    for (std::string_view pair : kPairs) {
        if (text.substr(i, 2) == pair) {
            return 2;
        }
    }
    return 1;
}

} // namespace

bool BlankComments(std::string& text, bool semicolonComments, size_t& unclosed) {
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '"') {
            i = QuotedEnd(text, i);
        } else if ((c == '/' && next == '/') || (c == ';' && semicolonComments)) {
            for (; i < text.size() && text[i] != '\n'; ++i) {
                text[i] = ' ';
            }
        } else if (c == '/' && next == '*') {
            const size_t close = text.find("*/", i + 2);
            unclosed = i;
            const size_t end = close == std::string::npos ? text.size() : close + 2;
            for (; i < end; ++i) {
                text[i] = text[i] == '\n' ? '\n' : ' ';
            }
            if (close == std::string::npos) {
                return false;
            }
        } else {
            ++i;
        }
    }
    return true;
}

// Names are tried before numbers, so x1 is one name and 1x is one number. Each pass takes at least
// one character, which keeps the loop moving.
PpTokens TokenizeLine(std::string_view line) {
    PpTokens tokens;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        size_t end = i + 1;
        PpToken::Kind kind = PpToken::Punct;
        if (std::isspace(static_cast<unsigned char>(c))) {
            kind = PpToken::Space;
            while (end < line.size() && std::isspace(static_cast<unsigned char>(line[end]))) {
                ++end;
            }
        } else if (IsNameStart(c)) {
            kind = PpToken::Name;
            while (end < line.size() && IsNameChar(line[end])) {
                ++end;
            }
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < line.size() &&
                    std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
            kind = PpToken::Number;
            end = NumberEnd(line, i + 1);
        } else if (c == '"' || c == '\'') {
            kind = PpToken::Quoted;
            end = QuotedEnd(line, i);
        } else {
            end = i + PunctLength(line, i);
        }
        tokens.push_back({kind, std::string(line.substr(i, end - i))});
        i = end;
    }
    return tokens;
}

std::string JoinTokens(const PpTokens& tokens) {
    std::string text;
    for (const PpToken& t : tokens) {
        text += t.text;
    }
    return text;
}

} // namespace plat::d3dx9
