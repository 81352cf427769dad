// The engine's log list: the last 1000 lines, a host callback and the debug
// output.
#pragma once

#include <cstdint>
#include <string>

namespace Quorvane {

using QVLogCallback = void (*)(const std::string& line);

class QVLog {
public:
    static constexpr int32_t kMaxLines = 1000;
    static constexpr int32_t kLineSize = 80;

    QVLog() = default;

    void SetCallback(QVLogCallback callback) { callback_ = callback; }
    // Hands the whole line to the callback, keeps its first 79 characters as the
    // newest line (dropping the oldest when full) and, with the log switch on,
    // sends it to the debug output.
    void AddString(const std::string& line);
    // The stored line at `index` (0 = oldest), or null outside 0 .. count - 1.
    const char* GetString(int32_t index) const;
    void Clear() { count_ = 0; }
    int32_t GetCount() const { return count_; }

    // 1: every added line also goes to the debug output. The host writes it.
    int32_t logSwitch = 1;

private:
    char lines_[kMaxLines][kLineSize] = {};
    int32_t count_ = 0;
    QVLogCallback callback_ = nullptr;
};

} // namespace Quorvane
