// Parses arbitrary condition texts and evaluates them against a store that
// holds a few numbers and texts.
#include "game/app/shared/VariableStore.h"
#include "game/screens/UiCondition.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VariableStore store;
    store.SetNumberLocal("#a", 3);
    store.SetNumberLocal("#b", -7);
    store.SetLocal("$t", "yes");
    auto condition = ParseCondition(std::string(reinterpret_cast<const char*>(data), size));
    EvaluateCondition(store, condition.get());
    EvaluateCondition(store, condition.get());
    return 0;
}
