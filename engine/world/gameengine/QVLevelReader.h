// Field readers of the level information file: little-endian values read
// one by one through the engine file, so that the level-data check sees
// every number; a read past the end leaves zero.
#pragma once

#include "engine/core/files/QVFile.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Quorvane::level {

inline uint32_t U32(QVFile& file) {
    unsigned char b[4] = {};
    file.fread(b, 4, 1);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

inline int32_t I32(QVFile& file) {
    return static_cast<int32_t>(U32(file));
}

inline uint16_t U16(QVFile& file) {
    return static_cast<uint16_t>(file.Read_word());
}

inline float F32(QVFile& file) {
    const uint32_t bits = U32(file);
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
}

inline uint8_t Byte(QVFile& file) {
    unsigned char b = 0;
    file.fread(&b, 1, 1);
    return b;
}

// A zero-padded text field of n bytes into a buffer of at least n bytes;
// the last byte is always the terminator.
inline void Text(QVFile& file, char* out, int32_t n) {
    std::memset(out, 0, static_cast<size_t>(n));
    file.fread(out, 1, n);
    out[n - 1] = '\0';
}

inline void Skip(QVFile& file, int32_t n) {
    file.fseek(n, 1);
}

inline int32_t BytesLeft(const QVFile& file) {
    return file.GetSize() - file.ftell();
}

// The nearest integer of a level value, kept inside the integer range.
inline int32_t ClampedRound(float value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    if (value >= 2147483647.0f) {
        return 2147483647;
    }
    if (value <= -2147483647.0f) {
        return -2147483647;
    }
    return static_cast<int32_t>(std::lround(value));
}

} // namespace Quorvane::level
