/*
 * Sends writes to a temporary file and lets Close decide whether it becomes the target. One failed
 * write marks the whole file as failed, and later successes do not undo that.
 */
#include "game/foundation/files/CWReplacingFile.h"

#include "game/foundation/log/GameLog.h"
#include "platform/win32/Path.h"

#include <cstdio>

namespace {

std::string TemporaryName(const std::string& target) {
    return target + ".tmp";
}

} // namespace

CWReplacingFile::~CWReplacingFile() {
    Abandon();
}

bool CWReplacingFile::Open(const std::string& path, const char* mode) {
    // Must run before the base Open, which would otherwise call the overriding Close on a stream
    // still open and move the unfinished file into place.
    Abandon();
    target_ = path;
    ok_ = CWFile::Open(TemporaryName(path), mode);
    return ok_;
}

bool CWReplacingFile::Write(const void* bytes, uint32_t count) {
    const bool written = IsOpen() && WriteBytes(bytes, count);
    ok_ = ok_ && written;
    return written;
}

bool CWReplacingFile::WriteBytes(const void* bytes, uint32_t count) {
    return CWFile::Write(bytes, count);
}

int CWReplacingFile::Close() {
    // A second Close repeats the outcome of the first; before a successful Open the answer is -1.
    if (!IsOpen())
        return ok_ ? 0 : -1;
    const bool closed = CWFile::Close() == 0;
    const std::string temporary = plat::ResolvePath(TemporaryName(target_));
    if (ok_ && closed && std::rename(temporary.c_str(), plat::ResolvePath(target_).c_str()) == 0)
        return 0;
    Log("Error writing file: %s (the previous file is kept)", target_.c_str());
    std::remove(temporary.c_str());
    ok_ = false;
    return -1;
}

void CWReplacingFile::Abandon() {
    if (!IsOpen())
        return;
    // The base version is named so that the rename in this class's Close is not reached.
    CWFile::Close();
    std::remove(plat::ResolvePath(TemporaryName(target_)).c_str());
    ok_ = false;
}
