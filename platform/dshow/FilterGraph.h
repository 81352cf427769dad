// The filter graph manager: holds the filters, connects a source's output to
// an audio renderer (reusing an unconnected one already in the graph), and
// forwards running, seeking and volume to its renderers.
#pragma once

#include "platform/dshow/AudioRenderer.h"

#include <vector>

namespace plat {

class FilterGraph : public IGraphBuilder,
                    public IMediaControl,
                    public IMediaSeeking,
                    public IBasicAudio {
public:
    FilterGraph() = default;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT AddFilter(IBaseFilter* filter, const wchar_t* name) override;
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT EnumFilters(IEnumFilters** filters) override;
    HRESULT AddSourceFilter(const wchar_t* fileName, const wchar_t* filterName,
                            IBaseFilter** filter) override;
    HRESULT Render(IPin* output) override;

    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG timeoutMs, OAFilterState* state) override;

    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                         DWORD stopFlags) override;

    HRESULT put_Volume(LONG volume) override;
    HRESULT get_Volume(LONG* volume) override;

private:
    ~FilterGraph();
    GraphFilter* Find(IBaseFilter* filter) const;
    AudioRenderer* PlayingRenderer() const;
    AudioRenderer* IdleRenderer() const;
    HRESULT AddRenderer(AudioRenderer** renderer);

    ComRefCount refs_;
    std::vector<GraphFilter*> filters_; // each held once
    FILTER_STATE state_ = State_Stopped;
    LONG volume_ = 0;
};

} // namespace plat
