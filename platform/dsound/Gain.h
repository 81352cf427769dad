// DirectSound's volumes in hundredths of a decibel as OpenAL's linear gains.
#pragma once

#include "platform/win32/WinTypes.h"

#include <cmath>

namespace plat {

// -10000 and below is silence, 0 full volume.
inline float GainOfAttenuation(LONG hundredthsOfDecibel) {
    if (hundredthsOfDecibel <= -10000)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

} // namespace plat
