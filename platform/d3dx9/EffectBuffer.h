// The memory block behind ID3DXBuffer.
#pragma once

#include "platform/d3dx9/EffectTypes.h"

#include <string_view>
#include <vector>

namespace plat::d3dx9 {

class EffectBuffer : public ID3DXBuffer {
public:
    // The text and a terminating zero.
    explicit EffectBuffer(std::string_view text);
    HRESULT QueryInterface(REFIID riid, void** object) override {
        return QueryUnknownOnly(this, riid, object);
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    void* GetBufferPointer() override { return bytes_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

private:
    std::vector<char> bytes_;
    ULONG refs_ = 1;
};

} // namespace plat::d3dx9
