// Feeds arbitrary bytes to the package reader as a stored image: it must
// refuse or read them without touching memory outside the image.
#include "game/foundation/files/DataPackage.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20)
        return 0;
    DataPackage package;
    package.OpenImage("fuzz.vux", data, static_cast<uint32_t>(size));
    for (int i = 0; i < package.EntryCount(); ++i)
        std::free(package.ReadEntry(*package.EntryByIndex(i), true));
    std::vector<std::string> names;
    package.MatchEntries("maps\\*.", names);
    package.MatchEntries("*.csv", names);
    package.VerifySum(package.StoredSum());
    return 0;
}
