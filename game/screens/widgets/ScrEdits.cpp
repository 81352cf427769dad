/*
 * Edits a line of UTF-8 text in displayText, a working copy of the bound variable. Pending key
 * codes change the copy and the caret, and SyncVariable(true) stores it; a reload before that
 * replaces what was typed. The caret is a character index, converted to a byte offset wherever the
 * string is cut. Drawing also advances the blink timer, and the two box types differ in how they
 * fit a long text to their width.
 */
#include "game/screens/widgets/ScrEdits.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/screens/fonts/TextDrawing.h"
#include "game/screens/widgets/ScrScreen.h"
#include "platform/win32/CodePage.h"

#include <algorithm>

namespace {

// UTF-8 bytes after a character's first have the form 10xxxxxx, so skipping them counts
// characters.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// ApplyKey ignores these codes without moving the caret or restarting the blink.
bool Dropped(int32_t code) {
    return code < 32 || code == 127 || code == '%' || code == '^' || code == '\\';
}

void Print(TextStyle& style, const std::string& text, float depth) {
    POINT position{};
    PrintText(style, text, position, depth, nullptr, nullptr, false);
}

} // namespace

size_t Utf8Offset(const std::string& text, int32_t index) {
    // In "aéb", index 2 gives byte 3, since 'é' takes two bytes. An index of 0 or below gives 0.
    size_t at = 0;
    for (int32_t i = 0; i < index && at < text.size(); ++i) {
        ++at;
        while (at < text.size() && IsContinuation(text[at]))
            ++at;
    }
    return at;
}

int32_t CScrEdit::CharacterCount() const {
    return static_cast<int32_t>(std::count_if(displayText.begin(), displayText.end(),
                                              [](char c) { return !IsContinuation(c); }));
}

void CScrEdit::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    CScrObj::ParseRow(screen, row, screenRect);
    command = KeepValidCommand(MakeWidgetCommand(PopField(row)));
    focused = false;
    blinkTimer = kCaretBlink;
    std::string text;
    text.swap(graphicName);
    if (!text.empty() && text[0] == '$') {
        boundVariable = text;
        // The name is registered as secret before its value is first read here.
        if (masked)
            VariableStore::AddSecret(boundVariable);
        ScreenVariables().GetText(boundVariable, displayText);
    } else {
        displayText = text;
    }
    caret = CharacterCount();
    // These two fields are not watched names as in other widgets: GetText hands out the first and
    // TextForName the second.
    for (std::string& linked : linkedNames)
        linked = PopField(row);
}

void CScrEdit::Reload() {
    // The caret is not adjusted to the new text, so code that cuts at it calls ClampCaret first.
    if (!boundVariable.empty())
        ScreenVariables().GetText(boundVariable, displayText);
}

bool CScrEdit::Update() {
    focused = false;
    if (!boundVariable.empty() && boundVariable[0] == '$')
        Reload();
    return CScrObj::Update();
}

void CScrEdit::ClampCaret() {
    caret = std::clamp(caret, 0, CharacterCount());
}

void CScrEdit::ApplyKey(int32_t code) {
    const int32_t length = CharacterCount();
    if (code < 256) {
        if (Dropped(code))
            return;
        ClampCaret();
        // A code is one Windows-1252 character but may become several UTF-8 bytes: 0xE9 turns into
        // two. The caret still moves by one.
        const std::string character = plat::Cp1252ToUtf8(std::string(1, static_cast<char>(code)));
        displayText.insert(Utf8Offset(displayText, caret), character);
        ++caret;
    } else if (code == kKeyBackspace) {
        if (length == 0 || caret < 1 || caret > length)
            return;
        // Removes the whole character before the caret, whatever its byte length.
        const size_t from = Utf8Offset(displayText, caret - 1);
        displayText.erase(from, Utf8Offset(displayText, caret) - from);
        --caret;
    } else if (code == kKeyDelete) {
        if (length == 0 || caret < 0 || caret >= length)
            return;
        const size_t from = Utf8Offset(displayText, caret);
        displayText.erase(from, Utf8Offset(displayText, caret + 1) - from);
    } else if (code == kKeyEnd) {
        caret = length;
    } else if (code == kKeyHome) {
        caret = 0;
    } else if (code == kKeyLeft) {
        // May leave the range by going to -1, as Right may go past the end. ClampCaret brings it
        // back before the next insertion or caret drawing.
        --caret;
    } else if (code == kKeyRight) {
        ++caret;
    } else {
        return;
    }
    // Restarts the blink so the caret is visible right after a key that took effect.
    blinkTimer = kCaretBlink;
}

