/*
 * Wraps one stdio stream behind virtual calls that also work with nothing open: reads and sizes
 * then give 0, writes fail or do nothing. OpenFlags turns bits into a mode string and hands it to
 * Open, which drops any earlier stream first. The text helpers work on the stream directly and do
 * not pass through the virtual Read and Write.
 */
#include "game/foundation/files/CWFile.h"

#include "game/foundation/log/GameLog.h"
#include "platform/win32/Path.h"

#include <cstring>
#include <sys/stat.h>

namespace {

constexpr size_t kLinePiece = 128;

// Bit n picks letter n: flags 9 (1 + 8) give "rb", and 14 (2 + 4 + 8) gives "wcb", which Open
// reduces to "wb".
std::string ModeText(uint32_t flags) {
    static const char kLetters[] = "rwcbta";
    std::string mode;
    for (int bit = 0; bit < 6; ++bit) {
        if (flags & (1u << bit))
            mode += kLetters[bit];
    }
    return mode;
}

} // namespace

CWFile::~CWFile() {
    if (stream_)
        std::fclose(stream_);
}

int CWFile::Close() {
    if (!stream_)
        return 0;
    const int result = std::fclose(stream_);
    // fclose ends the stream even when it reports an error, so the pointer is dropped either way;
    // the destructor would otherwise close it twice.
    stream_ = nullptr;
    return result;
}

bool CWFile::OpenFlags(const std::string& path, uint32_t flags) {
    return Open(path, ModeText(flags).c_str());
}

bool CWFile::Open(const std::string& path, const char* mode) {
    if (stream_)
        Close();
    path_ = path;
    // The runtime's commit and text letters mean nothing here.
    std::string hostMode;
    for (const char* m = mode; m && *m; ++m) {
        if (*m != 'c' && *m != 't')
            hostMode += *m;
    }
    // A null mode, or one made of dropped letters alone, leaves nothing to open with and counts as
    // a failed open.
    stream_ = hostMode.empty() ? nullptr : plat::OpenFile(path, hostMode.c_str());
    if (!stream_)
        Log("Error opening file: %s", path.c_str());
    return stream_ != nullptr;
}

bool CWFile::Write(const void* bytes, uint32_t count) {
    if (!stream_)
        return false;
    return std::fwrite(bytes, 1, count, stream_) == count;
}

uint32_t CWFile::Read(void* bytes, uint32_t count) {
    if (!stream_)
        return 0;
    return static_cast<uint32_t>(std::fread(bytes, 1, count, stream_));
}

uint32_t CWFile::Size() const {
    struct stat info {};
    if (!stream_ || fstat(fileno(stream_), &info) != 0)
        return 0;
    return static_cast<uint32_t>(info.st_size);
}

uint32_t CWFile::Tell() const {
    if (!stream_)
        return 0;
    const off_t position = ftello(stream_);
    return position < 0 ? 0 : static_cast<uint32_t>(position);
}

void CWFile::Flush() {
    if (stream_)
        std::fflush(stream_);
}

void CWFile::Rewind() {
    if (stream_)
        std::rewind(stream_);
}

void CWFile::SeekEnd() {
    Seek(Size());
}

void CWFile::Seek(uint32_t position) {
    if (stream_)
        fseeko(stream_, static_cast<off_t>(position), SEEK_SET);
}

void CWFile::ReadLine(std::string& line) {
    if (!stream_)
        return;
    line.clear();
    char piece[kLinePiece + 1];
    bool readAny = false;
    while (std::fgets(piece, sizeof piece, stream_)) {
        readAny = true;
        const size_t length = std::strlen(piece);
        line.append(piece, length);
        // A full piece of 128 characters without a line feed means the line goes on; a shorter one
        // ended at a line feed or at the end of the file.
        if (length < kLinePiece || piece[length - 1] == '\n')
            break;
    }
    if (!readAny && !std::feof(stream_))
        std::clearerr(stream_);
    // The line feed goes first, since a carriage return is last only after that.
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

void CWFile::WriteText(const std::string& text) {
    if (stream_)
        std::fwrite(text.data(), 1, text.size(), stream_);
}

void CWFile::WriteTextFlush(const std::string& text) {
    WriteText(text);
    Flush();
}
