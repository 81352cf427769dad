/*
 * Hands log lines to a replaceable sink under one mutex, which stays locked during the call, so a
 * sink must not call Log or SetLogSink.
 */
#include "platform/win32/Log.h"

#include <cstdio>
#include <mutex>

namespace plat {
namespace {

std::mutex gMutex;
LogSink gSink;

} // namespace

void SetLogSink(LogSink sink) {
    std::lock_guard lock(gMutex);
    gSink = std::move(sink);
}

void Log(const std::string& line) {
    std::lock_guard lock(gMutex);
    if (gSink)
        gSink(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace plat
