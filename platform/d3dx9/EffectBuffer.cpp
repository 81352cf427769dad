/*
 * Keeps a reference-counted copy of text or bytes, and reports errors by logging them and handing
 * them back in such a buffer.
 */
#include "platform/d3dx9/EffectBuffer.h"

#include "platform/win32/Log.h"

namespace plat::d3dx9 {

EffectBuffer::EffectBuffer(std::string_view text) : bytes_(text.begin(), text.end()) {
    // The zero counts towards GetBufferSize: five characters make six bytes.
    bytes_.push_back('\0');
}

EffectBuffer::EffectBuffer(const void* data, size_t size)
    : bytes_(static_cast<const char*>(data), static_cast<const char*>(data) + size) {}

ULONG EffectBuffer::Release() {
    ULONG left = 0;
    if (refs_.Decrement(&left)) {
        delete this;
    }
    return left;
}

HRESULT ReturnErrorText(HRESULT result, const std::string& message, ID3DXBuffer** errors) {
    plat::Log("D3DX: " + message);
    if (errors) {
        *errors = new EffectBuffer(message);
    }
    return result;
}

} // namespace plat::d3dx9
