/*
 * Drives the CD device with MCI commands, all sent to the ID kept in openParameters. Initialize
 * opens the drive and counts the tracks, Play asks Status for a track's type, start and length and
 * builds the play range from them, and Next and Previous step currentTrack and call Play. Close
 * gives the drive back.
 */
#include "engine/core/audio/QVCDMusic.h"

#include "engine/core/QVEngine.h"
#include "engine/core/audio/QVAudioMixer.h"

namespace Quorvane {
namespace {

DWORD_PTR Parameters(void* block) {
    return reinterpret_cast<DWORD_PTR>(block);
}

} // namespace

// The ID is handed out only when the time format was accepted too; until then it stays 0.
MCIERROR QVCDMusic::Open(MCIDEVICEID* id) {
    *id = 0;
    MCI_OPEN_PARMSA open{0, 0, "cdaudio", nullptr, nullptr};
    MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_WAIT, Parameters(&open));
    if (error)
        return error;
    // Play relies on this format: it packs track, minute, second and frame into one value, with
    // the track in the low byte.
    setParameters.dwTimeFormat = MCI_FORMAT_TMSF;
    error =
        mciSendCommandA(open.wDeviceID, MCI_SET, MCI_SET_TIME_FORMAT, Parameters(&setParameters));
    if (error) {
        // Without this the drive would stay open with nobody holding its ID.
        mciSendCommandA(open.wDeviceID, MCI_CLOSE, 0, 0);
        return error;
    }
    *id = open.wDeviceID;
    return 0;
}

void QVCDMusic::Initialize() {
    Close(); // each level load starts afresh; the drive is not opened shareable
    currentTrack = 0;
    trackCount = 0;
    initialized = false;
    openParameters.wDeviceID = kNoDevice;
    MCIDEVICEID id = 0;
    if (Open(&id) == 0)
        openParameters.wDeviceID = id;
    trackCount = GetNumTracks(DeviceId());
    volume = 1.0f;
    if (mixer_)
        mixer_->SetCDVolume(1.0f);
    initialized = true;
}

// A failed query returns 0, the same as a real 0. For a track type that is not the audio value, so
// Play refuses the track.
int32_t QVCDMusic::Status(MCIDEVICEID id, DWORD item, int32_t track, bool perTrack) {
    statusParameters.dwItem = item;
    statusParameters.dwTrack = static_cast<DWORD>(track);
    const DWORD flags = MCI_STATUS_ITEM | (perTrack ? MCI_TRACK : 0);
    if (mciSendCommandA(id, MCI_STATUS, flags, Parameters(&statusParameters)))
        return 0;
    return static_cast<int32_t>(statusParameters.dwReturn);
}

int32_t QVCDMusic::GetNumTracks(MCIDEVICEID id) {
    return Status(id, MCI_STATUS_NUMBER_OF_TRACKS, 0, false);
}

int32_t QVCDMusic::GetTrackType(MCIDEVICEID id, int32_t track) {
    return Status(id, MCI_CDA_STATUS_TYPE_TRACK, track, true);
}

int32_t QVCDMusic::GetTrackPosition(MCIDEVICEID id, int32_t track) {
    return Status(id, MCI_STATUS_POSITION, track, true);
}

int32_t QVCDMusic::GetTrackLength(MCIDEVICEID id, int32_t track) {
    return Status(id, MCI_STATUS_LENGTH, track, true);
}

bool QVCDMusic::Play(int32_t track) {
    mciSendCommandA(DeviceId(), MCI_STOP, 0, 0);
    if (GetTrackType(DeviceId(), track) != static_cast<int32_t>(MCI_CDA_TRACK_AUDIO))
        return false;
    const uint32_t from = static_cast<uint32_t>(GetTrackPosition(DeviceId(), track));
    const uint32_t length = static_cast<uint32_t>(GetTrackLength(DeviceId(), track));
    playParameters.dwCallback = reinterpret_cast<DWORD_PTR>(QV.hWnd);
    playParameters.dwFrom = from;
    // A length holds minutes in its low byte, then seconds and frames; shifting by 8 lines them up
    // with the format's fields after the track. Track 2 lasting 3:20 starts at 0x00000002 and ends
    // at 0x00140302.
    playParameters.dwTo = from + (length << 8);
    mciSendCommandA(DeviceId(), MCI_PLAY, MCI_NOTIFY | MCI_FROM | MCI_TO,
                    Parameters(&playParameters));
    currentTrack = track;
    playing = true;
    return true;
}

bool QVCDMusic::Next() {
    // Tracks count from 1, so after Initialize the first Next plays track 1.
    if (currentTrack + 1 > trackCount)
        return false;
    // The number moves before Play runs, so a refused data track is stepped over by the next call.
    return Play(++currentTrack);
}

bool QVCDMusic::Previous() {
    if (currentTrack - 1 <= 0)
        return false;
    return Play(--currentTrack);
}

void QVCDMusic::Stop() {
    mciSendCommandA(DeviceId(), MCI_STOP, 0, 0);
    playing = false;
}

void QVCDMusic::Close() {
    if (DeviceId() == kNoDevice)
        return;
    mciSendCommandA(DeviceId(), MCI_STOP, 0, 0);
    mciSendCommandA(DeviceId(), MCI_CLOSE, 0, 0);
    // Clearing the ID makes a second Close do nothing.
    openParameters.wDeviceID = kNoDevice;
}

} // namespace Quorvane
