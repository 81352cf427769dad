// The hub's media holder: CD audio, the mixer, the music player, the sound
// engine and the DirectSound device the sound engine plays on.
#pragma once

#include "engine/core/audio/QVAudioMixer.h"
#include "engine/core/audio/QVCDMusic.h"
#include "engine/core/audio/QVMP3.h"
#include "engine/core/audio/QVSoundEngine.h"

namespace Quorvane {

class QVMedia {
public:
    QVMedia() {
        cdMusic.SetMixer(&mixer);
        soundEngine.SetDeviceSlot(&directSound);
    }
    QVMedia(const QVMedia&) = delete;
    QVMedia& operator=(const QVMedia&) = delete;

    QVCDMusic cdMusic;
    QVAudioMixer mixer;
    QVMP3 mp3;
    QVSoundEngine soundEngine;
    IDirectSound8* directSound = nullptr;
};

} // namespace Quorvane
