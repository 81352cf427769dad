/*
 * Opens one OpenAL device and context for the process and shares it by reference count. Acquire
 * returns the live context if there is one; otherwise it tries the default device, then a loopback
 * device that a thread must drain to make playback advance. The destructor stops that thread
 * before it closes what the thread uses. A mutex keeps opening and closing from overlapping, since
 * OpenAL's current context is process-wide state.
 */
#include "platform/dsound/AudioContext.h"

#include "platform/win32/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <chrono>
#include <mutex>
#include <vector>

namespace plat {
namespace {

std::mutex gMutex;
// Weak, so that the users alone decide how long the device stays open.
std::weak_ptr<AudioContext> gShared;

constexpr ALCint kSilentRate = 44100;
constexpr int kSilentStepMs = 10;

struct Opened {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool silent = false;
};

// Returns a context that is already current, or null with nothing left to free. The device stays
// with the caller, who closes it on failure.
ALCcontext* MakeContext(ALCdevice* device, const ALCint* attributes) {
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context && alcMakeContextCurrent(context))
        return context;
    if (context)
        alcDestroyContext(context);
    return nullptr;
}

// The loopback device of the OpenAL implementation, mixing 16-bit stereo.
Opened OpenSilentDevice() {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE)
        return {};
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* device = open ? open(nullptr) : nullptr;
    if (!device)
        return {};
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 kSilentRate,
                                 0};
    ALCcontext* context = MakeContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        return {};
    }
    return {device, context, true};
}

Opened OpenOutput() {
    // A device that opens but gives no context is closed again before the loopback device is
    // tried.
    if (ALCdevice* device = alcOpenDevice(nullptr)) {
        if (ALCcontext* context = MakeContext(device, nullptr))
            return {device, context, false};
        alcCloseDevice(device);
    }
    return OpenSilentDevice();
}

} // namespace

AudioContext::AudioContext(void* device, void* context, bool effects)
    : device_(device), context_(context), effects_(effects) {}

std::shared_ptr<AudioContext> AudioContext::Acquire() {
    std::lock_guard lock(gMutex);
    if (std::shared_ptr<AudioContext> open = gShared.lock())
        return open;
    const Opened opened = OpenOutput();
    if (!opened.device) {
        Log("Audio: no output device could be opened");
        return nullptr;
    }
    if (opened.silent)
        Log("Audio: no sound card; sounds play silently");
    // This call acts on the current context, so it has to follow OpenOutput, which made the new
    // one current.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    const bool effects = alcIsExtensionPresent(opened.device, "ALC_EXT_EFX") == ALC_TRUE;
    std::shared_ptr<AudioContext> open(new AudioContext(opened.device, opened.context, effects));
    if (opened.silent)
        open->StartSilentOutput();
    gShared = open;
    return open;
}

void AudioContext::StartSilentOutput() {
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(static_cast<ALCdevice*>(device_), "alcRenderSamplesSOFT"));
    if (!render)
        return;
    draining_ = true;
    drain_ = std::thread([this, render] {
        // 44100 * 10 / 1000 = 441 frames a step; the buffer holds twice that, 882 samples, for
        // stereo.
        constexpr ALCsizei frames = kSilentRate * kSilentStepMs / 1000;
        std::vector<int16_t> mix(static_cast<size_t>(frames) * 2);
        auto next = std::chrono::steady_clock::now();
        while (draining_) {
            render(static_cast<ALCdevice*>(device_), mix.data(), frames);
            // Each deadline is counted from the last one and not from the present time, so a late
            // wake-up is made up for and the average rate holds.
            next += std::chrono::milliseconds(kSilentStepMs);
            std::this_thread::sleep_until(next);
        }
    });
}

AudioContext::~AudioContext() {
    // The thread renders from device_, so it must have ended before the device is closed.
    draining_ = false;
    if (drain_.joinable())
        drain_.join();
    std::lock_guard lock(gMutex);
    // The weak pointer expires before this destructor runs, so another Acquire may already have
    // made a newer context current. Only our own is detached, which must happen before it is
    // destroyed.
    if (alcGetCurrentContext() == context_)
        alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

} // namespace plat
