/*
 * Moves one position forward through a token list, with every check made on the token at hand.
 * Accept reports a mismatch and stays put, while Expect, Identifier and Count throw
 * EffectParseError, so code after them can rely on the token having been taken. The list must not
 * be empty, as Peek falls back on its last token.
 */
#include "platform/d3dx9/EffectTokenReader.h"

#include <cstdlib>

namespace plat::d3dx9 {

const EffectToken& EffectTokenReader::Take() {
    const EffectToken& token = Peek();
    // End is never stepped over, so repeated calls at the end keep returning it.
    if (token.kind != EffectToken::End) {
        ++pos_;
    }
    return token;
}

bool EffectTokenReader::Accept(std::string_view text) {
    if (!Is(text)) {
        return false;
    }
    Take();
    return true;
}

void EffectTokenReader::FailAt(const EffectToken& at, const std::string& message) {
    throw EffectParseError("(" + std::to_string(at.line) + "," + std::to_string(at.column) +
                           "): error: " + message);
}

void EffectTokenReader::Expect(std::string_view text) {
    if (!Accept(text)) {
        Fail("expected '" + std::string(text) + "' but found '" + Peek().text + "'");
    }
}

std::string EffectTokenReader::Identifier(const char* what) {
    if (Peek().kind != EffectToken::Identifier) {
        Fail(std::string("expected ") + what + " but found '" + Peek().text + "'");
    }
    return Take().text;
}

UINT EffectTokenReader::Count() {
    if (Peek().kind != EffectToken::Number) {
        Fail("expected a count");
    }
    // Base 0 follows C prefixes: "0x10" is 16 and "010" is 8.
    return static_cast<UINT>(std::strtoul(Take().text.c_str(), nullptr, 0));
}

void EffectTokenReader::SkipBalanced(std::string_view open, std::string_view close) {
    Expect(open);
    for (int depth = 1; depth > 0;) {
        if (Peek().kind == EffectToken::End) {
            Fail("missing '" + std::string(close) + "'");
        }
        // Is ignores string tokens, so a bracket inside quotes does not change the depth.
        depth += Is(open) ? 1 : Is(close) ? -1 : 0;
        Take();
    }
}

double EffectTokenReader::NumberValue(std::string text) const {
    // Hex is recognised first because its last digit may be an f: "0x1f" is 31, while "1.5f" loses
    // its suffix.
    const bool hex = text.size() > 2 && (text[1] == 'x' || text[1] == 'X');
    if (!hex &&
        (text.back() == 'f' || text.back() == 'F' || text.back() == 'h' || text.back() == 'H')) {
        text.pop_back();
    }
    char* end = nullptr;
    const double value = hex ? static_cast<double>(std::strtoull(text.c_str(), &end, 16))
                             : std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0') {
        Fail("bad number '" + text + "'");
    }
    return value;
}

} // namespace plat::d3dx9
