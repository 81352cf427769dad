// Reading effect tokens one after another: looking ahead, taking what is
// expected, and failing with the line and column of the token at hand.
#pragma once

#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/EffectLexer.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plat::d3dx9 {

// How deep brackets and braces may nest in what the reader takes.
inline constexpr int kMaxNesting = 16;

// "(line,column): error: what".
struct EffectParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class EffectTokenReader {
public:
    explicit EffectTokenReader(std::vector<EffectToken> tokens) : tokens_(std::move(tokens)) {}

    const EffectToken& Peek(size_t ahead = 0) const {
        return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)];
    }
    const EffectToken& Take();
    bool Is(std::string_view text) const {
        return Peek().kind != EffectToken::String && Peek().text == text;
    }
    bool Accept(std::string_view text);
    [[noreturn]] void Fail(const std::string& message) const { FailAt(Peek(), message); }
    [[noreturn]] static void FailAt(const EffectToken& at, const std::string& message);
    void Expect(std::string_view text);
    std::string Identifier(const char* what);
    UINT Count();
    // Skips a bracketed run, nested brackets included; the opener is next.
    void SkipBalanced(std::string_view open, std::string_view close);
    // A number token's value: decimal with an optional f or h suffix, or hex.
    double NumberValue(std::string text) const;

protected:
    std::vector<EffectToken> tokens_;
    size_t pos_ = 0;
};

} // namespace plat::d3dx9
