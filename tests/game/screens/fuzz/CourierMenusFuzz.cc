// Reads arbitrary bytes as a courier.csv and walks the lists it made.
#include "game/app/shared/VariableStore.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/screens/CourierMenus.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CWMemFile file;
    // The fuzzer's input must not be changed, so the reader gets a heap copy of exactly that size.
    // An empty input still allocates one byte, because malloc(0) may return null.
    auto* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(copy, data, size);
    file.Attach(copy, static_cast<uint32_t>(size), true);
    VariableStore store;
    ReadCourierRows(file, store);
    file.Close();
    for (int i = 0; i < 4; ++i)
        store.GetListItem("&orders", i);
    return 0;
}
