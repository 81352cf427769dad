// Whatever the text, the preprocessor and then the reader either refuse it
// with a message or give a structure whose values fit their declared sizes.
// Every include is served the same short text.
#include "platform/d3dx9/EffectParser.h"
#include "platform/d3dx9/Preprocessor.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

class FixedInclude : public ID3DXInclude {
public:
    HRESULT Open(D3DXINCLUDE_TYPE, const char*, const void*, const void** data,
                 UINT* bytes) override {
        static const char kText[] = "#ifndef ONCE\n#define ONCE(a) a##1\n#endif\nfloat ONCE(v);\n";
        *data = kText;
        *bytes = sizeof kText - 1;
        return S_OK;
    }
    HRESULT Close(const void*) override { return S_OK; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string errors;
    FixedInclude include;
    plat::d3dx9::PreprocessOptions options;
    options.include = &include;
    const auto text = plat::d3dx9::Preprocess(
        std::string_view(reinterpret_cast<const char*>(data), size), options, errors);
    if (!text) {
        if (errors.empty())
            __builtin_trap();
        return 0;
    }
    const auto effect = plat::d3dx9::ParseEffect(text->text, errors);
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
