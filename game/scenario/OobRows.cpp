/*
 * Reads fields out of comma-separated rows and cuts rows apart. The functions keep no state and
 * return new strings, so a caller changes a row by joining the fields before a spot, the new text
 * and the text after it. FieldStart holds the rule for where a field begins, and RowField and
 * RowTextAfter build on it.
 */
#include "game/scenario/OobRows.h"

#include "game/foundation/tables/NumberText.h"

namespace {

// Where field n (from 1) starts, or npos when the row has fewer fields.
size_t FieldStart(const std::string& row, int n) {
    size_t at = 0;
    for (int i = 1; i < n; ++i) {
        // In "a,b," the second comma is the last byte, so there is no field 3 and the result is
        // npos.
        const size_t comma = row.find(',', at);
        if (comma == std::string::npos || comma + 1 >= row.size())
            return std::string::npos;
        at = comma + 1;
    }
    // With n at 1 the loop is not entered, so an empty row has to be caught here.
    return row.empty() ? std::string::npos : at;
}

} // namespace

std::vector<std::string> SplitRowFields(const std::string& row) {
    std::vector<std::string> fields;
    size_t at = 0;
    while (at < row.size()) {
        const size_t comma = row.find(',', at);
        if (comma == std::string::npos) {
            fields.push_back(row.substr(at));
            break;
        }
        fields.push_back(row.substr(at, comma - at));
        at = comma + 1;
    }
    return fields;
}

std::string RowField(const std::string& row, int n) {
    const size_t start = n >= 1 ? FieldStart(row, n) : std::string::npos;
    if (start == std::string::npos)
        return {};
    const size_t comma = row.find(',', start);
    return row.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
}

std::string RowFieldsBefore(const std::string& row, int n) {
    std::string out;
    size_t at = 0;
    for (int i = 0; i < n; ++i) {
        // Once at reaches the row's end, the remaining passes add bare commas: "a,b" with n = 4
        // gives "a,b,,,".
        const size_t comma = at < row.size() ? row.find(',', at) : std::string::npos;
        if (at < row.size())
            out.append(row, at, comma == std::string::npos ? std::string::npos : comma - at);
        out += ',';
        at = comma == std::string::npos ? row.size() : comma + 1;
    }
    return out;
}

std::string RowTextAfter(const std::string& row, int n) {
    const size_t start = FieldStart(row, n + 1);
    return start == std::string::npos ? std::string() : row.substr(start);
}

OobKey RowKey(const std::string& row) {
    // Parse works on a copy, so the caller's row stays whole.
    std::string line = row;
    OobKey key;
    OobKey::Parse(line, key);
    return key;
}

int32_t RowFieldInt(const std::string& row, int n) {
    return DecimalToInt(RowField(row, n).c_str());
}

std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}
