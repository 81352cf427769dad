// The engine's text scripts (character scripts, motion lists, particle
// types): lines of at most 79 characters whose first word, upper-cased, is the
// keyword; the line whose reading reaches the end of the file is not handled,
// so scripts end with a blank line. Arguments follow as white-space separated
// fields.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quorvane {

// Hands each handled line and its upper-cased keyword to `handle`; false when
// the file cannot be opened or its name leaves the open library's folders.
bool ReadScriptLines(
    const std::string& fileName,
    const std::function<void(const std::string& line, const std::string& keyword)>& handle);

// The fields after a line's keyword, read in turn; a field that does not
// parse as asked fails the read and leaves the output alone.
class QVScriptArgs {
public:
    explicit QVScriptArgs(const std::string& line);
    bool Int(int32_t* out);
    bool Float(float* out);
    bool Word(std::string* out);
    // n values at once: all of them or none is written.
    bool Ints(int32_t* out, int32_t n);
    bool Floats(float* out, int32_t n);

private:
    std::vector<std::string> fields_;
    size_t next_ = 0;
};

// The characters of the line after its first `skip`, empty for a shorter line.
std::string RestOfLine(const std::string& line, size_t skip);

} // namespace Quorvane
