// Feeds arbitrary bytes as a wave file to the sound device (on OpenAL's null
// driver) and plays what it accepts twice, so that a duplicate is made.
#include "game/app/sound/SoundDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SoundDevice device;
    static std::string path = "/tmp/fuzz_wave_load_" + std::to_string(getpid()) + ".wav";
    static bool opened = [] {
        std::string error;
        return device.Initialize(nullptr, error) == 0;
    }();
    if (!opened) {
        return 0;
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        return 0;
    }
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    std::string error;
    const int32_t id = device.LoadWave(path, error, 1, 100, -200);
    if (id >= 0) {
        const int32_t first = device.PlayInstance(std::nullopt, id, true);
        const int32_t second = device.PlayInstance(FixedVec3{}, id, false);
        device.StopInstance(first);
        device.StopInstance(second);
    }
    device.DeleteAllSounds();
    std::remove(path.c_str());
    return 0;
}
