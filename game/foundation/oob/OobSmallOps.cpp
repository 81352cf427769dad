/*
 * Wraps the C clock and an empty-text test; text must not be null.
 */
#include "game/foundation/oob/OobSmallOps.h"

#include <ctime>

int64_t CurrentTime64() {
    return static_cast<int64_t>(std::time(nullptr));
}

bool TextIsEmpty(const char* text) {
    return text[0] == '\0';
}
