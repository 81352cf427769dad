// The engine hub: one instance, the exported global QV, through which every
// part of the engine and the host reach the log, the timer, the variables, the
// maths, the file system and the allocator.
#pragma once

#include "engine/core/QVLog.h"
#include "engine/core/QVMath.h"
#include "engine/core/QVSettings.h"
#include "engine/core/QVString.h"
#include "engine/core/QVTimer.h"
#include "engine/core/QVVars.h"
#include "engine/core/files/QVFileSystem.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>

namespace Quorvane {

// Log levels of LogMessage; any other value is logged as FATAL.
enum QVLogLevel : int32_t {
    QV_LOG_INFO = 1,
    QV_LOG_WARNING = 2,
    QV_LOG_ERROR = 3,
    QV_LOG_FATAL = 4,
};

using QVErrorHandler = void (*)(const char* text, const char* caption);

// The text logged when an engine allocation fails.
inline constexpr const char* kAllocationFailureText =
    "ERROR: Memory Allocation Error - Try Reducing your map & uniform settings in the options";

class QVEngine {
public:
    QVEngine() = default;
    QVEngine(const QVEngine&) = delete;
    QVEngine& operator=(const QVEngine&) = delete;

    // Formats the message, labels it with its level ("QV: (INFO) ...") and adds
    // it to the log. A FATAL line ends nothing.
    void LogMessage(int32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void RegisterErrorHandler(QVErrorHandler handler) { errorHandler = handler; }
    // An unrecoverable condition: the registered handler decides, else a box
    // whose Abort shuts the engine down and ends the process; Retry and Ignore
    // return to the caller.
    void FatalError(const char* text, const char* caption);
    // The name of a DirectX result code, "Unknown" for codes it does not know.
    const char* GetErrorString(int32_t result) const;

    void SetWindow(HWND window) { hWnd = window; }
    void AddRef() { ++refCount; }
    void DecRef() { --refCount; }
    // A zero-filled block, or null (logged) when it cannot be had.
    void* malloc(int32_t size);
    void free(void* block);
    int MessageBoxA(HWND owner, const char* text, const char* caption, unsigned style);
    void Shutdown();

    HWND hWnd = nullptr;
    QVErrorHandler errorHandler = nullptr;
    QVTimer timer;
    QVString string;
    QVSettings settings;
    QVVars vars;
    QVMath math;
    QVFileSystem fileSystem;
    QVLog log;
    int32_t refCount = 0;
};

} // namespace Quorvane

extern Quorvane::QVEngine QV;
