// The audio renderer filter: streams the samples of the connected MP3 source
// into an OpenAL source through a few queued buffers, refilled by its own
// thread while the graph runs. Positions count in sample frames and stop
// exactly at the stop position when the track has played out.
#pragma once

#include "platform/dshow/GraphFilter.h"
#include "platform/dshow/Mp3Source.h"
#include "platform/dsound/AudioContext.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

class AudioRenderer : public GraphFilter {
public:
    // Null when no audio output can be opened.
    static AudioRenderer* Create();

    HRESULT Connect(Mp3Source* source);
    void Disconnect();
    bool ConnectedTo(const Mp3Source* source);
    bool Connected();

    void Run();
    void Pause();
    // Frames are the source's sample frames.
    void Seek(int64_t frame);
    void SetStop(int64_t frame);
    int64_t Current();
    int64_t StopFrame();
    int64_t Length();
    long Rate();
    void SetGain(float gain);

private:
    AudioRenderer(std::shared_ptr<AudioContext> context, unsigned source);
    ~AudioRenderer() override;
    void Pump();
    void Service();
    void Reclaim();
    void Refill();
    void Drain();
    void Rewind(int64_t frame);
    int64_t End() const;

    std::shared_ptr<AudioContext> context_;
    unsigned source_;
    std::vector<unsigned> free_;
    std::deque<std::pair<unsigned, int64_t>> queued_; // buffer, frames
    std::vector<int16_t> scratch_;
    Mp3Source* input_ = nullptr;
    int64_t base_ = 0;    // frame at the start of the oldest queued buffer
    int64_t decoded_ = 0; // frame the decoder has reached
    int64_t stop_ = -1;   // -1: the end of the track
    bool exhausted_ = false;
    bool running_ = false;
    bool quit_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

} // namespace plat
