/*
 * Loads the user's 32-byte key from its file, making the file first when there is none. The key is
 * read only after the opened file passes the ownership, mode and size checks, and a freshly made
 * file goes through the same checks as an old one.
 */
#include "platform/protect/ProtectionKey.h"

#include "platform/win32/Log.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// One read may return fewer bytes than asked, so it loops; end of file before `count` bytes is a
// failure.
bool ReadAll(int fd, uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t got = ::read(fd, bytes, count);
        if (got <= 0)
            return false;
        bytes += got;
        count -= static_cast<size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t put = ::write(fd, bytes, count);
        if (put <= 0)
            return false;
        bytes += put;
        count -= static_cast<size_t>(put);
    }
    return true;
}

// Makes a new key file; false when it exists already or cannot be written.
bool CreateKeyFile(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    ProtectionKey key{};
    if (!RandomBytes(key.data(), key.size()))
        return false;
    // O_EXCL makes creation fail if the file already exists, so an existing key is never
    // overwritten; data sealed under it would be lost.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, key.data(), key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // A partly written key must not stay behind, since its wrong size would make every later load
    // refuse it.
    if (!written)
        ::unlink(path.c_str());
    return written;
}

// Checks the open descriptor rather than the path, so the file checked is the one read. Mode 0600
// passes; 0640 & 077 leaves 040 and is refused.
bool OwnedPrivateFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0 && info.st_size == static_cast<off_t>(sizeof(ProtectionKey));
}

} // namespace

bool RandomBytes(uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t got = ::getrandom(bytes, count, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        count -= static_cast<size_t>(got);
    }
    return true;
}

std::optional<ProtectionKey> LoadProtectionKey(const std::string& path) {
    if (path.empty())
        return std::nullopt;
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        CreateKeyFile(path); // another process may have made it meanwhile
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
        return std::nullopt;
    ProtectionKey key{};
    const bool ok = OwnedPrivateFile(fd) && ReadAll(fd, key.data(), key.size());
    ::close(fd);
    if (!ok) {
        Log("Protection key file refused: " + path);
        return std::nullopt;
    }
    return key;
}

} // namespace plat
