/*
 * Plays files through one DirectShow graph that is kept between tracks. Initialize creates the
 * graph and its control and seeking interfaces; Play checks the path, has SwapSource replace the
 * source filter, rewinds and runs the graph. Update must be called repeatedly for looping to work.
 * The object owns a reference on each interface it holds, and Shutdown releases them.
 */
#include "engine/core/audio/QVMP3.h"

#include "engine/core/QVEngine.h"
#include "engine/core/audio/QVVolume.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Files.h"

#include <vector>

namespace Quorvane {
namespace {

// Clearing the pointer lets Shutdown run repeatedly and lets callers use null as the sign that
// nothing is held.
template <typename T> void ReleaseAndClear(T*& held) {
    if (held) {
        held->Release();
        held = nullptr;
    }
}

} // namespace

// Interfaces obtained before a failing step stay held until Shutdown or the next Initialize; Play
// refuses to run unless all three exist.
HRESULT QVMP3::Initialize() {
    Shutdown(); // a second start-up lets go of the first graph
    volume = 1.0f;
    loop = false;
    playing = false;
    fileName.clear();
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IGraphBuilder, reinterpret_cast<void**>(&graphBuilder));
    if (FAILED(hr))
        return hr;
    hr = graphBuilder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&mediaControl));
    if (FAILED(hr))
        return hr;
    hr = graphBuilder->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&mediaSeeking));
    return FAILED(hr) ? hr : 0;
}

// Takes every filter out of the graph and puts back all but the current
// source, unconnected.
void QVMP3::DisconnectAll() {
    IEnumFilters* enumerator = nullptr;
    if (FAILED(graphBuilder->EnumFilters(&enumerator)))
        return;
    ULONG count = 0;
    while (enumerator->Skip(1) == S_OK)
        ++count;
    enumerator->Reset();
    // The filters are collected before the graph is touched, because changing the graph puts an
    // enumerator out of step. Each collected pointer carries a reference, which keeps the filter
    // alive between its removal and its return to the graph.
    std::vector<IBaseFilter*> filters;
    for (ULONG i = 0; i < count; ++i) {
        IBaseFilter* filter = nullptr;
        if (enumerator->Next(1, &filter, nullptr) == S_OK)
            filters.push_back(filter);
    }
    enumerator->Release();
    for (IBaseFilter* filter : filters) {
        // Removing a filter breaks its pin connections. Those put back are available for Render to
        // use again for the new track.
        graphBuilder->RemoveFilter(filter);
        if (filter != currentSource)
            graphBuilder->AddFilter(filter, nullptr);
        filter->Release();
    }
}

// Each step runs only if the one before succeeded. currentSource changes hands only after Render
// succeeds, which also clears nextSource, so the cleanup at the end acts only on a failed swap.
HRESULT QVMP3::SwapSource(const std::wstring& path) {
    HRESULT hr = graphBuilder->AddSourceFilter(path.c_str(), path.c_str(), &nextSource);
    IPin* output = nullptr;
    if (SUCCEEDED(hr))
        hr = nextSource->FindPin(L"Output", &output);
    // Filters cannot be rewired while the graph runs.
    if (SUCCEEDED(hr))
        hr = mediaControl->Stop();
    if (SUCCEEDED(hr)) {
        DisconnectAll();
        hr = graphBuilder->Render(output);
    }
    if (SUCCEEDED(hr)) {
        ReleaseAndClear(currentSource);
        currentSource = nextSource;
        nextSource = nullptr;
    }
    ReleaseAndClear(output);
    if (nextSource) {
        // A source that could not be rendered does not stay behind in the graph.
        graphBuilder->RemoveFilter(nextSource);
        ReleaseAndClear(nextSource);
    }
    return hr;
}

// Moves only the current position; the stop position is left as it is.
HRESULT QVMP3::Rewind() {
    LONGLONG start = 0;
    return mediaSeeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr,
                                      AM_SEEKING_NoPositioning);
}

HRESULT QVMP3::Play(const std::string& path, bool loopTrack) {
    if (QV.settings.verboseLog && path.empty())
        QV.LogMessage(QV_LOG_ERROR, "PlayMP3 - filename is empty");
    playing = false;
    loop = loopTrack;
    fileName = path;
    // The limit counts the terminating null: 259 characters still fit the wide buffer below, 260
    // do not.
    if (path.size() >= MAX_PATH) {
        QV.LogMessage(QV_LOG_ERROR, "PlayMP3 - path too long: %s", path.c_str());
        return E_INVALIDARG;
    }
    // 2 is a positive value, so SUCCEEDED accepts it; callers must compare the result with 0.
    if (path.empty() || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return 2;
    if (!graphBuilder || !mediaControl || !mediaSeeking) {
        QV.LogMessage(QV_LOG_ERROR, "PlayMP3 - the player is not initialised");
        return E_FAIL;
    }
    wchar_t wide[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH) == 0)
        return E_INVALIDARG;
    HRESULT hr = SwapSource(wide);
    if (SUCCEEDED(hr))
        hr = Rewind();
    if (SUCCEEDED(hr))
        hr = mediaControl->Run();
    if (FAILED(hr)) {
        QV.LogMessage(QV_LOG_ERROR, "PlayMP3 - %s cannot be played (0x%08X)", path.c_str(),
                      static_cast<unsigned>(hr));
        return hr;
    }
    playing = true;
    ReleaseAndClear(basicAudio);
    graphBuilder->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&basicAudio));
    return 0;
}

void QVMP3::SetVolume(float value) {
    // Kept even when no audio interface exists yet.
    volume = value;
    if (basicAudio)
        basicAudio->put_Volume(kVolumeAttenuation[VolumeStep(value)]);
}

void QVMP3::Update() {
    if (!loop || !mediaSeeking)
        return;
    LONGLONG current = 0;
    LONGLONG stop = 0;
    // The graph is still running when it reaches the stop position, so moving back to the start is
    // enough to play again.
    if (SUCCEEDED(mediaSeeking->GetPositions(&current, &stop)) && current == stop)
        Rewind();
}

void QVMP3::Stop() {
    playing = false;
    if (mediaControl)
        mediaControl->Stop();
}

void QVMP3::Shutdown() {
    if (mediaControl)
        mediaControl->Stop();
    ReleaseAndClear(nextSource);
    ReleaseAndClear(currentSource);
    ReleaseAndClear(basicAudio);
    ReleaseAndClear(mediaSeeking);
    ReleaseAndClear(mediaControl);
    // The graph goes last, after the interfaces obtained from it.
    ReleaseAndClear(graphBuilder);
}

} // namespace Quorvane
