// Reading the rule tables of "Logistics\": every copy of a table over the
// content sources in source order, and the rows of one copy.
#pragma once
#include "game/foundation/files/CWFile.h"
#include "game/foundation/fixed/FixedPos.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Hands every copy of the named Logistics file to `read`, in source order.
void ForEachRuleCopy(const char* fileName, const std::function<void(CWFile&)>& read);
// The next line that is not empty and does not begin with a comma; false at
// the end of the file.
bool ReadTableRow(CWFile& file, std::string& line);
// Field 1 of the line as text (taken off the line).
std::string TakeTextField(std::string& line);
// Field 1 of the line upper-cased (a to z).
std::string TakeKeyField(std::string& line);
// The text without the white space around it.
std::string TrimText(const std::string& text);
int32_t TakeIntField(std::string& line);
FixedPos TakeFixedField(std::string& line);

// Puts the record in place of the one with the same `name`, else appends it;
// returns its position.
template <class Record>
size_t ReplaceOrAppendByName(std::vector<Record>& records, Record&& record) {
    const auto same = std::find_if(records.begin(), records.end(),
                                   [&](const Record& old) { return old.name == record.name; });
    const size_t position = static_cast<size_t>(same - records.begin());
    if (same == records.end())
        records.push_back(std::move(record));
    else
        *same = std::move(record);
    return position;
}
