// The game log and the multiplayer sync log file. Until the logs are opened at
// start-up, diagnostic lines go to the platform's log.
#pragma once
#include "game/foundation/files/CWFile.h"

// One diagnostic line (printf style).
[[gnu::format(printf, 1, 2)]] void Log(const char* format, ...);

// The multiplayer sync log; closed until a multiplayer game opens it.
extern CWFile MpLogFile;
