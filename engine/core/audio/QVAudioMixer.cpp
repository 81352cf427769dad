/*
 * Finds the first mixer device with a wave-out volume control and reads and writes volumes through
 * it. Initialize must choose a mixer first: it keeps the control descriptions that ReadVolume and
 * WriteVolume later address by ID. Until then mixerId is negative and the getters and setters
 * refuse without calling the mixer.
 */
#include "engine/core/audio/QVAudioMixer.h"

namespace Quorvane {
namespace {

HMIXEROBJ Handle(UINT mixer) {
    return reinterpret_cast<HMIXEROBJ>(static_cast<uintptr_t>(mixer));
}

} // namespace

// Works in two steps: the component type yields the line, then the line's ID yields its single
// volume control. The mixer writes the control through the pointer held in `controls`, so both
// outputs count only when this returns true.
bool QVAudioMixer::FindVolume(UINT mixer, DWORD componentType, MIXERLINEA* line,
                              MIXERCONTROLA* control) {
    *line = {};
    line->cbStruct = sizeof(MIXERLINEA);
    line->dwComponentType = componentType;
    if (mixerGetLineInfoA(Handle(mixer), line,
                          MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) !=
        MMSYSERR_NOERROR)
        return false;
    MIXERLINECONTROLSA controls{sizeof(MIXERLINECONTROLSA),      line->dwLineID,
                                MIXERCONTROL_CONTROLTYPE_VOLUME, 1,
                                sizeof(MIXERCONTROLA),           control};
    return mixerGetLineControlsA(Handle(mixer), &controls,
                                 MIXER_OBJECTF_MIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) ==
           MMSYSERR_NOERROR;
}

bool QVAudioMixer::Initialize() {
    mixerId = -1;
    hasWave = 0;
    const UINT count = mixerGetNumDevs();
    // The loop ends once mixerId is set, so the lowest-numbered suitable mixer wins. The members
    // are filled only after both queries succeed for the same device.
    for (UINT i = 0; i < count && mixerId < 0; ++i) {
        MIXERCAPSA found{};
        if (mixerGetDevCapsA(i, &found, sizeof(found)) != MMSYSERR_NOERROR)
            continue;
        MIXERLINEA line{};
        MIXERCONTROLA control{};
        if (!FindVolume(i, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, &line, &control))
            continue;
        caps = found;
        mixerId = static_cast<int32_t>(i);
        waveLine = line;
        waveVolume = control;
    }
    if (mixerId < 0)
        return false;
    hasWave = 1;
    // An earlier scan may have left this set. The early return above can skip the reset because
    // the CD calls test mixerId first.
    hasCD = 0;
    MIXERLINEA line{};
    MIXERCONTROLA control{};
    // The disc line is looked for on the chosen mixer only, and its absence does not fail the
    // start-up.
    if (FindVolume(static_cast<UINT>(mixerId), MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, &line,
                   &control)) {
        cdLine = line;
        cdVolume = control;
        hasCD = 1;
    }
    return true;
}

float QVAudioMixer::ReadVolume(const MIXERCONTROLA& control) {
    MIXERCONTROLDETAILS_UNSIGNED value{};
    MIXERCONTROLDETAILS details{
        sizeof(MIXERCONTROLDETAILS), control.dwControlID, 1, 0, sizeof(value), &value};
    if (mixerGetControlDetailsA(Handle(static_cast<UINT>(mixerId)), &details,
                                MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR)
        return -1.0f;
    return static_cast<float>(value.dwValue) / 65535.0f;
}

int32_t QVAudioMixer::WriteVolume(const MIXERCONTROLA& control, float value) {
    const float scaled = value * 65535.0f;
    // Written as a negated range test so that NaN is refused as well. A value of 0.5 scales to
    // 32767.5 and is written as 32767.
    if (!(scaled >= 0.0f && scaled <= 65535.0f))
        return 0;
    MIXERCONTROLDETAILS_UNSIGNED written{static_cast<DWORD>(scaled)};
    // With the channel count at 1, the mixer applies the one value to all channels of the line.
    MIXERCONTROLDETAILS details{
        sizeof(MIXERCONTROLDETAILS), control.dwControlID, 1, 0, sizeof(written), &written};
    return mixerSetControlDetails(Handle(static_cast<UINT>(mixerId)), &details,
                                  MIXER_SETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR
               ? 1
               : 0;
}

float QVAudioMixer::GetWaveVolume() {
    return mixerId < 0 ? -1.0f : ReadVolume(waveVolume);
}

float QVAudioMixer::GetCDVolume() {
    return mixerId < 0 || !hasCD ? -1.0f : ReadVolume(cdVolume);
}

int32_t QVAudioMixer::SetWaveVolume(float value) {
    return mixerId < 0 ? 0 : WriteVolume(waveVolume, value);
}

int32_t QVAudioMixer::SetCDVolume(float value) {
    return mixerId < 0 || !hasCD ? 0 : WriteVolume(cdVolume, value);
}

} // namespace Quorvane
