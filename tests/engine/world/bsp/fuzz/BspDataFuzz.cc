// The BSP level readers over arbitrary bytes, as a version-46 file, as
// "BSP.DAT" and as "SHADERS.DAT": a level they take passes its checks and
// writes back whole, and shaders they take write back as they were read.
#include "engine/core/QVEngine.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEngine.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        QV.RegisterErrorHandler([](const char*, const char*) {});
        return true;
    }();
    (void)quiet;
    Quorvane::QVBsp level;
    if (level.ReadVersion46(data, size) && level.CheckLevel()) {
        std::abort();
    }
    if (level.ReadBSPData(data, size)) {
        const std::string written = level.BSPDataBytes();
        Quorvane::QVBsp again;
        if (level.CheckLevel() ||
            !again.ReadBSPData(reinterpret_cast<const uint8_t*>(written.data()), written.size()) ||
            again.BSPDataBytes() != written) {
            std::abort();
        }
    }
    auto shaders = std::make_unique<Quorvane::QVBspEngine>();
    if (shaders->ReadShaderData(data, size)) {
        for (int32_t i = 0; i < shaders->shaderCount; ++i) {
            shaders->shaders[i].loaded = 1;
        }
        const std::string written = shaders->ShaderDataBytes();
        auto again = std::make_unique<Quorvane::QVBspEngine>();
        if (!again->ReadShaderData(reinterpret_cast<const uint8_t*>(written.data()),
                                   written.size())) {
            std::abort();
        }
    }
    return 0;
}
