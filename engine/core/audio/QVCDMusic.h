// Compact-disc audio through the media control interface: plays one track
// from its start to its end and steps to the next or previous track.
#pragma once

#include "platform/mmsystem/Mci.h"

#include <cstdint>

namespace Quorvane {

class QVAudioMixer;

class QVCDMusic {
public:
    static constexpr MCIDEVICEID kNoDevice = 0xFFFFFFFF;

    // Opens the drive and counts its tracks; a failed open is not reported.
    void Initialize();
    bool Play(int32_t track);
    void Stop();
    bool Next();
    bool Previous();
    void Close();
    // The mixer whose compact-disc volume Initialize sets to full.
    void SetMixer(QVAudioMixer* target) { mixer_ = target; }

    int32_t currentTrack = 0;
    bool initialized = false;
    int32_t trackCount = 0;
    bool playing = false;
    float volume = 0.0f;
    MCI_STATUS_PARMS statusParameters{};
    MCI_OPEN_PARMSA openParameters{0, kNoDevice, nullptr, nullptr, nullptr};
    MCI_SET_PARMS setParameters{};
    MCI_PLAY_PARMS playParameters{};

private:
    MCIERROR Open(MCIDEVICEID* id);
    int32_t Status(MCIDEVICEID id, DWORD item, int32_t track, bool perTrack);
    int32_t GetNumTracks(MCIDEVICEID id);
    int32_t GetTrackType(MCIDEVICEID id, int32_t track);
    int32_t GetTrackPosition(MCIDEVICEID id, int32_t track);
    int32_t GetTrackLength(MCIDEVICEID id, int32_t track);
    MCIDEVICEID DeviceId() const { return openParameters.wDeviceID; }

    QVAudioMixer* mixer_ = nullptr;
};

} // namespace Quorvane
