/*
 * Cleans and takes apart the short texts that pass between server, rooms and game, answering
 * unusable input with an empty text or 0.
 */
#include "LobbyEvents.h"

namespace lobby {

std::string CleanText(const std::string& text, size_t limit) {
    std::string clean;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte != 127)
            clean.push_back(c);
    }
    if (clean.size() <= limit)
        return clean;
    // clean[end] is the first byte cut off. With a limit of 4, "abcé" has a continuation byte
    // there, so the cut moves back to 3.
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(clean[end]) & 0xC0) == 0x80)
        --end;
    return clean.substr(0, end);
}

std::string Field(const std::string& text, int n) {
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        start = text.find(';', start);
        if (start == std::string::npos)
            return "";
        ++start;
    }
    const size_t end = text.find(';', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int ParseCount(const std::string& text) {
    // Nine digits fit into an int, so stoi cannot throw.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(text);
}

} // namespace lobby
