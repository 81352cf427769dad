// Feeds arbitrary text to the LightWave scene reader, run in a folder that
// serves the objects the seeds name ("cube.lwo", the IFF writer's cube).
#include "tests/engine/scene/fuzz/ForeignFuzz.h"
#include "tests/support/ForeignModelFiles.h"

#include <filesystem>

namespace {

bool ServeObjects() {
    const auto folder =
        std::filesystem::temp_directory_path() / ("vuxfuzz-scene-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    const foreignfiles::Bytes cube = foreignfiles::CubeLWO();
    return foreignfuzz::WriteFile("cube.lwo", cube.data(), cube.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool served = ServeObjects();
    if (!served) {
        return 0;
    }
    return foreignfuzz::Run(data, size, ".lws", [](const std::string& path) {
        QV.LoadLWS(path, 2.0f, 0);
        // The scene never leaves the software pipeline switched on.
        if (QV.settings.pipelineMode != 0) {
            __builtin_trap();
        }
    });
}
