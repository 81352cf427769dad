// Field access on the comma-separated row texts of orders of battle. A field
// past the end of a row reads as empty, and a trailing comma ends the last
// field rather than opening another.
#pragma once
#include "game/foundation/oob/OobKey.h"

#include <string>
#include <vector>

// Every field of the row in order.
std::vector<std::string> SplitRowFields(const std::string& row);
// Field n (from 1); empty when the row is shorter.
std::string RowField(const std::string& row, int n);
// The first n fields, each followed by a comma; missing fields are empty.
std::string RowFieldsBefore(const std::string& row, int n);
// The text after field n and its comma; empty when the row is shorter.
std::string RowTextAfter(const std::string& row, int n);
// The key of the row's first six fields.
OobKey RowKey(const std::string& row);
// Field n as a decimal number (0 when it starts with none).
int32_t RowFieldInt(const std::string& row, int n);
// ASCII letters raised; other bytes as they are.
std::string UpperAscii(std::string text);
