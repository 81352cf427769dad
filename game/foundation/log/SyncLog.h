// The multiplayer sync log: a trail that the peers of one game compare line by
// line. It is written only while enabled (the "MPLog" debug setting, or a test
// multiplayer server); when it grows past its limit it starts over empty.
#pragma once
#include <cstdint>
#include <string>

extern int MpLogEnabled;
// Folder and start of the sync log's file name (set at start-up).
extern std::string MpLogPrefix;

constexpr uint32_t kSyncLogLimit = 20000000;

// The formatted text into the sync log when it is enabled; the caller supplies
// the line end.
[[gnu::format(printf, 1, 2)]] void MpLog(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void MpLogAlt(const char* format, ...);
// Closes the sync log and re-reads whether it is enabled; with `open`, starts
// a new file named after the prefix and the time, else leaves it disabled.
void MpLogOpen(bool open);
// Writes the text when the file is open, flushes it, and starts the file over
// once it has passed the limit.
void WriteSyncLogText(const std::string& text);
