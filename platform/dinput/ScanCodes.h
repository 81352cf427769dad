// Translation of SDL's keyboard scan codes into DirectInput's.
#pragma once

#include "platform/win32/WinTypes.h"

#include <vector>

namespace plat {

// The DirectInput scan code of an SDL scan code, 0 for a key DirectInput has no code for.
BYTE DikFromSdlScancode(int scancode);
// Every DirectInput scan code that some SDL key produces, ascending.
const std::vector<BYTE>& KnownDiks();

} // namespace plat
