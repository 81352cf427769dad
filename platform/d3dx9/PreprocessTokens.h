// The tokens the preprocessor works with: a line of text split into blanks,
// names, numbers, quoted text and punctuation, each keeping its own spelling
// so that a line without macros comes out exactly as it went in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat::d3dx9 {

struct PpToken {
    enum Kind { Space, Name, Number, Quoted, Punct } kind = Space;
    std::string text;
};

using PpTokens = std::vector<PpToken>;

// The text with its comments turned into blanks of the same length (line
// breaks kept), so that lines and columns stay where they were. Quoted text
// is left alone. With `semicolonComments` a ';' also starts a comment that
// runs to the end of its line (assembly). False when a block comment is not
// closed, with `unclosed` at its start.
bool BlankComments(std::string& text, bool semicolonComments, size_t& unclosed);

PpTokens TokenizeLine(std::string_view line);

// The tokens' text joined back together.
std::string JoinTokens(const PpTokens& tokens);

} // namespace plat::d3dx9
