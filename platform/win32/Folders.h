// Well-known folders of the user and of the program.
#pragma once

#include <optional>
#include <string>

namespace plat {

// The user's documents folder, created when missing: the XDG documents folder,
// else $HOME/Documents when it exists, else $HOME. Nothing without a home.
std::optional<std::string> DocumentsFolder();

// The folder that holds the running program, ending with '/'; nothing when
// the system does not tell.
std::optional<std::string> ProgramFolder();

} // namespace plat
