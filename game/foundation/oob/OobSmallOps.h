// One-line helpers that live beside the order-of-battle keys.
#pragma once

#include <cstdint>

// Calendar time in seconds since 1 January 1970.
int64_t CurrentTime64();
// True when the first character is the terminating zero.
bool TextIsEmpty(const char* text);
