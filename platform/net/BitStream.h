// A stream of message fields, written into a growing buffer or read from
// borrowed bytes. Integers and floats travel big-endian; a text is a 16-bit
// byte count and its bytes. A reader that runs short, or meets a count over
// the bound it was given, fails and stays failed: every later read fails too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BitStream {
public:
    // An empty stream for writing.
    BitStream() = default;
    // A reader over bytes that the caller keeps alive.
    BitStream(const uint8_t* data, size_t size);

    void Write(uint8_t value);
    void Write(uint16_t value);
    void Write(uint32_t value);
    void Write(uint64_t value);
    void Write(int32_t value) { Write(static_cast<uint32_t>(value)); }
    void Write(int64_t value) { Write(static_cast<uint64_t>(value)); }
    void Write(float value);
    void WriteBytes(const uint8_t* data, size_t size);
    // At most `maxChars` bytes of the text (and never more than 65535).
    void WriteText(const std::string& text, size_t maxChars);

    bool Read(uint8_t& value);
    bool Read(uint16_t& value);
    bool Read(uint32_t& value);
    bool Read(uint64_t& value);
    bool Read(int32_t& value);
    bool Read(int64_t& value);
    bool Read(float& value);
    bool ReadBytes(uint8_t* data, size_t size);
    // Fails when the stored count exceeds `maxChars` or the bytes run short.
    bool ReadText(std::string& text, size_t maxChars);

    // Writes or reads the value, by the read flag; false once a read failed.
    template <typename T> bool Serialize(bool read, T& value) {
        if (read)
            return Read(value);
        Write(value);
        return true;
    }
    bool SerializeText(bool read, std::string& text, size_t writeMax, size_t readMax) {
        if (read)
            return ReadText(text, readMax);
        WriteText(text, writeMax);
        return true;
    }

    bool Failed() const { return failed_; }
    // The bytes written so far, or the whole buffer read.
    const uint8_t* Data() const { return reading_ ? in_ : out_.data(); }
    size_t Size() const { return reading_ ? inSize_ : out_.size(); }
    size_t ReadOffset() const { return pos_; }
    size_t BytesLeft() const { return reading_ ? inSize_ - pos_ : 0; }

private:
    bool Take(size_t count);
    uint64_t ReadBigEndian(size_t count);
    void WriteBigEndian(uint64_t value, size_t count);

    std::vector<uint8_t> out_;
    const uint8_t* in_ = nullptr;
    size_t inSize_ = 0;
    size_t pos_ = 0;
    bool reading_ = false;
    bool failed_ = false;
};
