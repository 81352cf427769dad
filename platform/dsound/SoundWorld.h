// What the buffers of one DirectSound device share: the audio context, the
// live voices (for deferred 3-D settings, roll-off and reverb sends), the
// listener and the reverb. The stand-in is used from one thread; only the
// list of voices is locked, since a buffer may be released anywhere.
#pragma once

#include "platform/dsound/AudioContext.h"
#include "platform/dsound/DSound.h"
#include "platform/dsound/Reverb.h"

#include <memory>
#include <mutex>
#include <vector>

namespace plat {

class SoundBuffer;

class SoundWorld {
public:
    explicit SoundWorld(std::shared_ptr<AudioContext> context);

    void Register(SoundBuffer* voice);
    void Unregister(SoundBuffer* voice);

    const DS3DLISTENER& Listener() const { return dirty_ ? pending_ : listener_; }
    void SetListener(const DS3DLISTENER& listener, DWORD apply);
    // Applies every deferred listener and buffer setting.
    void Commit();
    float Rolloff() const { return listener_.flRolloffFactor; }

    // The reverb, made on first use; null without the effect extension.
    Reverb* GetReverb();
    bool HasEffects() const { return context_->HasEffects(); }
    unsigned ReverbSlot() const { return reverb_ ? reverb_->Slot() : 0; }

private:
    std::vector<SoundBuffer*> Voices();
    void ApplyListener();

    std::shared_ptr<AudioContext> context_;
    std::mutex mutex_;
    std::vector<SoundBuffer*> voices_;
    DS3DLISTENER listener_;
    DS3DLISTENER pending_;
    bool dirty_ = false;
    std::unique_ptr<Reverb> reverb_;
};

} // namespace plat
