/*
 * Stores macro definitions and expands them over one line of tokens by mutual recursion.
 * ExpandInto copies ordinary tokens and builds a replacement for each macro it meets, through
 * Substitute when the macro takes arguments; ExpandOne then scans that replacement again with the
 * macro marked as active. One Expansion state is shared by all levels of a line, so the nesting
 * and size limits hold for the line as a whole. Errors end the expansion at once, and the output
 * may then hold a partial result.
 */
#include "platform/d3dx9/MacroTable.h"

#include <algorithm>

namespace plat::d3dx9 {

namespace {

constexpr size_t kTokenBudget = size_t{1} << 20;
constexpr size_t kMaxNesting = 256;

bool Is(const PpToken& t, const char* text) {
    return t.kind == PpToken::Punct && t.text == text;
}

// The index of the first token at or after `i` that is not a blank.
size_t SkipSpace(const PpTokens& tokens, size_t i) {
    while (i < tokens.size() && tokens[i].kind == PpToken::Space) {
        ++i;
    }
    return i;
}

PpTokens Trimmed(PpTokens tokens) {
    while (!tokens.empty() && tokens.back().kind == PpToken::Space) {
        tokens.pop_back();
    }
    const size_t first = SkipSpace(tokens, 0);
    tokens.erase(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(first));
    return tokens;
}

// The parameter list starting just after '(' at `i`; false when it is not a
// list of distinct names closed by ')'. `i` ends past the ')'.
bool ReadParams(const PpTokens& tokens, size_t& i, std::vector<std::string>& params) {
    // An empty list "()" is accepted, while "(a,)" fails because a name must follow each comma.
    i = SkipSpace(tokens, i);
    if (i < tokens.size() && Is(tokens[i], ")")) {
        ++i;
        return true;
    }
    while (i < tokens.size()) {
        if (tokens[i].kind != PpToken::Name ||
            std::find(params.begin(), params.end(), tokens[i].text) != params.end()) {
            return false;
        }
        params.push_back(tokens[i].text);
        i = SkipSpace(tokens, i + 1);
        if (i < tokens.size() && Is(tokens[i], ")")) {
            ++i;
            return true;
        }
        if (i >= tokens.size() || !Is(tokens[i], ",")) {
            return false;
        }
        i = SkipSpace(tokens, i + 1);
    }
    return false;
}

// The arguments of a call whose '(' stands at `i`; `i` ends on the ')'.
bool ReadArgs(const PpTokens& tokens, size_t& i, std::vector<PpTokens>& args) {
    // The list starts with one empty argument, so "F()" yields one, not none. Only parentheses
    // protect commas: "F(a, (b, c))" has two arguments.
    args.assign(1, {});
    int depth = 0;
    for (++i; i < tokens.size(); ++i) {
        const PpToken& t = tokens[i];
        if (Is(t, ")") && depth == 0) {
            return true;
        }
        if (Is(t, ",") && depth == 0) {
            args.emplace_back();
            continue;
        }
        depth += Is(t, "(") ? 1 : Is(t, ")") ? -1 : 0;
        args.back().push_back(t);
    }
    return false;
}

bool EndsWithPaste(const PpTokens& tokens) {
    auto last = tokens.rbegin();
    while (last != tokens.rend() && last->kind == PpToken::Space) {
        ++last;
    }
    return last != tokens.rend() && Is(*last, "##");
}

int ParamIndex(const std::vector<std::string>& params, const PpToken& t) {
    if (t.kind != PpToken::Name) {
        return -1;
    }
    const auto found = std::find(params.begin(), params.end(), t.text);
    return found == params.end() ? -1 : static_cast<int>(found - params.begin());
}

// The argument as quoted text, for '#'.
PpToken Stringized(const PpTokens& arg) {
    // Quotes and backslashes gain a backslash so that the result reads as a single literal: the
    // argument a\b becomes "a\\b". Blanks at either end are dropped.
    std::string text = "\"";
    for (char c : JoinTokens(Trimmed(arg))) {
        if (c == '"' || c == '\\') {
            text += '\\';
        }
        text += c;
    }
    return {PpToken::Quoted, text + "\""};
}

// Joins the tokens on either side of each '##'.
PpTokens Pasted(const PpTokens& tokens) {
    PpTokens out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!Is(tokens[i], "##")) {
            out.push_back(tokens[i]);
            continue;
        }
        // The blanks before '##' go first, so that the last token left is the left operand. For "a
        // ## b" it is taken off, joined to "ab" and read again as tokens, since the joined text
        // need not be a single token.
        out = Trimmed(std::move(out));
        const size_t next = SkipSpace(tokens, i + 1);
        std::string joined = out.empty() ? "" : out.back().text;
        if (!out.empty()) {
            out.pop_back();
        }
        if (next < tokens.size()) {
            joined += tokens[next].text;
        }
        for (PpToken& t : TokenizeLine(joined)) {
            out.push_back(std::move(t));
        }
        // The right operand is used up, but the result stays last in `out`, so "a ## b ## c" goes
        // on from "ab" to "abc".
        i = next;
    }
    return out;
}

} // namespace

bool MacroTable::Define(const PpTokens& tokens, std::string& error) {
    size_t i = SkipSpace(tokens, 0);
    if (i >= tokens.size() || tokens[i].kind != PpToken::Name) {
        error = "#define needs a macro name";
        return false;
    }
    const std::string name = tokens[i++].text;
    Macro macro;
    // No blank is skipped here: "F(x)" opens a parameter list, while "F (x)" defines a plain macro
    // whose body is "(x)".
    if (i < tokens.size() && Is(tokens[i], "(")) {
        macro.function = true;
        ++i;
        if (!ReadParams(tokens, i, macro.params)) {
            error = "the parameters of macro '" + name + "' are not a list of names";
            return false;
        }
    }
    macro.body = Trimmed(PpTokens(tokens.begin() + static_cast<std::ptrdiff_t>(i), tokens.end()));
    // A second definition of the same name replaces the first without an error.
    macros_[name] = std::move(macro);
    return true;
}

