// The BSP level readers over arbitrary bytes, as a version-46 file and as
// "BSP.DAT": a level they take passes its checks and writes back whole.
#include "engine/core/QVEngine.h"
#include "engine/world/bsp/QVBsp.h"

#include <cstdint>
#include <cstdlib>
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
    return 0;
}
