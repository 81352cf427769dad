// The RIFF WAVE reader: finds the format and the sample data of a PCM wave
// file held in memory. Every chunk must lie inside the file; a file that lies
// about its sizes or holds anything but PCM is refused with a reason.
#pragma once

#include "platform/mmsystem/WaveFormat.h"

#include <cstddef>
#include <string>

namespace plat {

struct WaveData {
    bool ok = false;
    std::string error; // why the file was refused
    // cbSize 0; also given when only the format tag was refused, so that
    // the caller can name what it found.
    WAVEFORMATEX format{};
    bool haveFormat = false;
    size_t dataOffset = 0; // first sample byte
    uint32_t dataSize = 0; // as the data chunk gives it, within the file
};

WaveData ReadWave(const uint8_t* bytes, size_t size);

} // namespace plat
