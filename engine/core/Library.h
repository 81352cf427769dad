// Identity of the engine library.
#pragma once

namespace Quorvane {

// The library's name, as the game reports it at start-up.
const char* LibraryName();

} // namespace Quorvane