bool MacroTable::Expand(const PpTokens& line, PpTokens& out, std::string& error) const {
    // Each line starts with a full budget and no active macros. Tokens are appended to `out`,
    // which is not cleared.
    Expansion state;
    state.budget = kTokenBudget;
    return ExpandInto(line, state, out, error);
}

bool MacroTable::ExpandInto(const PpTokens& in, Expansion& state, PpTokens& out,
                            std::string& error) const {
    for (size_t i = 0; i < in.size(); ++i) {
        const PpToken& t = in[i];
        const auto found = t.kind == PpToken::Name ? macros_.find(t.text) : macros_.end();
        if (found == macros_.end()) {
            out.push_back(t);
            continue;
        }
        const Macro& macro = found->second;
        PpTokens replacement;
        if (!macro.function) {
            replacement = Pasted(macro.body);
        } else {
            size_t open = SkipSpace(in, i + 1);
            // A function-like name without a call is ordinary text and stays as it is.
            if (open >= in.size() || !Is(in[open], "(")) {
                out.push_back(t);
                continue;
            }
            std::vector<PpTokens> args;
            if (!ReadArgs(in, open, args)) {
                error = "the call of macro '" + t.text + "' is not closed on its line";
                return false;
            }
            for (PpTokens& arg : args) {
                arg = Trimmed(std::move(arg));
            }
            // "F()" reads as one empty argument. That fits a macro with one parameter, but for a
            // macro with none it has to be removed before the counts are compared.
            if (macro.params.empty() && args.size() == 1 && args[0].empty()) {
                args.clear();
            }
            if (args.size() != macro.params.size()) {
                error = "macro '" + t.text + "' takes " + std::to_string(macro.params.size()) +
                        " arguments, not " + std::to_string(args.size());
                return false;
            }
            if (!Substitute(macro, args, state, replacement, error)) {
                return false;
            }
            // `open` now stands on the closing parenthesis, so the loop goes on just past the
            // call.
            i = open;
        }
        if (!ExpandOne(t.text, replacement, state, out, error)) {
            return false;
        }
    }
    return true;
}

bool MacroTable::ExpandOne(const std::string& name, const PpTokens& replacement, Expansion& state,
                           PpTokens& out, std::string& error) const {
    // The name becomes active only for the rescan, after the arguments were expanded, so "F(F(1))"
    // is allowed while a body of F that calls F is refused.
    if (std::find(state.active.begin(), state.active.end(), name) != state.active.end()) {
        error = "macro '" + name + "' expands to itself";
        return false;
    }
    if (state.active.size() >= kMaxNesting) {
        error = "macros nest deeper than " + std::to_string(kMaxNesting);
        return false;
    }
    state.active.push_back(name);
    PpTokens expanded;
    if (!ExpandInto(replacement, state, expanded, error)) {
        return false;
    }
    state.active.pop_back();
    // The 2 stands for the blanks added around the result, so even an empty expansion uses up
    // budget; three tokens cost 5. Nested results are charged again at each level they pass
    // through.
    if (expanded.size() + 2 > state.budget) {
        error = "the expansion of macro '" + name + "' is too large";
        return false;
    }
    state.budget -= expanded.size() + 2;
    // The blanks keep the result apart from its neighbours: a minus sign before a macro that
    // stands for -1 must not turn into "--".
    out.push_back({PpToken::Space, " "});
    out.insert(out.end(), expanded.begin(), expanded.end());
    out.push_back({PpToken::Space, " "});
    return true;
}

// `out` must come in empty, because its last token is checked for '##' and the whole of it is
// pasted at the end.
bool MacroTable::Substitute(const Macro& macro, const std::vector<PpTokens>& args, Expansion& state,
                            PpTokens& out, std::string& error) const {
    const PpTokens& body = macro.body;
    for (size_t k = 0; k < body.size(); ++k) {
        const size_t next = SkipSpace(body, k + 1);
        // A '#' that is not followed by a parameter gives -1 here and is copied like other tokens.
        const int stringized =
            Is(body[k], "#") && next < body.size() ? ParamIndex(macro.params, body[next]) : -1;
        if (stringized >= 0) {
            out.push_back(Stringized(args[static_cast<size_t>(stringized)]));
            k = next;
            continue;
        }
        const int param = ParamIndex(macro.params, body[k]);
        if (param < 0) {
            out.push_back(body[k]);
            continue;
        }
        const PpTokens& arg = args[static_cast<size_t>(param)];
        const bool pastedAfter = next < body.size() && Is(body[next], "##");
        const bool pastedBefore = EndsWithPaste(out);
        // Next to '##' the argument goes in unexpanded. With X defined as 7, pasting X and 1 gives
        // the name X1, not 71; elsewhere X would be expanded first.
        if (pastedAfter || pastedBefore) {
            const PpTokens raw = Trimmed(arg);
            out.insert(out.end(), raw.begin(), raw.end());
        } else if (!ExpandInto(arg, state, out, error)) {
            return false;
        }
    }
    // Pasting waits until every parameter is replaced, so that it joins the arguments' tokens and
    // not the parameter names.
    out = Pasted(out);
    return true;
}

} // namespace plat::d3dx9
