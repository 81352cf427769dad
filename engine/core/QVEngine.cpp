/*
 * Holds the global hub and its basic services: logging, fatal errors, allocation and the default
 * device choice. Errors and failed allocations are reported through LogMessage, which hands a
 * finished line to the log. FatalError may return to its caller, so code after it must cope with
 * the failure.
 */
#include "engine/core/QVEngine.h"

#include "engine/core/QVWindowLink.h"
#include "platform/d3d9/D3D9Errors.h"
#include "platform/win32/MessageBox.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

Quorvane::QVEngine QV;

namespace Quorvane {

bool deviceLost = false;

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

// The built-in device selection: the device table of adapter 0, the desktop's
// colour depth for a windowed device, the window shown and focused.
void selectDefaultDevice(int32_t* deviceIndex, int32_t* selectionValue, int32_t* selectedDevice);

} // namespace

QVEngine::QVEngine() : deviceSelectionCallback(selectDefaultDevice) {}

void QVEngine::LogMessage(int32_t level, const char* format, ...) {
    char message[2048];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to fit the buffer. The result is passed on as an argument to the
    // level's format, so percent signs in it are not interpreted again.
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    char line[1024];
    string.Format(line, sizeof(line), LevelLine(level), message);
    log.AddString(line);
}

void QVEngine::LogDeviceError(const char* file, int line, HRESULT result) {
    if (settings.verboseLog) {
        LogMessage(QV_LOG_ERROR, "File: %s\nLine: %d\nError: %s\n", file, line,
                   GetErrorString(result));
    }
}

void QVEngine::FatalError(const char* text, const char* caption) {
    if (settings.verboseLog) {
        LogMessage(QV_LOG_ERROR, "%s %s", text, caption);
    }
    // A registered handler takes over completely: no box appears and nothing is shut down here.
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
    // Size 0 still asks for one byte, so null always means failure. A negative size is refused
    // before the cast could turn it into a huge one.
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
    // The leading :: selects the system function; without it this method would call itself.
    return ::MessageBoxA(owner, text, caption, style);
}

namespace {

void selectDefaultDevice(int32_t* deviceIndex, int32_t* selectionValue, int32_t* selectedDevice) {
    QV.EnumerateDrivers(0);
    // A window shares the desktop's colour depth, so color32 follows it: 32 gives 1, 16 gives 0.
    // At other depths, if FatalError returns, color32 keeps its value and selection carries on.
    if (QV.config.windowed) {
        const int32_t bits = DesktopBitsPerPixel();
        if (bits == 16 || bits == 32) {
            QV.config.color32 = bits == 32 ? 1 : 0;
        } else {
            QV.FatalError("Please set your desktop bit depth to 16 or 32 bit.", " ");
        }
    }
    ShowAndFocusWindow(QV.hWnd);
    *deviceIndex = 0;
    *selectionValue = 1;
    *selectedDevice = 0;
}

} // namespace

} // namespace Quorvane
