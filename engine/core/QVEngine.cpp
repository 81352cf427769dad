#include "engine/core/QVEngine.h"

#include "platform/d3d9/D3D9Errors.h"
#include "platform/win32/MessageBox.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

Quorvane::QVEngine QV;

namespace Quorvane {
namespace {

const char* LevelLine(int32_t level) {
    switch (level) {
    case QV_LOG_INFO:
        return "QV: (INFO) %s\n";
    case QV_LOG_WARNING:
        return "QV: (WARNING) %s\n";
    case QV_LOG_ERROR:
        return "QV: (ERROR) %s\n";
    default:
        return "QV: (FATAL) %s\n";
    }
}

} // namespace

void QVEngine::LogMessage(int32_t level, const char* format, ...) {
    char message[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    char line[1024];
    string.Format(line, sizeof(line), LevelLine(level), message);
    log.AddString(line);
}

void QVEngine::FatalError(const char* text, const char* caption) {
    if (settings.verboseLog) {
        LogMessage(QV_LOG_ERROR, "%s %s", text, caption);
    }
    if (errorHandler) {
        errorHandler(text, caption);
        return;
    }
    if (settings.verboseLog) {
        LogMessage(QV_LOG_INFO, "Shutting down Quorvane");
    }
    const unsigned style = MB_ABORTRETRYIGNORE | MB_ICONHAND | MB_SYSTEMMODAL | MB_SETFOREGROUND;
    if (MessageBoxA(hWnd, text, caption, style) == IDABORT) {
        Shutdown();
        std::exit(1);
    }
}

const char* QVEngine::GetErrorString(int32_t result) const {
    return DXGetErrorString9A(result);
}

void* QVEngine::malloc(int32_t size) {
    void* block = size >= 0 ? std::calloc(1, static_cast<size_t>(size) + (size == 0)) : nullptr;
    if (!block) {
        LogMessage(QV_LOG_FATAL, "%s", kAllocationFailureText);
    }
    return block;
}

void QVEngine::free(void* block) {
    std::free(block);
}

int QVEngine::MessageBoxA(HWND owner, const char* text, const char* caption, unsigned style) {
    return ::MessageBoxA(owner, text, caption, style);
}

void QVEngine::Shutdown() {
    if (settings.verboseLog) {
        LogMessage(QV_LOG_INFO, "Shutting down D3D");
    }
    if (settings.verboseLog) {
        LogMessage(QV_LOG_INFO, "Done shutdown  D3D");
    }
}

} // namespace Quorvane
