/*
 * Streams decoded MP3 frames through a few recycled OpenAL buffers. Connect takes a source and
 * queues the first buffers; while running, the Pump thread has Service reclaim played buffers,
 * refill them from the decoder and restart a source that ran dry. A buffer waits in free_ or plays
 * from queued_, and base_ plus the playing offset gives the position. mutex_ guards this state:
 * public operations on a renderer lock it, while Service, Rewind and the helpers they call expect
 * it held.
 */
#include "platform/dshow/AudioRenderer.h"

#include <AL/al.h>
#include <algorithm>
#include <chrono>

namespace plat {
namespace {

constexpr int kBuffers = 4;
constexpr int64_t kFramesPerBuffer = 4096;
constexpr auto kServicePeriod = std::chrono::milliseconds(10);

} // namespace

AudioRenderer* AudioRenderer::Create() {
    std::shared_ptr<AudioContext> context = AudioContext::Acquire();
    if (!context)
        return nullptr;
    // Clears any earlier error, so the check below speaks only for alGenSources.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        return nullptr;
    return new AudioRenderer(std::move(context), source);
}

AudioRenderer::AudioRenderer(std::shared_ptr<AudioContext> context, unsigned source)
    : context_(std::move(context)), source_(source), free_(kBuffers) {
    alGenBuffers(kBuffers, free_.data());
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
    // Started last, because Pump uses the members and buffers set up before it.
    thread_ = std::thread([this] { Pump(); });
}

AudioRenderer::~AudioRenderer() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    // The thread must end before the OpenAL objects go, and mutex_ must be free here since Pump
    // needs it to see quit_. Disconnect then drains the queue, so free_ holds all four buffers for
    // deletion.
    thread_.join();
    Disconnect();
    alDeleteSources(1, &source_);
    alDeleteBuffers(static_cast<ALsizei>(free_.size()), free_.data());
}

HRESULT AudioRenderer::Connect(Mp3Source* source) {
    std::lock_guard lock(mutex_);
    if (input_)
        return VFW_E_ALREADY_CONNECTED;
    source->AddRef();
    source->downstream = this;
    input_ = source;
    scratch_.resize(static_cast<size_t>(kFramesPerBuffer * source->Channels()));
    stop_ = -1;
    Rewind(0);
    return S_OK;
}

void AudioRenderer::Disconnect() {
    std::lock_guard lock(mutex_);
    if (!input_)
        return;
    Drain();
    input_->downstream = nullptr;
    input_->Release();
    input_ = nullptr;
}

bool AudioRenderer::ConnectedTo(const Mp3Source* source) {
    std::lock_guard lock(mutex_);
    return input_ && input_ == source;
}

bool AudioRenderer::Connected() {
    std::lock_guard lock(mutex_);
    return input_ != nullptr;
}

// Needs input_. A negative length counts as unknown and leaves only stop_ as a limit. stop_ 44100
// with length 100000 gives 44100; stop_ -1 gives 100000.
int64_t AudioRenderer::End() const {
    const int64_t length = input_->Length() >= 0 ? input_->Length() : INT64_MAX;
    return stop_ >= 0 ? std::min(stop_, length) : length;
}

// Takes every buffer back from the source, counting the played ones.
void AudioRenderer::Reclaim() {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed && !queued_.empty(); ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        base_ += queued_.front().second;
        queued_.pop_front();
        free_.push_back(buffer);
    }
}

void AudioRenderer::Refill() {
    const ALenum format = input_->Channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    while (!free_.empty() && !exhausted_) {
        // Near the end a buffer is cut short: with End() at 10000 and 8192 decoded, 1808 frames
        // are asked for.
        const int64_t wanted = std::min(kFramesPerBuffer, End() - decoded_);
        const int64_t got = wanted > 0 ? input_->Decode(scratch_.data(), wanted) : 0;
        if (got <= 0) {
            exhausted_ = true;
            break;
        }
        const ALuint buffer = free_.back();
        free_.pop_back();
        alBufferData(buffer, format, scratch_.data(),
                     static_cast<ALsizei>(got * input_->Channels() * sizeof(int16_t)),
                     static_cast<ALsizei>(input_->Rate()));
        alSourceQueueBuffers(source_, 1, &buffer);
        queued_.emplace_back(buffer, got);
        decoded_ += got;
    }
}

void AudioRenderer::Drain() {
    // OpenAL refuses a new AL_BUFFER value while the source plays, so it stops first; 0 then
    // detaches the whole queue. base_ is left alone, which is why Rewind sets it.
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    for (const auto& entry : queued_)
        free_.push_back(entry.first);
    queued_.clear();
}

void AudioRenderer::Rewind(int64_t frame) {
    Drain();
    exhausted_ = !input_->Seek(frame);
    base_ = decoded_ = frame;
    Refill();
    if (running_ && !queued_.empty())
        alSourcePlay(source_);
}

void AudioRenderer::Service() {
    if (!input_ || !running_)
        return;
    Reclaim();
    Refill();
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING && !queued_.empty())
        alSourcePlay(source_); // starting, or caught up after an underrun
}

void AudioRenderer::Pump() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        Service();
        // Waiting releases mutex_, which lets the other methods in between rounds.
        wake_.wait_for(lock, kServicePeriod);
    }
}

void AudioRenderer::Run() {
    std::lock_guard lock(mutex_);
    running_ = true;
    Service();
}

void AudioRenderer::Pause() {
    std::lock_guard lock(mutex_);
    // With running_ false, Service will not restart the paused source; its queue stays, so Run
    // resumes at the same frame.
    running_ = false;
    alSourcePause(source_);
}

void AudioRenderer::Seek(int64_t frame) {
    std::lock_guard lock(mutex_);
    if (input_)
        Rewind(std::clamp<int64_t>(frame, 0, End()));
}

void AudioRenderer::SetStop(int64_t frame) {
    std::lock_guard lock(mutex_);
    stop_ = frame;
}

int64_t AudioRenderer::Current() {
    std::lock_guard lock(mutex_);
    if (!input_)
        return 0;
    // Also empties the queue once the last buffer has played, which the test below depends on.
    Reclaim();
    if (exhausted_ && queued_.empty())
        return End(); // played out
    ALint offset = 0;
    if (!queued_.empty())
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    // The offset counts from the start of the queue, as base_ does: base_ 8192 and offset 100 make
    // frame 8292.
    return std::min(base_ + offset, End());
}

int64_t AudioRenderer::StopFrame() {
    std::lock_guard lock(mutex_);
    return input_ ? End() : 0;
}

int64_t AudioRenderer::Length() {
    std::lock_guard lock(mutex_);
    return input_ ? input_->Length() : 0;
}

long AudioRenderer::Rate() {
    std::lock_guard lock(mutex_);
    return input_ ? input_->Rate() : 0;
}

void AudioRenderer::SetGain(float gain) {
    std::lock_guard lock(mutex_);
    alSourcef(source_, AL_GAIN, gain);
}

} // namespace plat
