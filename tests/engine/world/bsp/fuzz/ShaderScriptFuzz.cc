// The shader script reader over arbitrary files: every entry it registers
// parses, and the loaded ones write to SHADERS.DAT bytes that read back.
#include "engine/core/QVEngine.h"
#include "engine/world/bsp/QVBspEngine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

// Writes the input to a temporary file, because AddShaders reads from a path, then registers and
// parses each entry. It aborts if a definition exceeds the pass limit, if its first pass exceeds
// the map limit, or if the written shader data cannot be read back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Quorvane;
    // Set up once per process; the process id keeps parallel runs from sharing a file.
    static const std::string path = [] {
        QV.RegisterErrorHandler([](const char*, const char*) {});
        return "/tmp/fuzz_shader_script_" + std::to_string(::getpid()) + ".shader";
    }();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        // Without the file there is nothing to test, which is not a failure.
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    auto engine = std::make_unique<QVBspEngine>();
    engine->AddShaders(path.c_str());
    for (long i = 0; i < engine->shaderCount; ++i) {
        engine->ParseShader(i);
        const QVBSP_SHADERDEF* def = engine->shaders[i].def;
        if (def && (def->numPasses > kShaderPasses || def->passes[0].numMaps > kShaderMaps)) {
            std::abort();
        }
    }
    const std::string bytes = engine->ShaderDataBytes();
    auto again = std::make_unique<QVBspEngine>();
    if (!again->ReadShaderData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        std::abort();
    }
    std::remove(path.c_str());
    return 0;
}
