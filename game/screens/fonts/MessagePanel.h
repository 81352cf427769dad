// The short messages shown in the top-left corner of the battle view above
// the debug overlay's lines, followed by the chat or command line being
// typed. At most five show at a time; the oldest goes when more wait, or
// after 20 seconds of game time.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// The longest line handed to the debug list, in bytes.
inline constexpr size_t kMessageLineBytes = 511;

struct MessagePanel {
    std::deque<std::string> messages;
    // Game ticks since the last removal.
    int32_t age = 0;
};

extern MessagePanel TheMessagePanel;

// Appends "prefix: text" (or the text alone) to the panel and the debug list.
void AddMessage(const std::string& prefix, const std::string& text);
// The same, only at a debug level of 2 or more.
void AddDebugMessage(const std::string& prefix, const std::string& text);
void DrawMessagePanel(const std::vector<std::string>& lines, float& depth, int32_t ticks);
// Empties the message list (a battle map freed or loaded).
void ClearMessagePanel();
// The text cut to at most `bytes` bytes without splitting a UTF-8 character.
std::string CutAtCharBoundary(const std::string& text, size_t bytes);
