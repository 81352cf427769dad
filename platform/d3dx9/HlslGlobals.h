// A look over high-level shader text before the compiler reads it: a global
// declared twice (which the compiler's front end does not survive when the
// types differ) is refused with a message.
#pragma once

#include <string>
#include <string_view>

namespace plat::d3dx9 {

// False with `errors` set when a name is declared twice at the top level.
bool CheckGlobalNames(std::string_view text, const std::string& origin, std::string& errors);

} // namespace plat::d3dx9
