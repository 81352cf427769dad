// Feeds arbitrary bytes to the cursor-file decoder: it must refuse them or
// decode a picture of the size it reports, reading nothing outside them.
#include "platform/win32/Cursor.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto image = plat::DecodeCursorFile(data, size);
    if (image && image->pixels.size() != static_cast<size_t>(image->width) * image->height * 4) {
        std::abort();
    }
    return 0;
}
