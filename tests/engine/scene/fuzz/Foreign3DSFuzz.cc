// Feeds arbitrary bytes to the 3D Studio reader: it must refuse or read them
// without touching memory outside the file.
#include "tests/engine/scene/fuzz/ForeignFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return foreignfuzz::Run(data, size, ".3ds",
                            [](const std::string& path) { QV.Load3DS(path, 2.0f, 0); });
}
