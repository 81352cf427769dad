// The events the lobby library reports, queued while the network is read and
// delivered afterwards, so that the game's handler may call back into the
// library. Texts from the server lose control characters and are cut to a
// bounded length on the way in.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace lobby {

struct LobbyEvent {
    int event;
    int status;
    std::string text;
};

// Without control characters (below 32 and 127) and at most `limit` bytes,
// never ending inside a UTF-8 character.
std::string CleanText(const std::string& text, size_t limit = 1024);

// Field `n` (from 1) of a ';'-separated text; empty when it has fewer fields.
std::string Field(const std::string& text, int n);

// A decimal count of at most nine digits; 0 for any other text.
int ParseCount(const std::string& text);

class EventQueue {
public:
    void Push(int event, int status, const std::string& text = "") {
        events_.push_back({event, status, CleanText(text)});
    }
    std::vector<LobbyEvent> Take() { return std::exchange(events_, {}); }
    void Clear() { events_.clear(); }

private:
    std::vector<LobbyEvent> events_;
};

} // namespace lobby
