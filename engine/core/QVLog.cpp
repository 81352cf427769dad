/*
 * Stores log lines in a fixed array, oldest first, after passing each to the callback and before
 * sending it to the platform log.
 */
#include "engine/core/QVLog.h"

#include "platform/win32/Log.h"

#include <algorithm>
#include <cstring>

namespace Quorvane {

void QVLog::AddString(const std::string& line) {
    if (callback_) {
        callback_(line);
    }
    if (count_ == kMaxLines) {
        // Shifting 999 lines down keeps index 0 the oldest, but changes the text behind pointers
        // GetString returned earlier.
        std::memmove(lines_[0], lines_[1], sizeof(lines_[0]) * (kMaxLines - 1));
        count_ = kMaxLines - 1;
    }
    const size_t kept = std::min(line.size(), static_cast<size_t>(kLineSize - 1));
    std::memcpy(lines_[count_], line.data(), kept);
    lines_[count_][kept] = '\0';
    ++count_;
    if (logSwitch) {
        // The platform log ends each entry itself.
        const bool ended = !line.empty() && line.back() == '\n';
        plat::Log(ended ? line.substr(0, line.size() - 1) : line);
    }
}

const char* QVLog::GetString(int32_t index) const {
    if (index < 0 || index >= count_) {
        return nullptr;
    }
    return lines_[index];
}

} // namespace Quorvane
