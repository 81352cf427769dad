// A state assignment's value worked out from parameter values each time a
// pass begins: numbers, parameter values (one word of a parameter, picked by
// [n] and .x), the four arithmetic operators and brackets, kept as steps in
// the order they are worked.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <functional>
#include <string>
#include <vector>

namespace plat::d3dx9 {

struct ExpressionStep {
    enum Op { Number, Parameter, Add, Subtract, Multiply, Divide, Negate } op = Number;
    double number = 0.0;   // Number
    std::string parameter; // Parameter: its name
    UINT word = 0;         // Parameter: which of its values
};

using StateExpression = std::vector<ExpressionStep>;

// `read` gives a parameter's word.
using ParameterReader = std::function<double(const std::string& name, UINT word)>;

double EvaluateExpression(const StateExpression& expression, const ParameterReader& read);

// The value as a state holds it: a float's bits for a float state, else the
// whole part held to 32 bits (0 for a value that is no number).
DWORD StateWord(double value, bool isFloat);

} // namespace plat::d3dx9
