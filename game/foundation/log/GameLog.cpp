/*
 * Formats diagnostic lines, prefixes them with a time and writes them to the log file. Log and
 * DebugLog both end in WriteLine, which flushes after each line.
 */
#include "game/foundation/log/GameLog.h"

#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "game/foundation/text/FormatString.h"
#include "game/foundation/text/GameTime.h"
#include "platform/win32/Log.h"

#include <cstdarg>
#include <ctime>

CWFile GameLogFile;
CWFile MpLogFile;
int FixedRandomMode = 0;
int32_t DebugLevel = 0;

namespace {

constexpr size_t kMaxLogText = 2047;

std::string WallClock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string text;
    return FormatString(text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
}

void WriteLine(const std::string& text) {
    std::string line = BattleMapLoaded ? FormatGameTime(-1, true) : WallClock();
    line += FixedRandomMode ? "  " : " ";
    line += text;
    if (line.empty() || line.back() != '\n')
        line += '\n';
    // Without an open file the platform log gets the bare text, without the time prefix or the
    // added line break.
    if (!GameLogFile.IsOpen()) {
        plat::Log(text);
        return;
    }
    GameLogFile.WriteText(line);
    GameLogFile.Flush();
}

} // namespace

void Log(const char* format, ...) {
    std::string text;
    va_list args;
    va_start(args, format);
    FormatStringV(text, format ? format : " ", args);
    va_end(args);
    if (text.size() > kMaxLogText)
        text.resize(kMaxLogText);
    WriteLine(text);
}

// The line carries its own game time, and Log then puts its usual prefix in front of that.
void DebugLog(const char* format, ...) {
    if (DebugLevel != 2 || !format)
        return;
    std::string text;
    va_list args;
    va_start(args, format);
    FormatStringV(text, format, args);
    va_end(args);
    std::string line = FormatGameTime(-1, true);
    line += "  " + text + "\n";
    // Passed through "%s" so that percent signs in the finished text are not read as format
    // directives.
    Log("%s", line.c_str());
}

void OpenGameLog(const std::string& path) {
    GameLogFile.OpenFlags(path, kFileWrite | kFileText);
}

// The pointer refers to the shared string, so the text lasts only until SharedResultText is next
// changed.
const char* IntToText(int value) {
    FormatString(SharedResultText, "%d", value);
    return SharedResultText.c_str();
}
