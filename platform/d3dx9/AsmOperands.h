// The operands of assembly shader instructions: registers (with relative
// addressing of constants), write masks, swizzles and source modifiers.
#pragma once

#include "platform/d3dx9/AsmShaderParser.h"

namespace plat::d3dx9 {

constexpr int kMaxRegisterIndex = 8191;

// A number of up to five digits at the start of `text`, consumed; -1 without one.
int Digits(std::string_view& text);
// The register at the start of `text`, consumed.
bool Register(std::string_view& text, AsmRegister& reg);
bool Destination(std::string_view text, AsmDestination& dest);
bool Source(std::string_view text, AsmSource& s);

} // namespace plat::d3dx9
