// The process's OpenAL device and context, shared by the sound buffers and the
// music player: opened on first use, closed when the last user lets go.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

namespace plat {

class AudioContext {
public:
    // The open context, or null (logged) when neither an output device nor the
    // silent stand-in opens.
    static std::shared_ptr<AudioContext> Acquire();
    ~AudioContext();

    AudioContext(const AudioContext&) = delete;
    AudioContext& operator=(const AudioContext&) = delete;

    // Whether the effect extension (used for reverb) is present.
    bool HasEffects() const { return effects_; }

private:
    AudioContext(void* device, void* context, bool effects);
    // Without a sound card the mix goes to a loopback device that a thread of
    // ours drains at the real sample rate, so playback advances as it would
    // on a card and players see their sounds start, loop and end.
    void StartSilentOutput();

    void* device_;
    void* context_;
    bool effects_;
    std::atomic<bool> draining_{false};
    std::thread drain_;
};

} // namespace plat
