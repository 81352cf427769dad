#include "game/foundation/log/GameLog.h"

#include "game/foundation/text/FormatString.h"
#include "platform/win32/Log.h"

#include <cstdarg>

CWFile MpLogFile;

void Log(const char* format, ...) {
    std::string line;
    va_list args;
    va_start(args, format);
    FormatStringV(line, format ? format : " ", args);
    va_end(args);
    plat::Log(line);
}
