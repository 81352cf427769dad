/*
 * Reads CSV rows by consuming them: each reader takes its value from the front of the line and
 * cuts that field off, so successive calls walk along the row and must follow the column order.
 * CsvFindSeparator decides where a field ends and CsvDropThrough does the cutting. Text fields go
 * through TakeField and lose their quotes, while most number readers convert straight from the
 * front of the line through ReadFront. Once the row is used up the line stays empty, and further
 * reads work on empty text.
 */
#include "game/foundation/tables/CsvFields.h"

#include "game/foundation/tables/NumberText.h"
#include "game/foundation/text/SubString.h"

#include <cstring>

namespace {

int Find(const std::string& line, char c, size_t from) {
    const size_t at = from < line.size() ? line.find(c, from) : std::string::npos;
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

// The text of field n (quotes kept); the line loses it as described above.
std::string TakeField(std::string& line, char separator, int n) {
    // A field number of zero or less takes the whole line, separators included.
    if (n <= 0) {
        std::string field;
        field.swap(line);
        return field;
    }
    int end = -1;
    int start = 0;
    for (int i = 1; i <= n; ++i) {
        start = end + 1;
        end = CsvFindSeparator(line, start, separator);
        // The line ran out of separators. If this is field n, it is the rest of the line; if
        // fields are still missing, the result is empty. From "a,b" field 2 is b and field 3 is
        // empty, and the line is used up either way.
        if (end == -1) {
            std::string field = i == n ? SubStringFrom(line, start) : std::string();
            line.clear();
            return field;
        }
    }
    // From "a,b,c" field 2 is b, and the line keeps only c: the skipped fields are lost as well.
    std::string field = SubString(line, start, end - start);
    CsvDropThrough(line, end);
    return field;
}

template <typename Value, typename Convert>
Value ReadFront(std::string& line, Value& out, char separator, Convert convert) {
    // The converter sees the whole remaining line, not just the field, so it has to stop at the
    // separator by itself. Quotes are not removed beforehand.
    out = static_cast<Value>(convert(line.c_str()));
    CsvSkipField(line, separator);
    return out;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

int CsvFindSeparator(const std::string& line, int start, char separator) {
    if (start < 0 || static_cast<size_t>(start) >= line.size())
        return -1;
    // Only a quote at the very start of the field protects separators: in "a,b",c the result is 5,
    // the comma after the closing quote. An unclosed quote gives -1, so the field runs to the end
    // of the line.
    if (line[static_cast<size_t>(start)] == '"') {
        const int close = Find(line, '"', static_cast<size_t>(start) + 1);
        return close == -1 ? -1 : Find(line, separator, static_cast<size_t>(close) + 1);
    }
    return Find(line, separator, static_cast<size_t>(start));
}

void CsvSkipField(std::string& line, char separator) {
    CsvDropThrough(line, CsvFindSeparator(line, 0, separator));
}

void CsvDropThrough(std::string& line, int position) {
    // A negative position is CsvFindSeparator's "none left", which makes this the last field.
    if (position < 0)
        line.clear();
    else
        line = SubStringFrom(line, position + 1);
}

const char* CsvGetField(std::string& line, char separator, std::string& out, int n) {
    out = TakeField(line, separator, n);
    RemoveAllChars('"', out);
    // The pointer belongs to the caller's string and is good only until that string changes.
    return out.c_str();
}

const char* CsvGetFieldText(std::string& line, char (&buffer)[256], int n) {
    std::string field;
    // Drops the first n - 1 fields in one call, so that the next call takes field n. Any n below 2
    // gives the first field.
    if (n > 1)
        CsvGetField(line, ',', field, n - 1);
    CsvGetField(line, ',', field, 1);
    // Longer fields are cut to 255 characters to leave room for the terminator.
    const size_t kept = std::min(field.size(), sizeof buffer - 1);
    std::memcpy(buffer, field.data(), kept);
    buffer[kept] = '\0';
    return buffer;
}

int32_t CsvGetFieldInt(std::string& line, char separator, int32_t& out, int n) {
    out = DecimalToInt(TakeField(line, separator, n).c_str());
    return out;
}

float CsvReadFloat(std::string& line, float& out) {
    std::string field;
    // Going through CsvGetField strips quotes, so a quoted number reads like a plain one.
    out = DecimalToFloat(CsvGetField(line, ',', field, 1));
    return out;
}

FixedPos CsvReadFixed(std::string& line, FixedPos& out, char separator) {
    // Blanks before a minus sign are passed over, so " -1.5" reads as -1.5.
    size_t first = 0;
    while (first < line.size() && IsBlank(line[first]))
        ++first;
    // The sign is taken off and kept apart, because the whole part of -0.5 is 0 and could not
    // carry it.
    const bool negative = first < line.size() && line[first] == '-';
    if (negative)
        line.erase(0, first + 1);
    // Widened to 64 bits before the multiplication, which could overflow in 32.
    FixedPos value = FixedPos::FromRaw(int64_t{DecimalToInt(line.c_str())} * FixedPos::One);
    const int point = Find(line, '.', 0);
    const int end = Find(line, separator, 0);
    // A point after the separator belongs to a later field: in "3,4.5" the first value is plain 3.
    if (point != -1 && (end == -1 || point < end)) {
        CsvDropThrough(line, point);
        const FixedPos ten = FixedPos::FromInt(10);
        FixedPos unit = FixedPos::FromInt(1);
        // Digits are gathered as a whole number and divided once at the end: 1.25 goes 1, 12, 125
        // while unit reaches 100. Digits after the fourth are dropped without rounding.
        for (size_t k = 0; k < 4 && k < line.size() && IsDigit(line[k]); ++k) {
            value = FixedMul(value, ten) + FixedPos::FromInt(line[k] - '0');
            unit = FixedMul(unit, ten);
        }
        value = FixedDiv(value, unit);
    }
    // Removes what is left of the field, including unread digits, so the next read starts at the
    // next column.
    CsvSkipField(line, separator);
    out = negative ? FixedPos::Negate(value) : value;
    return out;
}

void CsvReadFixedVec2(std::string& line, FixedVec2& out) {
    CsvReadFixed(line, out.x, ',');
    CsvReadFixed(line, out.y, ',');
}

void CsvCopyFields(std::string& out, std::string& line, int n) {
    std::string field;
    // Each round adds a comma even when the line has run out, so the copy gains n separators
    // whatever the row holds.
    for (int i = 0; i < n; ++i) {
        out += CsvGetField(line, ',', field, 1);
        out += ',';
    }
}

void CsvReadRect(std::string& line, RECT& out) {
    CsvReadInt(line, out.left, ',');
    CsvReadInt(line, out.top, ',');
    CsvReadInt(line, out.right, ',');
    CsvReadInt(line, out.bottom, ',');
}

void CsvReadIntPair(std::string& line, IntPair& out) {
    CsvReadInt(line, out.first, ',');
    CsvReadInt(line, out.second, ',');
}

int32_t CsvReadInt(std::string& line, int32_t& out, char separator) {
    return ReadFront(line, out, separator, DecimalToInt);
}

int16_t CsvReadShort(std::string& line, int16_t& out) {
    return ReadFront(line, out, ',', [](const char* text) {
        // Keeps the low 16 bits, so 70000 reads as 4464.
        return static_cast<int16_t>(static_cast<uint16_t>(DecimalToInt(text)));
    });
}

uint8_t CsvReadByte(std::string& line, uint8_t& out, char separator) {
    return ReadFront(line, out, separator, [](const char* text) {
        // Keeps the low 8 bits: 300 reads as 44 and -1 as 255.
        return static_cast<uint8_t>(static_cast<uint32_t>(DecimalToInt(text)));
    });
}

bool CsvReadBool(std::string& line, bool& out) {
    return ReadFront(line, out, ',', [](const char* text) { return DecimalToInt(text) != 0; });
}

char CsvReadChar(std::string& line, char& out, char separator) {
    // On an empty line this is the terminating zero.
    return ReadFront(line, out, separator, [](const char* text) { return *text; });
}

uint32_t CsvReadUInt(std::string& line, uint32_t& out, char separator) {
    return ReadFront(line, out, separator, DecimalToUInt);
}

int64_t CsvReadInt64(std::string& line, int64_t& out) {
    return ReadFront(line, out, ',', DecimalToInt64);
}

double CsvReadDouble(std::string& line, double& out, char separator) {
    return ReadFront(line, out, separator, DecimalToDouble);
}
