/*
 * Keeps a queue of short messages and draws it with the caller's lines and the typed input in one
 * box at the top left. Each draw measures everything first to size the box, prints in the same
 * order, and then lets at most one message expire. The queue and its age live in TheMessagePanel,
 * which adding, drawing and clearing share.
 */
#include "game/screens/fonts/MessagePanel.h"

#include "game/app/shared/GameApp.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/BattleMap.h"
#include "game/screens/fonts/TextDrawing.h"

MessagePanel TheMessagePanel;

namespace {

constexpr size_t kShown = 5;
constexpr int32_t kExpiryTicks = 7200;

// The line being typed, or empty when neither chat nor command entry is on.
std::string InputLine() {
    // Chat wins when both modes are on. A typed "hi" shows as ">hi" in chat and "-hi" as a
    // command.
    if (App.chatMode != 0)
        return ">" + App.chatText;
    return App.commandInput ? "-" + App.consoleText : std::string();
}

// The box's right and bottom edges for the lines, the shown messages and the
// input line measured from y 15.
RECT PanelExtent(const std::vector<std::string>& lines, const std::string& input) {
    // A copy, so that moving the position leaves the shared plain style as it is.
    TextStyle style = CurrentGameFonts->plainStyle;
    style.x = 1;
    style.y = 15;
    RECT extent{0, 0, 0, 0};
    const auto measure = [&](const std::string& text, int32_t gap) {
        // Taken before the step down: PrintTextAbove puts a text above the y it is given, so the y
        // of the last line is the box's bottom.
        extent.bottom = style.y;
        const RECT rect = MeasureTextRect(style, text, true);
        extent.right = std::max(extent.right, rect.right);
        style.y = rect.bottom + gap;
    };
    for (const std::string& line : lines)
        measure(line, 1);
    for (size_t i = 0; i < std::min(kShown, TheMessagePanel.messages.size()); ++i) {
        if (!TheMessagePanel.messages[i].empty())
            measure(TheMessagePanel.messages[i], 2);
    }
    if (!input.empty())
        measure(input, 0);
    return extent;
}

void Expire(bool printedAny) {
    MessagePanel& panel = TheMessagePanel;
    // One message goes per draw: with 8 waiting, three draws bring the queue down to 5. Each
    // removal restarts the age, so the next message gets its full time.
    if (panel.messages.size() > kShown || (panel.age > kExpiryTicks && !panel.messages.empty())) {
        panel.messages.pop_front();
        panel.age = 0;
    } else if (!printedAny) {
        // At most five messages are left here and none had text, so only blank entries are lost.
        panel.messages.clear();
        panel.age = 0;
    }
}

} // namespace

std::string CutAtCharBoundary(const std::string& text, size_t bytes) {
    if (text.size() <= bytes)
        return text;
    size_t end = bytes;
    // Bytes of the form 10xxxxxx continue a character. If a two-byte character fills bytes 510 and
    // 511 and the limit is 511, the cut moves back to 510.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

void AddMessage(const std::string& prefix, const std::string& text) {
    const std::string line = prefix.empty() ? text : prefix + ": " + text;
    TheMessagePanel.messages.push_back(line);
    // The panel keeps the whole line; only the debug copy is cut. Passing it through "%s" keeps
    // percent signs in a message from being read as formats.
    App.AddDebugLine("%s", CutAtCharBoundary(line, kMessageLineBytes).c_str());
}

void AddDebugMessage(const std::string& prefix, const std::string& text) {
    if (DebugLevel >= 2)
        AddMessage(prefix, text);
}

void DrawMessagePanel(const std::vector<std::string>& lines, float& depth, int32_t ticks) {
    if (!CurrentGameFonts || !CurrentGameFonts->plainStyle.font)
        return;
    const std::string input = InputLine();
    RECT box = PanelExtent(lines, input);
    TheMessagePanel.age += ticks;
    box.right += 5;
    // A bottom of 0 means nothing was measured, so no empty box is drawn.
    if (box.bottom > 0)
        DrawBevelBox(MessageColours.normal, box, depth, MessageColours.dark, MessageColours.lite);
    // Puts the text in front of the box. The depth is a reference, so the caller goes on with the
    // smaller value.
    depth -= 0.01f;
    int32_t y = 15;
    int32_t width = 0;
    int32_t height = 0;
    const auto print = [&](const std::string& text) {
        PrintTextAbove(width, height, depth, y, text);
        y += height + 1;
    };
    for (const std::string& line : lines)
        print(line);
    bool printedAny = false;
    for (size_t i = 0; i < std::min(kShown, TheMessagePanel.messages.size()); ++i) {
        if (!TheMessagePanel.messages[i].empty()) {
            print(TheMessagePanel.messages[i]);
            printedAny = true;
        }
    }
    // Runs after printing, so a message removed now has still been drawn this time.
    Expire(printedAny);
    if (!input.empty())
        PrintTextAbove(width, height, depth, y, input);
}

void ClearMessagePanel() {
    // Resets the age together with the messages.
    TheMessagePanel = MessagePanel{};
}
