// A file source filter that decodes MP3 with libmpg123 into 16-bit samples.
// Its one output pin is called "Output"; the renderer connected to it pulls
// the samples.
#pragma once

#include "platform/dshow/GraphFilter.h"

#include <string>

struct mpg123_handle_struct;

namespace plat {

class Mp3Source : public GraphFilter {
public:
    // Opens and checks the file (a host path); null with the reason when it
    // cannot be read as MP3.
    static Mp3Source* Open(const std::string& path, HRESULT* result);

    HRESULT FindPin(const wchar_t* id, IPin** pin) override;
    // The source whose output pin this is, or null for any other pin.
    static Mp3Source* OwnerOf(IPin* pin);

    long Rate() const { return rate_; }
    int Channels() const { return channels_; }
    // Length in sample frames, or -1 when unknown.
    int64_t Length() const { return length_; }
    // Decodes up to `frames` frames into `out`; 0 at the end of the stream.
    int64_t Decode(int16_t* out, int64_t frames);
    bool Seek(int64_t frame);

    // The filter connected downstream, kept by the renderer while connected.
    IBaseFilter* downstream = nullptr;

private:
    explicit Mp3Source(mpg123_handle_struct* handle);
    ~Mp3Source() override;

    mpg123_handle_struct* handle_;
    long rate_ = 0;
    int channels_ = 0;
    int64_t length_ = -1;
    class OutputPin;
    OutputPin* pin_;
};

} // namespace plat