void CScrEdit::ProcessKeys() {
    for (const int32_t code : App.messageInput)
        ApplyKey(code);
    // Emptied so that the same keys are not applied a second time.
    App.messageInput.clear();
}

int32_t CScrEdit::Click(int32_t x, int32_t y, bool playSound, std::string&) {
    if (!HitTest(x, y, playSound))
        return kClickNotTaken;
    caret = CharacterCount();
    focused = true;
    return kClickTakeFocus;
}

bool CScrEdit::BeginEdit() {
    focused = true;
    return true;
}

void CScrEdit::SyncVariable(bool write) {
    if (!visible)
        return;
    if (!write)
        Reload();
    else if (!boundVariable.empty())
        ScreenVariables().SetText(boundVariable, displayText);
}

void CScrEdit::OnVariableChanged(const std::string& name) {
    if (name == boundVariable)
        Reload();
}

void CScrEdit::GetText(std::string& out) {
    // Gives the first linked name, not the typed text, which is reloaded as a side effect.
    out = linkedNames[0];
    Reload();
}

std::string CScrEdit::TextForName(const std::string& name) {
    if (!showCondition || showCondition->firstOperand != name)
        return {};
    // Visibility has to be refreshed first, since the answer depends on whether the box shows
    // under the variable's new value.
    RecheckShown(name);
    return visible ? linkedNames[1] : std::string();
}

std::string CScrEdit::Shown(const std::string& text) const {
    if (!masked)
        return text;
    // Counts characters, not bytes, so 'é' gives one '*' and the caret lines up with the masked
    // text.
    const auto count =
        std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); });
    return std::string(static_cast<size_t>(count), '*');
}

bool CScrEdit::CaretShows(int32_t ticks) {
    // Runs from 180 down to -180 and restarts below that. With 60 ticks a draw, 120, 60 and 0 show
    // the caret, -60 to -180 hide it, and the next draw starts again at 180. Call it once per
    // draw, or the blink speeds up.
    blinkTimer -= ticks;
    if (blinkTimer < -kCaretBlink)
        blinkTimer = kCaretBlink;
    return focused && blinkTimer >= 0;
}

void CScrEdit::PrintCaret(TextStyle& style, const std::string& before, float depth) {
    // With nothing before the caret, style.x still holds the box's left edge set by the caller.
    if (!before.empty())
        style.x = MeasureTextRect(style, before, false).right;
    Print(style, "|", depth);
}

void CScrEdit::DrawContents(float depth, int32_t ticks, TextStyle* style, TextStyle*) {
    if (!style || !style->font)
        return;
    style->x = rect.left;
    style->y = rect.top;
    const bool showCaret = CaretShows(ticks);
    // Cuts displayText itself, so the caret may end up beyond the text and is clamped below. A
    // masked text is left alone, because its real characters differ in width from the '*' drawn.
    if (style->alignment == 'L' && Width() > 0 && !masked)
        TruncateToWidth(*style, displayText, rect.right);
    Print(*style, Shown(displayText), depth);
    if (!showCaret)
        return;
    ClampCaret();
    PrintCaret(*style, Shown(displayText.substr(0, Utf8Offset(displayText, caret))), depth);
}

void CScrHEdit::DrawContents(float depth, int32_t ticks, TextStyle* style, TextStyle*) {
    if (!style || !style->font)
        return;
    style->x = rect.left;
    style->y = rect.top;
    const bool showCaret = CaretShows(ticks);
    ClampCaret();
    std::string before;
    size_t hidden = 0;
    if (focused && caret > 0) {
        before = displayText.substr(0, Utf8Offset(displayText, caret));
        // Drops characters from the front until the text up to the caret fits. With "abcdef",
        // caret 5 and room for three letters, `before` shrinks to "cde", `hidden` becomes 2 and
        // drawing starts at 'c'. Without focus nothing is hidden.
        while (!before.empty() && MeasureTextRect(*style, before, false).right >= rect.right) {
            const size_t first = Utf8Offset(before, 1);
            before.erase(0, first);
            hidden += first;
        }
    }
    // A copy is cut here, so the part outside the box stays in displayText.
    std::string shown = displayText.substr(hidden);
    if (style->alignment == 'L' && Width() > 0)
        TruncateToWidth(*style, shown, rect.right);
    Print(*style, shown, depth);
    if (showCaret)
        PrintCaret(*style, before, depth);
}
