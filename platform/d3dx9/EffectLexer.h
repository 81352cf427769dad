// Splits effect text into identifiers, numbers, strings and punctuation,
// skipping blanks and comments, and remembers where each token stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::d3dx9 {

struct EffectToken {
    enum Kind { Identifier, Number, String, Punct, End } kind = End;
    std::string text; // a string's contents without the quotes
    int line = 1;
    int column = 1;
    size_t begin = 0; // the bytes of the text the token covers
    size_t end = 0;
};

// The tokens ending with an End token, or nothing with `error` set for text
// the lexer cannot read (an unclosed comment or string, a stray character).
// Preprocessor lines are gone by the time text reaches it.
std::optional<std::vector<EffectToken>> LexEffect(std::string_view text, std::string& error);

} // namespace plat::d3dx9
