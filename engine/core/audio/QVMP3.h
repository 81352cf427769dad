// The music player: MP3 files through one filter graph whose source filter is
// swapped for each track, with looping by polling the positions once a frame.
#pragma once

#include "platform/dshow/DShow.h"

#include <cstdint>
#include <string>

namespace Quorvane {

class QVMP3 {
public:
    QVMP3() = default;
    QVMP3(const QVMP3&) = delete;
    QVMP3& operator=(const QVMP3&) = delete;

    // 0, or the COM result of the step that failed.
    HRESULT Initialize();
    // 0 when the track plays, 2 when the file does not exist, else the result
    // of the step that failed (the player is then not playing).
    HRESULT Play(const std::string& path, bool loopTrack);
    void Stop();
    void Shutdown();
    // Rewinds a looping track that reached its stop position.
    void Update();
    void SetVolume(float value);

    std::string fileName;
    float volume = 0.0f;
    bool loop = false;
    IBasicAudio* basicAudio = nullptr;
    IGraphBuilder* graphBuilder = nullptr;
    bool playing = false;
    IMediaControl* mediaControl = nullptr;
    IMediaSeeking* mediaSeeking = nullptr;
    IBaseFilter* currentSource = nullptr;
    IBaseFilter* nextSource = nullptr;

private:
    HRESULT SwapSource(const std::wstring& path);
    void DisconnectAll();
    HRESULT Rewind();
};

} // namespace Quorvane
