// Whatever the text, the reader either refuses it with a message or gives a
// structure whose values fit their declared sizes.
#include "platform/d3dx9/EffectParser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string errors;
    const auto effect = plat::d3dx9::ParseEffect(
        std::string_view(reinterpret_cast<const char*>(data), size), errors);
    if (!effect) {
        if (errors.empty())
            __builtin_trap();
        return 0;
    }
    for (const auto& parameter : effect->parameters) {
        if (parameter.data.size() != parameter.Words())
            __builtin_trap();
    }
    return 0;
}
