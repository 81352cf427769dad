// Well-known folders of the user.
#pragma once

#include <optional>
#include <string>

namespace plat {

// The user's documents folder, created when missing: the XDG documents folder,
// else $HOME/Documents when it exists, else $HOME. Nothing without a home.
std::optional<std::string> DocumentsFolder();

} // namespace plat
