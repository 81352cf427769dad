/*
 * Parses an expression by recursive descent and writes its steps in the order they are worked,
 * each operator after its operands. Sum calls Product, Product calls Signed, and Signed either
 * recurses for a minus or a bracket or takes a number or a Term, so the call order sets the
 * precedence. All of them consume tokens from the one shared token reader and append to the same
 * output. MentionsParameter only peeks, so it can be asked before Read without moving the reader.
 */
#include "platform/d3dx9/StateExpressionReader.h"

namespace plat::d3dx9 {

namespace {

ExpressionStep Step(ExpressionStep::Op op, double number = 0.0) {
    ExpressionStep step;
    step.op = op;
    step.number = number;
    return step;
}

} // namespace

// The first match wins. The pointer refers into the caller's parameter vector, so it holds only
// while that vector is unchanged.
const EffectVariable* StateExpressionReader::ParameterNamed(std::string_view name) const {
    for (const EffectVariable& p : parameters_) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

bool StateExpressionReader::MentionsParameter() const {
    // An empty token text ends the scan as well as ';', so a value without its semicolon cannot
    // loop for ever.
    for (size_t i = 0; !in_.Peek(i).text.empty() && in_.Peek(i).text != ";"; ++i) {
        const EffectToken& token = in_.Peek(i);
        const EffectVariable* p =
            token.kind == EffectToken::Identifier ? ParameterNamed(token.text) : nullptr;
        if (p && p->IsNumeric()) {
            return true;
        }
    }
    return false;
}

StateExpression StateExpressionReader::Read() {
    StateExpression out;
    Sum(out, 0);
    return out;
}

// Each operator is written right after its right operand, which groups from the left: "8 - 2 - 1"
// becomes 8 2 - 1 -, giving 5.
void StateExpressionReader::Sum(StateExpression& out, int depth) {
    Product(out, depth);
    while (in_.Is("+") || in_.Is("-")) {
        const auto op = in_.Take().text == "+" ? ExpressionStep::Add : ExpressionStep::Subtract;
        Product(out, depth);
        out.push_back(Step(op));
    }
}

void StateExpressionReader::Product(StateExpression& out, int depth) {
    Signed(out, depth);
    while (in_.Is("*") || in_.Is("/")) {
        const auto op = in_.Take().text == "*" ? ExpressionStep::Multiply : ExpressionStep::Divide;
        Signed(out, depth);
        out.push_back(Step(op));
    }
}

void StateExpressionReader::Signed(StateExpression& out, int depth) {
    // Only a minus sign or an opening bracket raises the depth, so this one test bounds the whole
    // recursion.
    if (depth > kMaxNesting) {
        in_.Fail("expression nested too deeply");
    }
    if (in_.Accept("-")) {
        // The minus takes just the next signed term, so "-2 * 3" is written as 2, Negate, 3,
        // Multiply.
        Signed(out, depth + 1);
        out.push_back(Step(ExpressionStep::Negate));
    } else if (in_.Accept("(")) {
        Sum(out, depth + 1);
        in_.Expect(")");
    } else if (in_.Peek().kind == EffectToken::Number) {
        out.push_back(Step(ExpressionStep::Number, in_.NumberValue(in_.Take().text)));
    } else {
        Term(out);
    }
}

// A parameter's value, true or false, or a named value of the state.
void StateExpressionReader::Term(StateExpression& out) {
    // Copied before Identifier consumes it, so that later errors can still be reported at this
    // word.
    const EffectToken wordToken = in_.Peek();
    const std::string word = in_.Identifier("a value");
    // Parameters are looked up first, so one that shares its name with a value of the state hides
    // that value.
    if (const EffectVariable* p = ParameterNamed(word)) {
        ExpressionStep step = Step(ExpressionStep::Parameter);
        step.parameter = word;
        step.word = ParameterWord(*p, wordToken);
        out.push_back(std::move(step));
        return;
    }
    const auto named = ValueByName(assignment_.state.kind, word);
    const auto boolean = ValueByName(ValueKind::Bool, word);
    if (!named && !boolean) {
        // FailAt must not return here: with neither value found, the line below would read an
        // empty optional.
        in_.FailAt(wordToken, "unknown value '" + word + "' for '" + assignment_.name + "'");
    }
    out.push_back(Step(ExpressionStep::Number, named ? *named : *boolean));
}

// Which word of the parameter: its [element] and .component, if given.
UINT StateExpressionReader::ParameterWord(const EffectVariable& p, const EffectToken& at) {
    if (!p.IsNumeric()) {
        in_.FailAt(at, "parameter '" + p.name + "' is no number");
    }
    size_t word = 0;
    if (in_.Accept("[")) {
        // [n] steps over whole elements, not rows. For a parameter of 1 row and 4 columns, "[2].b"
        // gives 2 * 1 * 4 = 8, and the component then adds 2 to make word 10.
        word = size_t{in_.Count()} * p.rows * p.columns;
        in_.Expect("]");
    }
    if (in_.Accept(".")) {
        const std::string component = in_.Identifier("a component");
        const size_t which = std::string_view("xyzwrgba").find(component);
        // The length test is needed because find also accepts runs such as "xy".
        if (component.size() != 1 || which == std::string_view::npos) {
            in_.Fail("unknown component '" + component + "'");
        }
        // r, g, b and a stand at 4 to 7 in the string, so the remainder maps them onto x, y, z and
        // w.
        word += which % 4;
    }
    if (word >= p.Words()) {
        in_.FailAt(at, "'" + p.name + "' has no such value");
    }
    return static_cast<UINT>(word);
}

} // namespace plat::d3dx9
