// The common part of our filters: reference count, the name the graph knows
// them by, and no pins unless a filter offers one.
#pragma once

#include "platform/dshow/DShow.h"

#include <string>

namespace plat {

class GraphFilter : public IBaseFilter {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT FindPin(const wchar_t* id, IPin** pin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;

    const std::wstring& Name() const { return name_; }
    void SetName(std::wstring name) { name_ = std::move(name); }

protected:
    GraphFilter() = default;
    virtual ~GraphFilter() = default;

private:
    ComRefCount refs_;
    std::wstring name_;
};

} // namespace plat
