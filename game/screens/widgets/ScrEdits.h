// One-line entry boxes bound to a text variable: the plain box (cut to its
// width when drawn), the masked password box, and the box that scrolls its
// text sideways to keep the caret in view. Keys come from the main window's
// pending key list; the text is UTF-8 and the caret counts characters.
#pragma once

#include "game/screens/widgets/CScrObj.h"

// Key codes of the pending key list: characters as their Windows-1252 code,
// other keys as virtual-key code + 255.
inline constexpr int32_t kKeyBackspace = 263;
inline constexpr int32_t kKeyEnd = 290;
inline constexpr int32_t kKeyHome = 291;
inline constexpr int32_t kKeyLeft = 292;
inline constexpr int32_t kKeyRight = 294;
inline constexpr int32_t kKeyDelete = 301;
// Ticks the caret shows, then hides.
inline constexpr int32_t kCaretBlink = 180;

class CScrEdit : public CScrObj {
public:
    explicit CScrEdit(bool masked_ = false) : masked(masked_) {}

    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    void DrawContents(float depth, int32_t ticks, TextStyle* style, TextStyle* varStyle) override;
    void OnVariableChanged(const std::string& name) override;
    bool Update() override;
    void SyncVariable(bool write) override;
    void ProcessKeys() override;
    bool BeginEdit() override;
    int32_t Click(int32_t x, int32_t y, bool playSound, std::string& changed) override;
    void GetText(std::string& out) override;
    std::string TextForName(const std::string& name) override;
    void KillFocus() override { focused = false; }
    void SetFocus() override { focused = true; }

    // Applies one key code of the pending key list.
    void ApplyKey(int32_t code);
    int32_t CharacterCount() const;

    int32_t caret = 0;
    int32_t blinkTimer = kCaretBlink;
    bool masked = false;
    bool focused = false;

protected:
    // Counts the blink down; true while the caret shows.
    bool CaretShows(int32_t ticks);
    void ClampCaret();
    void Reload();
    // The text as drawn: '*' per character when masked.
    std::string Shown(const std::string& text) const;
    // Prints the caret after `before` (text already as shown).
    static void PrintCaret(TextStyle& style, const std::string& before, float depth);
};

class CScrHEdit : public CScrEdit {
public:
    void DrawContents(float depth, int32_t ticks, TextStyle* style, TextStyle* varStyle) override;
};

// Byte offset of character `index` of a UTF-8 text (its size beyond the end).
size_t Utf8Offset(const std::string& text, int32_t index);
