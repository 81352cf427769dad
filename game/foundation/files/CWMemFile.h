// A file held whole in one memory buffer, read and written through the CWFile
// interface. A buffer that begins with the UTF-8 byte-order mark can hide it:
// positions and size then count from the byte after the mark.
#pragma once
#include "game/foundation/files/CWFile.h"

class CWMemFile : public CWFile {
public:
    CWMemFile() = default;
    // Releases a buffer still held.
    ~CWMemFile() override;

    // Releases the buffer and leaves the file empty.
    int Close() override;
    // Memory files are not opened by name.
    bool Open(const std::string& path, const char* mode) override;
    // Copies the bytes in at the position, growing the buffer; false (nothing
    // written) when the buffer cannot grow.
    bool Write(const void* bytes, uint32_t count) override;
    uint32_t Read(void* bytes, uint32_t count) override;
    uint32_t Size() const override;
    uint32_t Tell() const override { return position_; }
    void Rewind() override { position_ = 0; }
    void SeekEnd() override { position_ = Size(); }
    void Seek(uint32_t position) override { position_ = position; }

    // Takes a malloc'ed buffer as the whole contents (releasing any held
    // before); with `checkMark`, hides a leading byte-order mark when more data
    // follows it.
    void Attach(uint8_t* buffer, uint32_t length, bool checkMark);
    // Hands the buffer (to be freed with free) to the caller; the file is empty.
    uint8_t* Detach();
    // Grows the capacity in 1024-byte steps to at least `needed`; false when
    // the memory cannot be had (the buffer is then unchanged).
    bool Reserve(uint32_t needed);

    bool HasHiddenMark() const { return mark_; }
    uint32_t Capacity() const { return capacity_; }
    const uint8_t* Data() const { return buffer_; }

private:
    uint32_t Offset() const { return mark_ ? 3u : 0u; }

    bool mark_ = false;
    uint32_t position_ = 0;
    uint32_t capacity_ = 0;
    uint32_t length_ = 0;
    uint8_t* buffer_ = nullptr;
};

// Writes the value as four bytes, lowest first.
void PutU32(CWMemFile& stream, uint32_t value);
