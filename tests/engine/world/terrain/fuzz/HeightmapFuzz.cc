// LoadHeightmap over arbitrary files: it loads them whole or leaves the
// terrain as it was, and never reads past the file.
#include "engine/core/QVEngine.h"
#include "engine/world/terrain/QVTerrain.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_heightmap_" + std::to_string(::getpid()) + ".hmp";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    Quorvane::QVTerrain terrain;
    terrain.Initialize(4, 0, 10, 256);
    if (terrain.LoadHeightmap(path)) {
        if (terrain.heights.size() != static_cast<size_t>(terrain.gridWidth) * terrain.gridHeight) {
            std::abort();
        }
        terrain.LoadTerrain("");
        (void)terrain.GetHeight(static_cast<float>(size), 3.5f);
    } else if (!terrain.heights.empty()) {
        std::abort();
    }
    std::remove(path.c_str());
    return 0;
}
