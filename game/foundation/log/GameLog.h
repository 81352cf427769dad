// The game log: every diagnostic line of the program, prefixed with the game
// time while a battle map is loaded and with the wall-clock time otherwise,
// and flushed at once so that it survives a crash. Until the log file is
// opened at start-up, lines go to the platform's log. Also the multiplayer
// sync log's file (see SyncLog.h).
#pragma once
#include "game/foundation/files/CWFile.h"

#include <string>

extern CWFile GameLogFile;
// The multiplayer sync log; closed until a multiplayer game opens it.
extern CWFile MpLogFile;
// Non-zero in saved games that fix the random draws: draws return their low
// bound, and log lines get an extra blank.
extern int FixedRandomMode;
// From the settings: 2 turns DebugLog on.
extern int32_t DebugLevel;

// One diagnostic line (printf style), cut to 2047 characters.
[[gnu::format(printf, 1, 2)]] void Log(const char* format, ...);
// With DebugLevel 2, one line that carries the game time as well.
[[gnu::format(printf, 1, 2)]] void DebugLog(const char* format, ...);
// Creates (replaces) the game log file; logging stays off when it fails.
void OpenGameLog(const std::string& path);
// The number as "%d" in SharedResultText.
const char* IntToText(int value);
