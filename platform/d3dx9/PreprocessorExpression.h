// The condition of #if and #elif: `defined` answered, macros expanded, names
// left over read as 0, then the integer expression worked out with C's
// operators and precedence.
#pragma once

#include "platform/d3dx9/MacroTable.h"

#include <string>

namespace plat::d3dx9 {

bool EvaluateCondition(const PpTokens& tokens, const MacroTable& macros, bool& value,
                       std::string& error);

} // namespace plat::d3dx9
