/*
 * Reads a named file whole into memory, from the open library's loader or from disk, and serves
 * every later read out of that buffer. current_ and position_ move together, so current_ stays at
 * buffer_ + position_ and the position stays within 0 to size_. Words, chunk headers and check
 * words go through fread, which also feeds the process-wide check sum while its mode is on; fgetc,
 * fgets and Read_string go byte by byte and leave the sum alone. Since each open restarts that
 * sum, opening a second file in the middle of a check loses the first one's total.
 */
#include "engine/core/files/QVFile.h"

#include "engine/core/QVEngine.h"
#include "engine/core/files/QVDataKeys.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Quorvane {

QVLevelCheck gLevelCheck{};

namespace {

// Built byte by byte, so it needs no alignment and does not depend on the host's byte order: 06 01
// 00 00 gives 262.
int32_t LittleEndian32(const unsigned char* bytes) {
    return static_cast<int32_t>(
        static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

} // namespace

bool QVFile::fopen(const std::string& name) {
    // Done before the file is looked for, so even a failed open restarts the sum.
    if (gLevelCheck.mode) {
        gLevelCheck.sum = DataKeys::kCheckStart;
        gLevelCheck.weight = 0;
    }
    return QV.fileSystem.IsLibraryOpen() ? OpenFromLibrary(name) : OpenFromDisk(name);
}

bool QVFile::OpenFromLibrary(const std::string& name) {
    const QVFileSystem::LoaderEntry& loader = QV.fileSystem.CurrentLoader();
    // The file takes over this memory and fclose passes it to std::free, so a loader must return a
    // block that std::free accepts.
    buffer_ = static_cast<unsigned char*>(loader.read(name));
    if (!buffer_) {
        return false;
    }
    // A negative size from the loader becomes 0, which leaves an open but empty file.
    size_ = std::max(loader.size(name), 0);
    position_ = 0;
    current_ = buffer_;
    return true;
}

bool QVFile::OpenFromDisk(const std::string& name) {
    FILE* file = plat::OpenFile(QV.fileSystem.Resolve(name), "rb");
    if (!file) {
        return false;
    }
    // Stays -1 when the seek fails, so the one range test below covers a failed seek, a failed
    // ftell and a file too long for the 32-bit size.
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        length = std::ftell(file);
    }
    std::rewind(file);
    if (length < 0 || length > std::numeric_limits<int32_t>::max()) {
        std::fclose(file);
        return false;
    }
    auto* data = static_cast<unsigned char*>(QV.malloc(static_cast<int32_t>(length)));
    if (!data ||
        std::fread(data, 1, static_cast<size_t>(length), file) != static_cast<size_t>(length)) {
        std::free(data);
        std::fclose(file);
        return false;
    }
    std::fclose(file);
    buffer_ = data;
    size_ = static_cast<int32_t>(length);
    position_ = 0;
    current_ = buffer_;
    return true;
}

// The class has no destructor, so the buffer is freed only here. Calling it on a closed file is
// harmless, because std::free accepts null.
void QVFile::fclose() {
    std::free(buffer_);
    buffer_ = nullptr;
    current_ = nullptr;
    position_ = 0;
    size_ = 0;
}

int32_t QVFile::fread(void* destination, int32_t size, int32_t count) {
    const bool checkWord = size == kCheckWordRead && destination;
    const int32_t elementSize = checkWord ? 4 : size;
    // Widened to 64 bits so that size × count cannot overflow.
    int64_t bytes = static_cast<int64_t>(elementSize) * count;
    // Cuts the read at the end of the data, even inside an element: at position 8 of 10, a request
    // for 4 bytes copies 2.
    if (position_ + bytes >= size_) {
        bytes = size_ - position_;
    }
    // Also catches negative sizes and counts, and a check-word read with a null destination.
    if (bytes <= 0 || !destination) {
        return 0;
    }
    const unsigned char* source = current_;
    std::memcpy(destination, source, static_cast<size_t>(bytes));
    current_ += bytes;
    position_ += static_cast<int32_t>(bytes);
    // Feed can leave the index at 25, one past the last weight, so it must wrap here before Feed
    // uses it again.
    if (gLevelCheck.weight >= DataKeys::kCheckWeightCount) {
        gLevelCheck.weight = 0;
    }
    if (gLevelCheck.mode && !checkWord) {
        Feed(source, static_cast<int32_t>(bytes), elementSize);
    }
    return static_cast<int32_t>(bytes);
}

// Adds the first element of a 2- or 4-byte read, times the next weight.
void QVFile::Feed(const unsigned char* bytes, int32_t copied, int32_t elementSize) {
    // Reads with other element sizes, such as single bytes, neither change the sum nor use up a
    // weight.
    if (elementSize != 2 && elementSize != 4) {
        return;
    }
    unsigned char element[4] = {};
    // A read cut short by the end of the data leaves the missing high bytes zero.
    std::memcpy(element, bytes, static_cast<size_t>(std::min(copied, elementSize)));
    int32_t value = LittleEndian32(element);
    // Two-byte values count as signed: FF FF is -1, not 65535.
    if (elementSize == 2) {
        value = static_cast<int16_t>(static_cast<uint16_t>(value));
    }
    const auto weight = static_cast<uint32_t>(DataKeys::kCheckWeights[gLevelCheck.weight]);
    // The product is cut to 32 bits and then sign-extended for the 64-bit sum. For example,
    // 536870912 × 7 = 3758096384 is added as -536870912. A plain 64-bit multiplication would give
    // other sums for the same data.
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(value) * weight);
    gLevelCheck.sum = static_cast<int64_t>(static_cast<uint64_t>(gLevelCheck.sum) +
                                           static_cast<uint64_t>(static_cast<int64_t>(product)));
    ++gLevelCheck.weight;
}

