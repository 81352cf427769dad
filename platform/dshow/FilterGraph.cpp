/*
 * Keeps the list of filters that make up a playback graph and forwards control, seeking and volume
 * calls to their audio renderer. The usual path is CoCreateInstance, AddSourceFilter, Render, then
 * Run: Render joins a source in the graph to an idle or newly made renderer. The graph owns one
 * reference to each filter in filters_. state_ and volume_ are kept here, so a Run or put_Volume
 * made before Render still applies once a renderer is connected; seeking calls need a connected
 * renderer and otherwise return E_NOTIMPL.
 */
#include "platform/dshow/FilterGraph.h"

#include "platform/dshow/FilterEnum.h"
#include "platform/dsound/Gain.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/Log.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <string>

namespace plat {
namespace {

constexpr int64_t kUnitsPerSecond = 10'000'000;

// Integer division truncates; 22050 frames at 44100 Hz are 5000000 units. A rate of 0, which a
// renderer without input reports, yields 0 instead of dividing by it.
int64_t ToTime(int64_t frame, long rate) {
    return rate > 0 ? frame * kUnitsPerSecond / rate : 0;
}
int64_t ToFrame(int64_t time, long rate) {
    return time * rate / kUnitsPerSecond;
}

std::string Utf8Of(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    // A length of -1 makes the size include the terminator, so L"abc" needs 4 bytes; pop_back
    // drops the fourth.
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.pop_back();
    return out;
}

} // namespace

FilterGraph::~FilterGraph() {
    // Filter order does not matter here: a connected renderer holds its own reference to its
    // source.
    for (GraphFilter* f : filters_)
        f->Release();
}

HRESULT FilterGraph::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // IUnknown is reached through IGraphBuilder, since several bases carry one; answering with the
    // same pointer each time keeps COM identity.
    if (riid == IID_IUnknown || riid == IID_IGraphBuilder)
        *object = static_cast<IGraphBuilder*>(this);
    else if (riid == IID_IMediaControl)
        *object = static_cast<IMediaControl*>(this);
    else if (riid == IID_IMediaSeeking)
        *object = static_cast<IMediaSeeking*>(this);
    else if (riid == IID_IBasicAudio)
        *object = static_cast<IBasicAudio*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG FilterGraph::AddRef() {
    return refs_.Increment();
}

ULONG FilterGraph::Release() {
    ULONG left = 0;
    if (refs_.Decrement(&left))
        delete this;
    return left;
}

GraphFilter* FilterGraph::Find(IBaseFilter* filter) const {
    // Only addresses are compared, so a pointer from outside the graph is never dereferenced.
    for (GraphFilter* f : filters_)
        if (static_cast<IBaseFilter*>(f) == filter)
            return f;
    return nullptr;
}

// Connected is the whole test, so a paused or stopped renderer is found too.
AudioRenderer* FilterGraph::PlayingRenderer() const {
    for (GraphFilter* f : filters_)
        if (auto* r = dynamic_cast<AudioRenderer*>(f); r && r->Connected())
            return r;
    return nullptr;
}

AudioRenderer* FilterGraph::IdleRenderer() const {
    for (GraphFilter* f : filters_)
        if (auto* r = dynamic_cast<AudioRenderer*>(f); r && !r->Connected())
            return r;
    return nullptr;
}

HRESULT FilterGraph::AddFilter(IBaseFilter* filter, const wchar_t* name) {
    auto* ours = dynamic_cast<GraphFilter*>(filter);
    if (!ours || Find(filter)) {
        Log("DirectShow: only filters of this layer can join a graph, once");
        return E_INVALIDARG;
    }
    // A null name keeps the one the filter has; an unnamed filter joining two others becomes
    // "Filter 3".
    if (name)
        ours->SetName(name);
    else if (ours->Name().empty())
        ours->SetName(L"Filter " + std::to_wstring(filters_.size() + 1));
    ours->AddRef();
    filters_.push_back(ours);
    return S_OK;
}

HRESULT FilterGraph::RemoveFilter(IBaseFilter* filter) {
    GraphFilter* found = Find(filter);
    if (!found)
        return VFW_E_NOT_FOUND;
    // Leaving the graph breaks the filter's connections.
    auto* source = dynamic_cast<Mp3Source*>(found);
    // found may be either end: a renderer is disconnected itself, a source through the renderer it
    // feeds. This comes before the graph's reference is dropped, while found is still held.
    for (GraphFilter* f : filters_) {
        auto* renderer = dynamic_cast<AudioRenderer*>(f);
        if (renderer && (f == found || (source && renderer->ConnectedTo(source))))
            renderer->Disconnect();
    }
    filters_.erase(std::find(filters_.begin(), filters_.end(), found));
    found->Release();
    return S_OK;
}

HRESULT FilterGraph::EnumFilters(IEnumFilters** filters) {
    if (!filters)
        return E_POINTER;
    *filters = new FilterEnum(filters_);
    return S_OK;
}

HRESULT FilterGraph::AddSourceFilter(const wchar_t* fileName, const wchar_t* filterName,
                                     IBaseFilter** filter) {
    if (!fileName || !filter)
        return E_POINTER;
    *filter = nullptr;
    HRESULT result = S_OK;
    Mp3Source* source = Mp3Source::Open(ResolvePath(Utf8Of(fileName)), &result);
    if (!source)
        return result;
    source->SetName(filterName ? filterName : fileName);
    filters_.push_back(source); // the graph's reference
    // A second reference, for the caller, who releases it independently of the graph.
    source->AddRef();
    *filter = source;
    return S_OK;
}

HRESULT FilterGraph::AddRenderer(AudioRenderer** renderer) {
    *renderer = AudioRenderer::Create();
    if (!*renderer)
        return VFW_E_CANNOT_RENDER;
    (*renderer)->SetName(L"Audio Renderer");
    // Create's reference passes to the graph, hence no AddRef; the caller borrows the pointer.
    filters_.push_back(*renderer);
    return S_OK;
}

HRESULT FilterGraph::Render(IPin* output) {
    Mp3Source* source = Mp3Source::OwnerOf(output);
    if (!source)
        return VFW_E_CANNOT_RENDER;
    if (!Find(source))
        return VFW_E_NOT_IN_GRAPH;
    if (source->downstream)
        return VFW_E_ALREADY_CONNECTED;
    AudioRenderer* renderer = IdleRenderer();
    if (!renderer)
        if (HRESULT hr = AddRenderer(&renderer); FAILED(hr))
            return hr;
    if (HRESULT hr = renderer->Connect(source); FAILED(hr))
        return hr;
    // A new or reused renderer may have missed earlier put_Volume and Run calls, so both are
    // applied now.
    renderer->SetGain(GainOfAttenuation(volume_));
    if (state_ == State_Running)
        renderer->Run();
    return S_OK;
}

HRESULT FilterGraph::Run() {
    state_ = State_Running;
    if (AudioRenderer* renderer = PlayingRenderer())
        renderer->Run();
    return S_OK;
}

HRESULT FilterGraph::Pause() {
    state_ = State_Paused;
    if (AudioRenderer* renderer = PlayingRenderer())
        renderer->Pause();
    return S_OK;
}

// Stop differs from Pause only in the state reported: the renderer keeps its position, and Run
// continues from there.
HRESULT FilterGraph::Stop() {
    state_ = State_Stopped;
    if (AudioRenderer* renderer = PlayingRenderer())
        renderer->Pause();
    return S_OK;
}

// The timeout goes unused because state_ is set before Run, Pause or Stop returns.
HRESULT FilterGraph::GetState(LONG, OAFilterState* state) {
    if (!state)
        return E_POINTER;
    *state = state_;
    return S_OK;
}

HRESULT FilterGraph::GetDuration(LONGLONG* duration) {
    if (!duration)
        return E_POINTER;
    AudioRenderer* renderer = PlayingRenderer();
    if (!renderer)
        return E_NOTIMPL;
    *duration = ToTime(renderer->Length(), renderer->Rate());
    return S_OK;
}

HRESULT FilterGraph::GetPositions(LONGLONG* current, LONGLONG* stop) {
    AudioRenderer* renderer = PlayingRenderer();
    if (!renderer)
        return E_NOTIMPL;
    const long rate = renderer->Rate();
    if (current)
        *current = ToTime(renderer->Current(), rate);
    if (stop)
        *stop = ToTime(renderer->StopFrame(), rate);
    return S_OK;
}

HRESULT FilterGraph::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                                  DWORD stopFlags) {
    AudioRenderer* renderer = PlayingRenderer();
    if (!renderer)
        return E_NOTIMPL;
    const long rate = renderer->Rate();
    const DWORD currentHow = currentFlags & AM_SEEKING_PositioningBitsMask;
    const DWORD stopHow = stopFlags & AM_SEEKING_PositioningBitsMask;
    // A pointer is needed only where its flags ask for positioning.
    if ((currentHow && !current) || (stopHow && !stop))
        return E_POINTER;
    // The stop goes first because Seek clamps to it and refills up to it. At 44100 Hz in a longer
    // track, a stop of 50000000 is frame 220500, so a current of 60000000 (264600) lands on
    // 220500.
    if (stopHow == AM_SEEKING_AbsolutePositioning)
        renderer->SetStop(ToFrame(*stop, rate));
    else if (stopHow == AM_SEEKING_RelativePositioning)
        renderer->SetStop(renderer->StopFrame() + ToFrame(*stop, rate));
    if (currentHow == AM_SEEKING_AbsolutePositioning)
        renderer->Seek(ToFrame(*current, rate));
    else if (currentHow == AM_SEEKING_RelativePositioning)
        renderer->Seek(renderer->Current() + ToFrame(*current, rate));
    return S_OK;
}

HRESULT FilterGraph::put_Volume(LONG volume) {
    if (volume < -10000 || volume > 0)
        return E_INVALIDARG;
    volume_ = volume;
    for (GraphFilter* f : filters_)
        if (auto* renderer = dynamic_cast<AudioRenderer*>(f))
            renderer->SetGain(GainOfAttenuation(volume));
    return S_OK;
}

HRESULT FilterGraph::get_Volume(LONG* volume) {
    if (!volume)
        return E_POINTER;
    *volume = volume_;
    return S_OK;
}

} // namespace plat

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    if (!plat::ComStarted())
        return CO_E_NOTINITIALIZED;
    if (!(clsid == CLSID_FilterGraph) ||
        !(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)))
        return REGDB_E_CLASSNOTREG;
    auto* graph = new plat::FilterGraph;
    const HRESULT hr = graph->QueryInterface(iid, object);
    // Drops the creation reference: on success QueryInterface's own keeps the graph, on failure
    // this frees it.
    graph->Release();
    return hr;
}
