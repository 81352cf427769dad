// One custom screen: its widgets in row order (the background first), its
// text styles, default and cancel buttons, and the walk that tells every
// widget of a changed variable.
#pragma once

#include "game/screens/fonts/GameFonts.h"
#include "game/screens/widgets/CScrObj.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CScrButt;

// How many names one propagation may visit before it gives up.
inline constexpr size_t kPropagateLimit = 64;

class ScrScreen {
public:
    explicit ScrScreen(std::string screenName);

    void SyncAll(bool write);
    void NotifyVariable(const std::string& name);
    CScrObj* FindWidget(const std::string& name);
    CScrObj* FindScrollButton(const std::string& name, int32_t n);
    void MoveWidgetItem(const std::string& name, bool up, const std::string& key);
    void SaveWidgetModList(const std::string& name);
    void MouseDown(int32_t x, int32_t y);
    // Asks every widget what else changed with the variable, and those names
    // in turn; each name is handled once.
    void Propagate(const std::string& name);
    // Writes edits back, clears hot flags and drops the pictures.
    void Close();

    int32_t subjectUnit = 0;
    int32_t type = 0;
    bool pressed = false;
    bool closing = false;
    bool fullScreen = false;
    int16_t fadeLevel = 255;
    std::string name;
    CScrObj* currentList = nullptr;
    CScrObj* focus = nullptr;
    CScrButt* cancelButton = nullptr;
    CScrButt* defaultButton = nullptr;
    TextStyle highStyle;
    TextStyle baseStyle;
    TextStyle variableStyle;
    std::vector<std::unique_ptr<CScrObj>> widgets;
    GfxSprite* mapIcons = nullptr;
    int32_t fadeTimer = 0;
};

// The text up to the first colon; `text` keeps what follows it (nothing
// when there is no colon).
std::string PopPart(std::string& text);