unsigned char QVFile::fgetc() {
    if (position_ >= size_) {
        return 0;
    }
    ++position_;
    return *current_++;
}

// Takes 64 bits so that the sums made in fseek cannot overflow before they are clamped. In a
// 100-byte file, an offset of -10 from the end lands on 90 and +10 stays at 100.
void QVFile::Seek(int64_t position) {
    position_ = static_cast<int32_t>(std::clamp<int64_t>(position, 0, size_));
    current_ = buffer_ ? buffer_ + position_ : nullptr;
}

void QVFile::fseek(int32_t offset, int32_t origin) {
    if (origin == SEEK_SET) {
        Seek(offset);
    } else if (origin == SEEK_CUR) {
        Seek(static_cast<int64_t>(position_) + offset);
    } else if (origin == SEEK_END) {
        Seek(static_cast<int64_t>(size_) + offset);
    }
}

void QVFile::fgets(char* buffer, int32_t count) {
    if (count <= 0) {
        return;
    }
    int32_t stored = 0;
    // One place is kept for the terminator. A carriage return is dropped wherever it stands, but
    // only a line feed or a zero ends the line; the rest of a longer line is left for the next
    // call.
    while (stored < count - 1) {
        const bool atEnd = position_ >= size_;
        const char c = atEnd ? '\0' : static_cast<char>(fgetc());
        if (c != '\r' && c != '\n') {
            buffer[stored++] = c;
        }
        if (c == '\0' || c == '\n') {
            break;
        }
    }
    buffer[stored] = '\0';
}

void QVFile::BeginChunk(QV_CHUNKHEADER* header) {
    if (!header) {
        gLevelCheck.checkHigh = ReadCheckWord();
        return;
    }
    // Noted before the id is read, because the stored length counts the header. With start 100 and
    // length 50, the contents run from 106 to 150.
    header->start = position_;
    header->id = static_cast<uint16_t>(Read_word());
    unsigned char length[4] = {};
    // Read as one 4-byte element, so during a check the length uses a weight of its own after the
    // id's.
    fread(length, 4, 1);
    header->length = LittleEndian32(length);
    // Added as unsigned so that a damaged length wraps instead of overflowing a signed value.
    header->end = static_cast<int32_t>(static_cast<uint32_t>(header->start) +
                                       static_cast<uint32_t>(header->length));
}

void QVFile::EndChunk(QV_CHUNKHEADER* header) {
    if (!header) {
        gLevelCheck.checkLow = ReadCheckWord();
        return;
    }
    // Jumps to the end however much was read, so a reader may stop early or skip a chunk it does
    // not know. The skipped bytes do not enter the check sum.
    Seek(std::min(header->end, size_));
}

int32_t QVFile::ReadCheckWord() {
    // Zeroed so that a read at the end of the data gives 0.
    unsigned char word[4] = {};
    fread(word, kCheckWordRead, 1);
    return LittleEndian32(word);
}

int16_t QVFile::Read_word() {
    unsigned char bytes[2] = {};
    fread(bytes, 2, 1);
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
}

const char* QVFile::Read_string() {
    static char shared[256];
    int32_t taken = 0;
    // Takes 256 bytes at most. If none of them is zero, the last one is consumed but replaced by
    // the terminator, and the next read continues after it. At the end of the data fgetc gives 0,
    // which ends the text.
    while (taken < 256) {
        const char c = static_cast<char>(fgetc());
        shared[taken++] = c;
        if (c == '\0') {
            break;
        }
    }
    shared[255] = '\0';
    return shared;
}

} // namespace Quorvane
