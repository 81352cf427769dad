/*
 * Works out a state's value in two stages. EvaluateExpression runs the steps, operands before
 * their operator, on a stack of doubles and asks the callback for parameter words. StateWord then
 * turns the result into the 32 bits a state holds. Nothing is kept between calls, so the same
 * steps can run again with new parameter values.
 */
#include "platform/d3dx9/StateExpression.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace plat::d3dx9 {

namespace {

double Apply(ExpressionStep::Op op, double left, double right) {
    switch (op) {
    case ExpressionStep::Add:
        return left + right;
    case ExpressionStep::Subtract:
        return left - right;
    case ExpressionStep::Multiply:
        return left * right;
    default:
        return left / right;
    }
}

} // namespace

double EvaluateExpression(const StateExpression& expression, const ParameterReader& read) {
    std::vector<double> stack;
    for (const ExpressionStep& step : expression) {
        if (step.op == ExpressionStep::Number) {
            stack.push_back(step.number);
        } else if (step.op == ExpressionStep::Parameter) {
            stack.push_back(read(step.parameter, step.word));
        } else if (step.op == ExpressionStep::Negate && !stack.empty()) {
            // A Negate that finds an empty stack falls through to the size test below and is
            // skipped, as is a binary operator with fewer than two operands.
            stack.back() = -stack.back();
        } else if (stack.size() >= 2) {
            // The right operand was pushed last, so it comes off first: 8, 2, Subtract gives 8 - 2
            // = 6.
            const double right = stack.back();
            stack.pop_back();
            stack.back() = Apply(step.op, stack.back(), right);
        }
    }
    return stack.empty() ? 0.0 : stack.back();
}

DWORD StateWord(double value, bool isFloat) {
    if (isFloat) {
        return std::bit_cast<DWORD>(static_cast<float>(value));
    }
    // clamp passes a NaN through, and converting one to an integer is undefined.
    if (std::isnan(value)) {
        return 0;
    }
    // The range spans both signed and unsigned words. -1.5 becomes -1 and goes through int32_t to
    // give 0xFFFFFFFF, because a negative double may not be converted straight to an unsigned
    // type; 3000000000 stays as it is.
    const double whole = std::trunc(std::clamp(value, -2147483648.0, 4294967295.0));
    return whole < 0 ? static_cast<DWORD>(static_cast<int32_t>(whole)) : static_cast<DWORD>(whole);
}

} // namespace plat::d3dx9
