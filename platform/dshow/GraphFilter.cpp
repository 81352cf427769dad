/*
 * Gives the graph's filters their shared COM identity, lifetime and name; it offers no pin, so a
 * filter that has one overrides FindPin.
 */
#include "platform/dshow/GraphFilter.h"

#include <algorithm>

namespace plat {

HRESULT GraphFilter::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!(riid == IID_IUnknown) && !(riid == IID_IBaseFilter))
        return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IBaseFilter*>(this);
    return S_OK;
}

ULONG GraphFilter::AddRef() {
    return refs_.Increment();
}

ULONG GraphFilter::Release() {
    ULONG left = 0;
    if (refs_.Decrement(&left))
        delete this;
    return left;
}

HRESULT GraphFilter::FindPin(const wchar_t*, IPin** pin) {
    if (pin)
        *pin = nullptr;
    return VFW_E_NOT_FOUND;
}

HRESULT GraphFilter::QueryFilterInfo(FILTER_INFO* info) {
    if (!info)
        return E_POINTER;
    // A longer name is cut to MAX_FILTER_NAME - 1 characters, which leaves room for the terminator
    // written after the copy.
    const size_t n = std::min(name_.size(), static_cast<size_t>(MAX_FILTER_NAME - 1));
    std::copy_n(name_.begin(), n, info->achName);
    info->achName[n] = L'\0';
    info->pGraph = nullptr;
    return S_OK;
}

} // namespace plat
