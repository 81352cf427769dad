/*
 * Formats trace text and appends it to the sync log file. Both printf-style entry points go
 * through MpLogV, which tests the enabled flag, and then WriteSyncLogText, which tests only
 * whether the file is open. MpLogOpen sets up both the flag and the file.
 */
#include "game/foundation/log/SyncLog.h"

#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/IniMap.h"
#include "game/foundation/text/FormatString.h"
#include "game/foundation/text/GameTime.h"

#include <cstdarg>

int MpLogEnabled = 0;
std::string MpLogPrefix;

namespace {

void MpLogV(const char* format, va_list args) {
    if (!MpLogEnabled || !format)
        return;
    std::string text;
    FormatStringV(text, format, args);
    if (FixedRandomMode)
        text.insert(0, 1, ' ');
    WriteSyncLogText(text);
}

} // namespace

void WriteSyncLogText(const std::string& text) {
    if (!MpLogFile.IsOpen())
        return;
    MpLogFile.WriteText(text);
    MpLogFile.Flush();
    // The size is checked after the write, so the file can pass the limit by one text before it is
    // emptied.
    if (MpLogFile.Tell() > kSyncLogLimit) {
        const std::string path = MpLogFile.Path();
        MpLogFile.Open(path, "wt");
    }
}

void MpLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    MpLogV(format, args);
    va_end(args);
}

void MpLogAlt(const char* format, ...) {
    va_list args;
    va_start(args, format);
    MpLogV(format, args);
    va_end(args);
}

void MpLogOpen(bool open) {
    std::string stamp;
    MakeDateTimeStamp(stamp);
    const std::string name = MpLogPrefix + stamp + ".log";
    MpLogFile.Close();
    MpLogEnabled = GameIniGetInt("Debug", "MPLog", 0);
    // A test server turns the log on whatever the setting says.
    if (!TestMpServer.empty())
        MpLogEnabled = 1;
    if (!MpLogEnabled)
        return;
    if (!open) {
        // The file is already closed here, so the flag is dropped to match.
        MpLogEnabled = 0;
        return;
    }
    if (MpLogFile.OpenFlags(name, kFileWrite | kFileText))
        MpLogFile.WriteTextFlush("Gametime,Index,Ran,Low,High\n1.0106\nVuxKT\n");
}
