/*
 * Parses a condition text into up to three operands and two operators, then tests it against the
 * variable store. The parse fixes whether numbers or texts are compared and converts the literals.
 * Each evaluation reads the variables afresh and writes "#" values back into the condition, which
 * is why it is passed as mutable. A chain is tested as two comparisons that share the middle
 * operand.
 */
#include "game/screens/UiCondition.h"

#include "game/app/shared/VariableStore.h"
#include "game/foundation/tables/NumberText.h"

namespace {

// The operator starting at text[i]; `i` moves past what the operator takes.
int32_t ReadOperator(const std::string& text, size_t& i) {
    const char c = text[i];
    const bool equalsNext = i + 1 < text.size() && text[i + 1] == '=';
    switch (c) {
    case '!':
    case '=':
    case '%':
        // The skip can leave the index at the end of the text when the operator comes last; the
        // parse loop's bound check then ends the loop.
        ++i;
        return c == '!' ? kUiNotEqual : c == '=' ? kUiEqual : kUiPercent;
    case '<':
        // Unlike "=", the angle operators take a second character only when it is "=", so "<5"
        // keeps its 5.
        i += equalsNext ? 1 : 0;
        return equalsNext ? kUiLessOrEqual : kUiLess;
    case '>':
        i += equalsNext ? 1 : 0;
        return equalsNext ? kUiGreaterOrEqual : kUiGreater;
    default:
        return kUiNoOperator;
    }
}

int32_t LiteralNumber(const std::string& operand) {
    // A variable's number stays 0 until EvaluateCondition reads it.
    return operand.starts_with('#') ? 0 : DecimalToInt(operand.c_str());
}

// A "#" operand reads its number (and its text form), a "$" operand its text;
// a literal stays as written with the number of the parse.
void Resolve(VariableStore& store, const std::string& operand, int32_t& number, std::string& text) {
    if (operand.starts_with('#'))
        store.GetText(operand, text, &number);
    else if (operand.starts_with('$'))
        store.GetText(operand, text);
    else
        text = operand;
}

template <class T> bool Compare(int32_t op, const T& left, const T& right) {
    switch (op) {
    case kUiEqual:
        return left == right;
    case kUiNotEqual:
        return left != right;
    case kUiLessOrEqual:
        return left <= right;
    case kUiLess:
        return left < right;
    case kUiGreaterOrEqual:
        return left >= right;
    case kUiGreater:
        return left > right;
    default:
        return false;
    }
}

} // namespace

std::unique_ptr<UiCondition> ParseCondition(const std::string& text) {
    if (text.empty())
        return nullptr;
    auto condition = std::make_unique<UiCondition>();
    std::string* operands[] = {&condition->firstOperand, &condition->secondOperand,
                               &condition->thirdOperand};
    // Number of the operand being filled. "1 < #x < 5" puts "1", "#x" and "5" into the three
    // operands and ends with 3.
    int counter = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ')
            continue;
        const int32_t op = ReadOperator(text, i);
        if (op == kUiNoOperator) {
            *operands[counter < 3 ? counter - 1 : 2] += text[i];
            continue;
        }
        ++counter;
        (condition->firstOperator == kUiNoOperator ? condition->firstOperator
                                                   : condition->secondOperator) = op;
    }
    // Without a "#" in the first two operands the whole chain is compared as text, where "10"
    // sorts below "9".
    condition->numeric =
        condition->firstOperand.starts_with('#') || condition->secondOperand.starts_with('#');
    if (condition->numeric) {
        condition->firstNumber = LiteralNumber(condition->firstOperand);
        condition->secondNumber = LiteralNumber(condition->secondOperand);
        if (counter == 3)
            condition->thirdNumber = LiteralNumber(condition->thirdOperand);
    }
    return condition;
}

bool EvaluateCondition(VariableStore& store, UiCondition* condition) {
    if (!condition)
        return true;
    UiCondition& c = *condition;
    std::string first, second, third;
    Resolve(store, c.firstOperand, c.firstNumber, first);
    Resolve(store, c.secondOperand, c.secondNumber, second);
    // Both parts are needed: in "#x > 1 <" the third operand is empty, so only the first
    // comparison counts.
    const bool chained = !c.thirdOperand.empty() && c.secondOperator != kUiNoOperator;
    if (chained)
        Resolve(store, c.thirdOperand, c.thirdNumber, third);
    const bool holds = c.numeric ? Compare(c.firstOperator, c.firstNumber, c.secondNumber)
                                 : Compare(c.firstOperator, first, second);
    // A failed first comparison settles the chain. With "1 < #x < 5" and 3 in the variable, 1 < 3
    // holds and the result comes from 3 < 5 below.
    if (!holds || !chained)
        return holds;
    return c.numeric ? Compare(c.secondOperator, c.secondNumber, c.thirdNumber)
                     : Compare(c.secondOperator, second, third);
}
