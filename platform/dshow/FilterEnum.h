// A snapshot of a graph's filters, walked by Next, Skip and Reset.
#pragma once

#include "platform/dshow/GraphFilter.h"

#include <vector>

namespace plat {

class FilterEnum : public IEnumFilters {
public:
    explicit FilterEnum(std::vector<GraphFilter*> filters);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Next(ULONG count, IBaseFilter** out, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;

private:
    ~FilterEnum();
    ComRefCount refs_;
    std::vector<GraphFilter*> filters_; // each held once
    size_t next_ = 0;
};

} // namespace plat
