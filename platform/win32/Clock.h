// Clocks: the 32-bit millisecond tick count, the high-resolution counter, sleep.
#pragma once

#include "platform/win32/WinTypes.h"

// Milliseconds since the platform started, as an unsigned 32-bit count that
// wraps after about 49.7 days, like the system tick count the game expects.
DWORD GetTickCount();
// Same count; the multimedia timer that some code reads instead.
DWORD timeGetTime();
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
void Sleep(DWORD milliseconds);

namespace plat {

// Moves the tick count so that it reads `now` at this moment, so that code which
// must survive the 32-bit wrap can be run across it.
void SetTickCount(DWORD now);
// Stops the tick count at `now` until it is released; it then runs on from
// there. While held, Sleep advances it instead of waiting. Lets tests time
// code exactly.
void HoldTickCount(DWORD now);
void ReleaseTickCount();

} // namespace plat
