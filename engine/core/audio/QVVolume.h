// The 64 volume steps shared by the music player and the sound engine.
#pragma once

#include <cmath>
#include <cstdint>

namespace Quorvane {

// Attenuation in hundredths of a decibel by volume step: -10000 (silence),
// then 1000 × ln(step / 63) truncated toward zero.
inline constexpr int32_t kVolumeAttenuation[64] = {
    -10000, -4143, -3449, -3044, -2756, -2533, -2351, -2197, -2063, -1945, -1840, -1745, -1658,
    -1578,  -1504, -1435, -1370, -1309, -1252, -1198, -1147, -1098, -1052, -1007, -965,  -924,
    -885,   -847,  -810,  -775,  -741,  -709,  -677,  -646,  -616,  -587,  -559,  -532,  -505,
    -479,   -454,  -429,  -405,  -381,  -358,  -336,  -314,  -292,  -271,  -251,  -231,  -211,
    -191,   -172,  -154,  -135,  -117,  -100,  -82,   -65,   -48,   -32,   -16,   0};

// The step of a volume from 0.0 to 1.0: trunc(volume × 63) within 0 .. 63
// (a volume that is not a number is silence).
inline int32_t VolumeStep(double volume) {
    const double step = std::trunc(volume * 63.0);
    if (!(step > 0.0))
        return 0;
    return step > 63.0 ? 63 : static_cast<int32_t>(step);
}

} // namespace Quorvane
