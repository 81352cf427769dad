#include "platform/dsound/AudioContext.h"

#include "platform/win32/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <mutex>

namespace plat {
namespace {

std::mutex gMutex;
std::weak_ptr<AudioContext> gShared;

} // namespace

AudioContext::AudioContext(void* device, void* context, bool effects)
    : device_(device), context_(context), effects_(effects) {}

std::shared_ptr<AudioContext> AudioContext::Acquire() {
    std::lock_guard lock(gMutex);
    if (std::shared_ptr<AudioContext> open = gShared.lock())
        return open;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        Log("Audio: no output device could be opened");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        Log("Audio: no audio context could be created");
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    const bool effects = alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
    std::shared_ptr<AudioContext> open(new AudioContext(device, context, effects));
    gShared = open;
    return open;
}

AudioContext::~AudioContext() {
    std::lock_guard lock(gMutex);
    if (alcGetCurrentContext() == context_)
        alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

} // namespace plat
