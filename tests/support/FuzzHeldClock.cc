// Linked into the game's fuzz targets: the platform clock is held for the whole
// run, so that code which waits (the loading screen's pause, retries) moves
// the clock on instead of sleeping through thousands of inputs.
#include "platform/win32/Clock.h"

namespace {

const bool kClockHeld = [] {
    plat::HoldTickCount(0);
    return true;
}();

} // namespace
