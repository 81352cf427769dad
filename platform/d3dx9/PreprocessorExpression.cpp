/*
 * Works out the value of an #if or #elif condition. EvaluateCondition answers `defined`, expands
 * macros, drops blanks and hands the remaining tokens to an Evaluator, a recursive-descent parser
 * that computes as it reads, in 64-bit signed integers. The parser throws ConditionError from
 * whatever depth it has reached, and EvaluateCondition turns that into false with a message, so
 * the exception does not leave this file.
 */
#include "platform/d3dx9/PreprocessorExpression.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace plat::d3dx9 {

namespace {

struct ConditionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Binary operators by precedence, loosest first.
constexpr std::array<std::array<std::string_view, 4>, 10> kLevels = {{
    {"||"},
    {"&&"},
    {"|"},
    {"^"},
    {"&"},
    {"==", "!="},
    {"<", ">", "<=", ">="},
    {"<<", ">>"},
    {"+", "-"},
    {"*", "/", "%"},
}};

// Control goes from Conditional through the levels of Binary to Unary and Operand, and back to
// Conditional inside brackets. They share `at_`, which only moves forward. The tokens must hold no
// blanks, because Accept looks only at the current one.
class Evaluator {
public:
    explicit Evaluator(PpTokens tokens) : tokens_(std::move(tokens)) {}

    int64_t Whole() {
        const int64_t value = Conditional();
        // Leftover tokens are an error: "1 2" reads the 1 and then fails on the 2.
        if (at_ != tokens_.size()) {
            throw ConditionError("unexpected '" + tokens_[at_].text + "' in the condition");
        }
        return value;
    }

private:
    // Steps forward only on a match, so callers can try one operator after another.
    bool Accept(std::string_view op) {
        if (at_ < tokens_.size() && tokens_[at_].kind == PpToken::Punct &&
            tokens_[at_].text == op) {
            ++at_;
            return true;
        }
        return false;
    }

    int64_t Conditional() {
        const int64_t test = Binary(0);
        if (!Accept("?")) {
            return test;
        }
        // Each arm is a full conditional, so a ? b : c ? d : e groups as a ? b : (c ? d : e).
        const int64_t yes = Conditional();
        if (!Accept(":")) {
            throw ConditionError("'?' without ':' in the condition");
        }
        const int64_t no = Conditional();
        return test ? yes : no;
    }

    // Operands come from the next, tighter level: in 2+3*4 the right side of '+' is already 12.
    // The loop groups equal operators from the left, so 8-3-2 goes 8, 5, 3.
    int64_t Binary(size_t level) {
        if (level == kLevels.size()) {
            return Unary();
        }
        int64_t left = Binary(level + 1);
        for (bool more = true; more;) {
            more = false;
            for (std::string_view op : kLevels[level]) {
                // Levels with fewer than four operators leave empty slots, which are skipped.
                if (!op.empty() && Accept(op)) {
                    left = Apply(op, left, Binary(level + 1));
                    more = true;
                    break;
                }
            }
        }
        return left;
    }

    static int64_t Apply(std::string_view op, int64_t a, int64_t b) {
        // Sums, differences, products and left shifts use unsigned copies, which wrap around where
        // signed overflow would be undefined.
        const auto ua = static_cast<uint64_t>(a);
        const auto ub = static_cast<uint64_t>(b);
        if ((op == "/" || op == "%") && b == 0) {
            throw ConditionError("division by zero in the condition");
        }
        if (op == "||")
            return a || b;
        if (op == "&&")
            return a && b;
        if (op == "|")
            return a | b;
        if (op == "^")
            return a ^ b;
        if (op == "&")
            return a & b;
        if (op == "==")
            return a == b;
        if (op == "!=")
            return a != b;
        if (op == "<")
            return a < b;
        if (op == ">")
            return a > b;
        if (op == "<=")
            return a <= b;
        if (op == ">=")
            return a >= b;
        if (op == "<<")
            return static_cast<int64_t>(ua << (ub & 63));
        if (op == ">>")
            return a >> (ub & 63);
        if (op == "+")
            return static_cast<int64_t>(ua + ub);
        if (op == "-")
            return static_cast<int64_t>(ua - ub);
        if (op == "*")
            return static_cast<int64_t>(ua * ub);
        // The lowest value divided by -1 does not fit in 64 bits, so the wrapped quotient and the
        // remainder 0 are returned directly.
        if (a == INT64_MIN && b == -1)
            return op == "/" ? a : 0;
        return op == "/" ? a / b : a % b;
    }

