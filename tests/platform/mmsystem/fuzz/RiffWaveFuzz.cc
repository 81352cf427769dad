// Whatever the bytes, the reader either refuses them with a reason or names
// PCM samples that lie inside them.
#include "platform/mmsystem/RiffWave.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const plat::WaveData wave = plat::ReadWave(data, size);
    if (!wave.ok) {
        if (wave.error.empty())
            __builtin_trap();
        return 0;
    }
    if (wave.format.wFormatTag != WAVE_FORMAT_PCM || wave.dataOffset > size ||
        wave.dataSize > size - wave.dataOffset)
        __builtin_trap();
    unsigned sum = 0;
    for (size_t i = 0; i < wave.dataSize; ++i)
        sum += data[wave.dataOffset + i];
    return sum == 0xFFFFFFFF ? 1 : 0;
}
