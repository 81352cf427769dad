// Taking the fields of a comma-separated line off its front, one call per
// column. Every operation consumes what it read together with the separator
// after it. A field that opens with a double quote runs to its closing quote
// (separators between belong to it); text results lose every double quote.
#pragma once
#include "game/foundation/files/Rect.h"
#include "game/foundation/fixed/FixedVec.h"

#include <cstdint>
#include <string>

struct IntPair {
    int32_t first = 0;
    int32_t second = 0;
};

// Position of the separator that ends the field starting at `start`, or -1. A
// quoted field without its closing quote runs to the end of the line.
int CsvFindSeparator(const std::string& line, int start, char separator);
void CsvSkipField(std::string& line, char separator);
// Removes everything through `position`; -1 or the last position empties it.
void CsvDropThrough(std::string& line, int position);
// Field n (from 1), quotes removed, into `out`; fields 1..n and the separator
// after field n leave the line. n <= 0 takes the whole line.
const char* CsvGetField(std::string& line, char separator, std::string& out, int n);
// Field n with ',' into a 256-character buffer, cut to 255 characters.
const char* CsvGetFieldText(std::string& line, char (&buffer)[256], int n);
// Field n converted as an integer, quotes kept (a quoted number reads 0).
int32_t CsvGetFieldInt(std::string& line, char separator, int32_t& out, int n);
float CsvReadFloat(std::string& line, float& out);
// A decimal number with at most four fraction digits as a FixedPos.
FixedPos CsvReadFixed(std::string& line, FixedPos& out, char separator);
// Two CsvReadFixed with ',': x, then y.
void CsvReadFixedVec2(std::string& line, FixedVec2& out);
// n fields, each appended to `out` followed by ','.
void CsvCopyFields(std::string& out, std::string& line, int n);

// Front-number readers: the number at the very front of the line, then the
// first field is dropped.
void CsvReadRect(std::string& line, RECT& out);
void CsvReadIntPair(std::string& line, IntPair& out);
int32_t CsvReadInt(std::string& line, int32_t& out, char separator);
int16_t CsvReadShort(std::string& line, int16_t& out);
uint8_t CsvReadByte(std::string& line, uint8_t& out, char separator);
bool CsvReadBool(std::string& line, bool& out);
char CsvReadChar(std::string& line, char& out, char separator);
uint32_t CsvReadUInt(std::string& line, uint32_t& out, char separator = ',');
int64_t CsvReadInt64(std::string& line, int64_t& out);
double CsvReadDouble(std::string& line, double& out, char separator);
