// Little-endian reading of the character library's binary files, field by
// field, with counts checked against the bytes that remain.
#pragma once

#include "engine/core/files/QVFile.h"
#include "platform/win32/Path.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace Quorvane {

class QVBinaryReader {
public:
    QVBinaryReader(const unsigned char* data, int32_t size)
        : data_(data), size_(size > 0 ? size : 0) {}

    int64_t Remaining() const { return size_ - position_; }
    void Rewind() { position_ = 0; }
    // The three magic bytes.
    bool Magic(const char* magic) {
        return Remaining() >= 3 && std::memcmp(data_ + position_, magic, 3) == 0 &&
               (position_ += 3, true);
    }
    bool I32(int32_t* out) { return Read(out, 4); }
    bool I16(int16_t* out) { return Read(out, 2); }
    bool I8(int8_t* out) { return Read(out, 1); }
    bool F32(float* out) { return Read(out, 4); }
    // A count of records of at least `recordBytes` each: not negative and
    // not more than the remaining bytes hold.
    bool Count(int32_t* out, int64_t recordBytes) {
        int32_t n = 0;
        if (!I32(&n) || n < 0 || static_cast<int64_t>(n) * recordBytes > Remaining()) {
            return false;
        }
        *out = n;
        return true;
    }
    // A 25-byte name, terminated inside its bytes.
    bool Name(std::string* out) {
        constexpr int64_t kNameBytes = 25;
        if (Remaining() < kNameBytes) {
            return false;
        }
        const auto* text = reinterpret_cast<const char*>(data_ + position_);
        const void* end = std::memchr(text, 0, kNameBytes);
        if (!end) {
            return false;
        }
        out->assign(text, static_cast<const char*>(end));
        position_ += kNameBytes;
        return true;
    }
    bool Bytes(void* out, int64_t count) { return Read(out, count); }

private:
    template <typename T> bool Read(T* out, int64_t bytes) {
        if (bytes < 0 || Remaining() < bytes) {
            return false;
        }
        std::memcpy(out, data_ + position_, static_cast<size_t>(bytes));
        position_ += bytes;
        return true;
    }

    const unsigned char* data_;
    int64_t size_;
    int64_t position_ = 0;
};

// A file of the open library (or the disk) read whole; empty when missing or
// when its name could leave the library's folders.
struct QVBinaryFile {
    explicit QVBinaryFile(const std::string& name)
        : opened(plat::IsSafeRelativePath(name) && file.fopen(name) && file.GetSize() > 0),
          reader(opened ? file.GetBuffer() : nullptr, opened ? file.GetSize() : 0) {}
    ~QVBinaryFile() { file.fclose(); }
    QVBinaryFile(const QVBinaryFile&) = delete;
    QVBinaryFile& operator=(const QVBinaryFile&) = delete;

    QVFile file;
    bool opened;
    QVBinaryReader reader;
};

} // namespace Quorvane
