// The process's OpenAL device and context, shared by the sound buffers and the
// music player: opened on first use, closed when the last user lets go.
#pragma once

#include <memory>

namespace plat {

class AudioContext {
public:
    // The open context, or null (logged) when no output device opens.
    static std::shared_ptr<AudioContext> Acquire();
    ~AudioContext();

    AudioContext(const AudioContext&) = delete;
    AudioContext& operator=(const AudioContext&) = delete;

    // Whether the effect extension (used for reverb) is present.
    bool HasEffects() const { return effects_; }

private:
    AudioContext(void* device, void* context, bool effects);
    void* device_;
    void* context_;
    bool effects_;
};

} // namespace plat
