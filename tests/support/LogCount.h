// Reading back a log file that a test opened: its whole text and how often
// a piece of text occurs in it.
#pragma once
#include <fstream>
#include <iterator>
#include <string>

namespace logcount {

inline std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline int CountIn(const std::string& log, const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        ++n;
    }
    return n;
}

} // namespace logcount
