// The memory block behind ID3DXBuffer, and the way D3DX calls hand back an
// error text.
#pragma once

#include "platform/d3dx9/EffectTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace plat::d3dx9 {

class EffectBuffer : public ID3DXBuffer {
public:
    // The text and a terminating zero.
    explicit EffectBuffer(std::string_view text);
    // The bytes as they are.
    EffectBuffer(const void* data, size_t size);
    HRESULT QueryInterface(REFIID riid, void** object) override {
        return QueryUnknownOnly(this, riid, object);
    }
    ULONG AddRef() override { return refs_.Increment(); }
    ULONG Release() override;
    void* GetBufferPointer() override { return bytes_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

private:
    std::vector<char> bytes_;
    plat::ComRefCount refs_;
};

// Logs the message and, when `errors` is given, hands it back there; returns
// `result`.
HRESULT ReturnErrorText(HRESULT result, const std::string& message, ID3DXBuffer** errors);

} // namespace plat::d3dx9
