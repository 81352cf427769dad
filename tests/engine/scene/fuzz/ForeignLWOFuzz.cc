// Feeds arbitrary bytes to the LightWave object reader: it must refuse or
// read them without touching memory outside the file.
#include "tests/engine/scene/fuzz/ForeignFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return foreignfuzz::Run(data, size, ".lwo",
                            [](const std::string& path) { QV.LoadLWO(path, 2.0f, 0); });
}
