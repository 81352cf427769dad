// Condition texts of screen widgets and layout controls, such as
// "#mouseover == 1": up to two chained comparisons of store variables and
// literals, parsed once when the widget is built and evaluated whenever it
// asks.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

class VariableStore;

// Operator codes; -1 when absent. "%" is read but compares nothing.
enum UiConditionOperator : int32_t {
    kUiNoOperator = -1,
    kUiEqual = 0,
    kUiNotEqual = 1,
    kUiLessOrEqual = 2,
    kUiLess = 3,
    kUiGreaterOrEqual = 4,
    kUiGreater = 5,
    kUiPercent = 6,
};

struct UiCondition {
    int32_t firstOperator = kUiNoOperator;
    int32_t secondOperator = kUiNoOperator;
    // The operands' numbers: literals from the parse, "#" variables from the
    // last evaluation.
    int32_t firstNumber = 0;
    int32_t secondNumber = 0;
    int32_t thirdNumber = 0;
    // Set when the first or second operand is a "#" variable.
    bool numeric = false;
    std::string firstOperand;
    std::string secondOperand;
    std::string thirdOperand;
};

// None for an empty text. Blanks are dropped everywhere; "=", "!" and "%"
// each swallow the character after them.
std::unique_ptr<UiCondition> ParseCondition(const std::string& text);
// True when every comparison holds; no condition is true, a condition
// without an operator false.
bool EvaluateCondition(VariableStore& store, UiCondition* condition);
