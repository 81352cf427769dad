/*
 * Answers questions about one disk file from its stat record, and formats date and time text. The
 * existence, size and time functions share WithReadableFile, which runs their callback only for a
 * regular file that opens. A failure thus leaves the starting value in place: size 0, or the old
 * text.
 */
#include "game/foundation/files/DiskFiles.h"

#include "game/foundation/text/FormatString.h"
#include "platform/win32/Path.h"

#include <ctime>
#include <sys/stat.h>

namespace {

// Runs `use` on the stat record of a file that opens for reading.
template <typename Use> bool WithReadableFile(const std::string& path, Use use) {
    FILE* file = plat::OpenFile(path, "rb");
    if (!file)
        return false;
    struct stat info {};
    // A directory can open for reading on some systems, so the file type is checked too.
    const bool ok = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    if (ok)
        use(info);
    std::fclose(file);
    return ok;
}

} // namespace

bool FileExists(const std::string& path) {
    return WithReadableFile(path, [](const struct stat&) {});
}

uint32_t FileSizeOnDisk(const std::string& path) {
    uint32_t size = 0;
    WithReadableFile(path,
                     [&](const struct stat& info) { size = static_cast<uint32_t>(info.st_size); });
    return size;
}

void FormatFileTime(const std::string& path, std::string& text) {
    WithReadableFile(path, [&](const struct stat& info) {
        std::tm utc{};
        const time_t modified = info.st_mtime;
        if (!gmtime_r(&modified, &utc))
            return;
        // tm_mon counts from 0 and tm_year from 1900: tm_mon 2 with tm_year 124 is written as
        // month 3 of 2024.
        FormatDateTime(static_cast<uint16_t>(utc.tm_mon + 1), static_cast<uint16_t>(utc.tm_mday),
                       static_cast<uint16_t>(utc.tm_year + 1900),
                       static_cast<uint16_t>(utc.tm_hour), static_cast<uint16_t>(utc.tm_min),
                       static_cast<uint16_t>(utc.tm_sec), text);
    });
}

void FormatDateTime(uint16_t month, uint16_t day, uint16_t year, uint16_t hour, uint16_t minute,
                    uint16_t second, std::string& text) {
    FormatString(text, "%u/%u/%u %u:%u:%u", unsigned{month}, unsigned{day}, unsigned{year},
                 unsigned{hour}, unsigned{minute}, unsigned{second});
}

// The returned pointer leads into `text` and goes stale once the string is changed or destroyed.
const char* StringSetLength(std::string& text, int length) {
    text.resize(static_cast<size_t>(length < 0 ? 0 : length), '\0');
    return text.c_str();
}
