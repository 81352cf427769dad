/*
 * Walks a fixed copy of a graph's filters. The constructor takes a reference to each one and the
 * destructor returns them, so filters removed from the graph meanwhile stay valid; Next and Skip
 * move one shared cursor that Reset rewinds.
 */
#include "platform/dshow/FilterEnum.h"

#include <algorithm>

namespace plat {

FilterEnum::FilterEnum(std::vector<GraphFilter*> filters) : filters_(std::move(filters)) {
    for (GraphFilter* f : filters_)
        f->AddRef();
}

FilterEnum::~FilterEnum() {
    for (GraphFilter* f : filters_)
        f->Release();
}

HRESULT FilterEnum::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!(riid == IID_IUnknown))
        return E_NOINTERFACE;
    AddRef();
    *object = this;
    return S_OK;
}

ULONG FilterEnum::AddRef() {
    return refs_.Increment();
}

ULONG FilterEnum::Release() {
    ULONG left = 0;
    if (refs_.Decrement(&left))
        delete this;
    return left;
}

HRESULT FilterEnum::Next(ULONG count, IBaseFilter** out, ULONG* fetched) {
    if (!out)
        return E_POINTER;
    ULONG n = 0;
    // Each filter handed out carries a reference for the caller. With two left, Next(3) gives
    // both, sets fetched to 2 and returns S_FALSE.
    for (; n < count && next_ < filters_.size(); ++n, ++next_) {
        filters_[next_]->AddRef();
        out[n] = filters_[next_];
    }
    if (fetched)
        *fetched = n;
    return n == count ? S_OK : S_FALSE;
}

HRESULT FilterEnum::Skip(ULONG count) {
    const size_t left = filters_.size() - next_;
    next_ += std::min<size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
}

HRESULT FilterEnum::Reset() {
    next_ = 0;
    return S_OK;
}

} // namespace plat
