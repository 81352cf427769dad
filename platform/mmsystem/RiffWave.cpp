/*
 * Finds the format and the sample bytes of a wave file in memory without copying the samples.
 * ReadWave checks the outer header, then steps from chunk to chunk, keeping the latest format
 * until a data chunk ends the walk. Finish judges the two together, and its last path is the only
 * one that sets ok.
 */
#include "platform/mmsystem/RiffWave.h"

#include <cstring>

namespace plat {
namespace {

// Each byte is widened before its shift, since 0x80 or more shifted by 24 would not fit an int.
// Bytes 24 08 00 00 give 0x0824, or 2084.
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

bool Is(const uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

WaveData Refuse(std::string reason) {
    WaveData wave;
    wave.error = std::move(reason);
    return wave;
}

// Needs 16 readable bytes at p, which ReadWave checks first. Extension bytes are not read, so
// cbSize stays 0.
WAVEFORMATEX ReadFormat(const uint8_t* p) {
    WAVEFORMATEX f{};
    f.wFormatTag = Read16(p);
    f.nChannels = Read16(p + 2);
    f.nSamplesPerSec = Read32(p + 4);
    f.nAvgBytesPerSec = Read32(p + 8);
    f.nBlockAlign = Read16(p + 12);
    f.wBitsPerSample = Read16(p + 14);
    return f;
}

WaveData Finish(const WAVEFORMATEX& format, bool haveFormat, size_t offset, uint32_t size) {
    if (!haveFormat)
        return Refuse("the data chunk comes before any format chunk");
    if (format.wFormatTag != WAVE_FORMAT_PCM) {
        WaveData wave = Refuse("the samples are not PCM (format tag " +
                               std::to_string(format.wFormatTag) + ")");
        wave.format = format;
        wave.haveFormat = true;
        return wave;
    }
    if (format.nChannels == 0 || format.nBlockAlign == 0 || format.nSamplesPerSec == 0)
        return Refuse("the format chunk gives no channels, block size or rate");
    WaveData wave;
    wave.ok = true;
    wave.haveFormat = true;
    wave.format = format;
    wave.dataOffset = offset;
    wave.dataSize = size;
    return wave;
}

} // namespace

WaveData ReadWave(const uint8_t* bytes, size_t size) {
    if (size < 12 || !Is(bytes, "RIFF") || !Is(bytes + 8, "WAVE"))
        return Refuse("not a RIFF WAVE file");
    // The walk ends at the end of the RIFF form or of the file, whichever comes first.
    const size_t formEnd = 8 + static_cast<size_t>(Read32(bytes + 4));
    const size_t end = formEnd < size ? formEnd : size;
    WAVEFORMATEX format{};
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= end) {
        const uint8_t* chunk = bytes + at;
        const uint32_t chunkSize = Read32(chunk + 4);
        const size_t body = at + 8;
        // body is never above size here, so the subtraction cannot wrap. The limit is the file,
        // not the RIFF form, so a chunk may run past formEnd.
        if (chunkSize > size - body)
            return Refuse("a chunk runs past the end of the file");
        if (Is(chunk, "data"))
            return Finish(format, haveFormat, body, chunkSize);
        if (Is(chunk, "fmt ")) {
            if (chunkSize < 16)
                return Refuse("the format chunk is too short");
            format = ReadFormat(bytes + body);
            haveFormat = true;
        }
        // An odd chunk is followed by a pad byte that its size does not count: a body at 20 of 5
        // bytes puts the next header at 26.
        at = body + chunkSize + (chunkSize & 1);
    }
    return Refuse("no data chunk inside the file");
}

} // namespace plat
