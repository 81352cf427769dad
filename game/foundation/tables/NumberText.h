// The decimal conversions that every table and settings reader uses: leading
// blanks are skipped, an optional sign is taken, and the number ends at the
// first character that does not fit; no digit gives 0. Values beyond the range
// of the result are clamped to it.
#pragma once
#include <cstdint>

int32_t DecimalToInt(const char* text);
int64_t DecimalToInt64(const char* text);
// Base-10 digits into an unsigned 32-bit value; a minus sign negates it
// modulo 2^32.
uint32_t DecimalToUInt(const char* text);
double DecimalToDouble(const char* text);
// The double as a float; beyond the float range it becomes an infinity.
float DecimalToFloat(const char* text);
