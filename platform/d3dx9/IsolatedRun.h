// Runs a piece of work in a child process and hands back the bytes it
// produced, so that a fault inside it (the shader compiler's front end does
// not survive every text) ends the child, not the program.
#pragma once

#include <functional>
#include <string>

namespace plat::d3dx9 {

// True with the work's result in `output`; false when the child could not
// be started or did not finish normally.
bool RunIsolated(const std::function<std::string()>& work, std::string& output);

} // namespace plat::d3dx9
