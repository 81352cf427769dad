// QVRenderStyle::Load over arbitrary files: it ends on every input, keeps the
// name terminated and never reads past the file.
#include "engine/render/QVRenderStyle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_render_style_" + std::to_string(::getpid());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    Quorvane::QVRenderStyle style;
    (void)style.Load(path);
    if (std::memchr(style.name, 0, sizeof(style.name)) == nullptr) {
        std::abort();
    }
    std::remove(path.c_str());
    return 0;
}
