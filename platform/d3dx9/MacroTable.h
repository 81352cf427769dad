// The macros of one preprocessor run: object-like and function-like
// definitions, and their expansion over a line of tokens. A macro that comes
// back into its own expansion is an error, as is an expansion that grows past
// a fixed number of tokens, so no text can make the expansion run forever.
#pragma once

#include "platform/d3dx9/PreprocessTokens.h"

#include <map>
#include <string>
#include <vector>

namespace plat::d3dx9 {

class MacroTable {
public:
    // Reads what follows "#define": "NAME body" or "NAME(a, b) body".
    bool Define(const PpTokens& tokens, std::string& error);
    void Undefine(const std::string& name) { macros_.erase(name); }
    bool IsDefined(const std::string& name) const { return macros_.count(name) != 0; }
    bool Expand(const PpTokens& line, PpTokens& out, std::string& error) const;

private:
    struct Macro {
        bool function = false;
        std::vector<std::string> params;
        PpTokens body;
    };
    struct Expansion {
        std::vector<std::string> active; // the macros being expanded, outermost first
        size_t budget = 0;               // tokens the line may still grow by
    };

    bool ExpandInto(const PpTokens& in, Expansion& state, PpTokens& out, std::string& error) const;
    bool ExpandOne(const std::string& name, const PpTokens& replacement, Expansion& state,
                   PpTokens& out, std::string& error) const;
    bool Substitute(const Macro& macro, const std::vector<PpTokens>& args, Expansion& state,
                    PpTokens& out, std::string& error) const;

    std::map<std::string, Macro> macros_;
};

} // namespace plat::d3dx9
