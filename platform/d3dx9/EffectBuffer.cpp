#include "platform/d3dx9/EffectBuffer.h"

namespace plat::d3dx9 {

EffectBuffer::EffectBuffer(std::string_view text) : bytes_(text.begin(), text.end()) {
    bytes_.push_back('\0');
}

ULONG EffectBuffer::Release() {
    if (refs_ == 0) {
        return 0;
    }
    const ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

} // namespace plat::d3dx9
