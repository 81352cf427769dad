/*
 * Reads text scripts line by line and splits a line into typed arguments. ReadScriptLines passes
 * the raw line and its keyword to a callback, which can build a QVScriptArgs from that line and
 * take the fields from left to right. The reader keeps a cursor that moves on after a successful
 * read and stays put on a field it cannot parse, so a caller may try another type on the same
 * field.
 */
#include "engine/scene/QVScriptReader.h"

#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"
#include "platform/win32/Path.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace Quorvane {
namespace {

constexpr int32_t kLineBuffer = 80;

// A blank line yields an empty keyword and is still handed to the callback.
std::string Keyword(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    for (char& c : word) {
        // toupper is undefined for negative values other than EOF, so the character goes through
        // unsigned char first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return word;
}

} // namespace

bool ReadScriptLines(
    const std::string& fileName,
    const std::function<void(const std::string& line, const std::string& keyword)>& handle) {
    // The name is checked before the file is opened, so a refused name is logged and never reaches
    // fopen.
    if (!plat::IsSafeRelativePath(fileName)) {
        QV.LogMessage(QV_LOG_ERROR, "Script name refused: %s", fileName.c_str());
        return false;
    }
    QVFile file;
    if (!file.fopen(fileName)) {
        return false;
    }
    // An empty file counts as a failure, like one that cannot be opened.
    if (file.GetSize() == 0) {
        file.fclose();
        return false;
    }
    const int32_t size = file.GetSize();
    char buffer[kLineBuffer];
    file.fgets(buffer, kLineBuffer);
    // The position is tested after a read and before its text is used, so a file holding a single
    // line calls the callback zero times and still returns true.
    while (file.ftell() < size) {
        const std::string line(buffer);
        handle(line, Keyword(line));
        file.fgets(buffer, kLineBuffer);
    }
    file.fclose();
    return true;
}

QVScriptArgs::QVScriptArgs(const std::string& line) {
    std::istringstream in(line);
    std::string field;
    in >> field; // the keyword
    while (in >> field) {
        fields_.push_back(field);
    }
}

// Parses the leading digits of the field, so "12abc" gives 12. Values outside int32_t are clamped:
// 99999999999 gives 2147483647.
bool QVScriptArgs::Int(int32_t* out) {
    if (next_ >= fields_.size()) {
        return false;
    }
    const char* text = fields_[next_].c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    // No digits were found; the cursor stays on this field.
    if (end == text) {
        return false;
    }
    ++next_;
    constexpr long long low = std::numeric_limits<int32_t>::min();
    constexpr long long high = std::numeric_limits<int32_t>::max();
    *out = static_cast<int32_t>(value < low ? low : value > high ? high : value);
    return true;
}

bool QVScriptArgs::Float(float* out) {
    if (next_ >= fields_.size()) {
        return false;
    }
    const char* text = fields_[next_].c_str();
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    // Infinity, NaN and numbers too large for a float are refused as well as text without a
    // number.
    if (end == text || !std::isfinite(value)) {
        return false;
    }
    ++next_;
    *out = value;
    return true;
}

bool QVScriptArgs::Word(std::string* out) {
    if (next_ >= fields_.size()) {
        return false;
    }
    *out = fields_[next_++];
    return true;
}

// Values are collected aside and copied once all n have parsed. After a failure the output is
// untouched, but the cursor has already passed the fields that did parse.
bool QVScriptArgs::Ints(int32_t* out, int32_t n) {
    std::vector<int32_t> values(static_cast<size_t>(n));
    for (int32_t& v : values) {
        if (!Int(&v)) {
            return false;
        }
    }
    std::copy(values.begin(), values.end(), out);
    return true;
}

bool QVScriptArgs::Floats(float* out, int32_t n) {
    std::vector<float> values(static_cast<size_t>(n));
    for (float& v : values) {
        if (!Float(&v)) {
            return false;
        }
    }
    std::copy(values.begin(), values.end(), out);
    return true;
}

std::string RestOfLine(const std::string& line, size_t skip) {
    return line.size() > skip ? line.substr(skip) : std::string();
}

} // namespace Quorvane
