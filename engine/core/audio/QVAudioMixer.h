// The system mixer's volume controls of the wave-out and compact-disc lines,
// as floats from 0.0 to 1.0 over the mixer's range 0 to 65535.
#pragma once

#include "platform/mmsystem/Mixer.h"

#include <cstdint>

namespace Quorvane {

class QVAudioMixer {
public:
    // Scans the mixers again; true when one with a wave-out volume was chosen.
    bool Initialize();
    // -1.0 when there is no mixer or control, or the mixer refuses.
    float GetWaveVolume();
    float GetCDVolume();
    // 1 when the mixer took the value; out-of-range values are refused (0).
    int32_t SetWaveVolume(float value);
    int32_t SetCDVolume(float value);

    int32_t mixerId = -1;
    MIXERCAPSA caps{};
    int32_t hasWave = 0;
    MIXERLINEA waveLine{};
    MIXERCONTROLA waveVolume{};
    int32_t hasCD = 0;
    MIXERLINEA cdLine{};
    MIXERCONTROLA cdVolume{};

private:
    static bool FindVolume(UINT mixer, DWORD componentType, MIXERLINEA* line,
                           MIXERCONTROLA* control);
    float ReadVolume(const MIXERCONTROLA& control);
    int32_t WriteVolume(const MIXERCONTROLA& control, float value);
};

} // namespace Quorvane