    int64_t Unary() {
        // Prefix operators and brackets each come back through here, so the count limits their
        // recursion and with it the stack. A throw leaves it raised, but the evaluator is then
        // discarded.
        if (++depth_ > kMaxDepth) {
            throw ConditionError("the condition nests too deeply");
        }
        const int64_t value = Operand();
        --depth_;
        return value;
    }

    int64_t Operand() {
        // A prefix operator binds tighter than the binary ones: !0 == 1 is read as (!0) == 1,
        // which is true.
        if (Accept("!"))
            return !Unary();
        if (Accept("~"))
            return ~Unary();
        if (Accept("-"))
            return static_cast<int64_t>(0 - static_cast<uint64_t>(Unary()));
        if (Accept("+"))
            return Unary();
        if (Accept("(")) {
            const int64_t value = Conditional();
            if (!Accept(")")) {
                throw ConditionError("'(' without ')' in the condition");
            }
            return value;
        }
        if (at_ >= tokens_.size()) {
            throw ConditionError("the condition ends early");
        }
        const PpToken& t = tokens_[at_++];
        if (t.kind == PpToken::Name) {
            return 0;
        }
        if (t.kind != PpToken::Number) {
            throw ConditionError("unexpected '" + t.text + "' in the condition");
        }
        return Number(t.text);
    }

    // Base 0 follows the prefix, so 0x10 is 16 and 010 is 8. What remains may only be u or l
    // suffixes: 10UL passes, while 1.5 and 08 are refused.
    static int64_t Number(const std::string& text) {
        char* end = nullptr;
        const auto value = static_cast<int64_t>(std::strtoull(text.c_str(), &end, 0));
        for (; *end; ++end) {
            if (*end != 'u' && *end != 'U' && *end != 'l' && *end != 'L') {
                throw ConditionError("'" + text + "' is not an integer");
            }
        }
        return value;
    }

    static constexpr int kMaxDepth = 256;
    PpTokens tokens_;
    size_t at_ = 0;
    int depth_ = 0;
};

// `defined NAME` and `defined(NAME)` replaced by 1 or 0.
bool ReplaceDefined(const PpTokens& in, const MacroTable& macros, PpTokens& out,
                    std::string& error) {
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i].kind != PpToken::Name || in[i].text != "defined") {
            out.push_back(in[i]);
            continue;
        }
        size_t j = i + 1;
        auto skip = [&] {
            while (j < in.size() && in[j].kind == PpToken::Space)
                ++j;
        };
        skip();
        const bool paren = j < in.size() && in[j].text == "(";
        if (paren) {
            ++j;
            skip();
        }
        // Catches a condition that ends after `defined` as well as one with something other than a
        // name there.
        if (j >= in.size() || in[j].kind != PpToken::Name) {
            error = "'defined' needs a macro name";
            return false;
        }
        const bool known = macros.IsDefined(in[j].text);
        if (paren) {
            ++j;
            skip();
            if (j >= in.size() || in[j].text != ")") {
                error = "'defined(' without ')'";
                return false;
            }
        }
        out.push_back({PpToken::Number, known ? "1" : "0"});
        // Continues after the name or its closing bracket, so `defined ( A ) && 1` becomes `1 &&
        // 1` when A is defined.
        i = j;
    }
    return true;
}

} // namespace

bool EvaluateCondition(const PpTokens& tokens, const MacroTable& macros, bool& value,
                       std::string& error) {
    PpTokens answered;
    PpTokens expanded;
    // `defined` must be answered before expansion. With A defined as 4, expanding first would turn
    // defined(A) into defined(4), which has no name to look up.
    if (!ReplaceDefined(tokens, macros, answered, error) ||
        !macros.Expand(answered, expanded, error)) {
        return false;
    }
    PpTokens bare;
    for (PpToken& t : expanded) {
        if (t.kind != PpToken::Space) {
            bare.push_back(std::move(t));
        }
    }
    try {
        // Any nonzero result is true. An empty condition throws in the evaluator, and `value` then
        // keeps what it held.
        value = Evaluator(std::move(bare)).Whole() != 0;
    } catch (const ConditionError& e) {
        error = e.what();
        return false;
    }
    return true;
}

} // namespace plat::d3dx9
