// The one screen manager: reads the screen layout tables, keeps every screen
// by name, opens one screen at a time for a unit, routes clicks, scrolling and
// keys to it, shares the pictures of the open screen, and offers the lists by
// widget name whichever interface shows them.
#pragma once

#include "game/screens/fonts/GameFonts.h"
#include "game/screens/widgets/ScrScreen.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct GfxSprite;

// Screen types as the manager treats them.
inline constexpr int32_t kPausingScreen = 2;

class ScreenManager {
public:
    ScreenManager();
    ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Makes the font table anew and reads every "mscreens.csv" (menu) or
    // "gscreens.csv" of the content sources.
    void LoadScreens(bool menu);
    void UnloadScreens();
    // One layout table's text; `file` names it in log lines.
    void ReadScreenTable(const std::string& text, const std::string& file);
    void OpenScreen(const std::string& name, int32_t unitId);
    // False when no screen was open.
    bool PopScreen();
    void ShowSplash();
    // After a scenario started: the battle's tool bars, then the game screens
    // in place of the menu screens.
    void OpenBattleBars();
    // Hands a command that still needs a map point to every widget of the
    // command-map screen and opens that screen; false when none is loaded.
    bool OpenCommandMap(const GameCommand& command);
    void BeginFadeOut();
    // 0 to 3: who receives the mouse.
    int32_t CurrentInputMode(bool askLayouts);
    int32_t ScreenUnit();

    // Runs the record when it is an interface command; false otherwise.
    bool ExecuteCommand(const GameCommand& command);
    // Grade 0 a normal end, 1 a resignation, above 2 or below 0 points added
    // first; `text` names the grading section (none: chosen by score).
    void EndScenario(int32_t grade, const std::string* text);
    // Switches to a layout instead of a screen.
    void SwitchToLayout(const std::string& name, int32_t unitId);

    // Draws the screens; a whole frame also opens and presents the engine
    // frame. `text` replaces the splash widget's text; `depth` moves on.
    void DrawLoadingFrame(const std::string* text, float& depth, int32_t elapsed, bool wholeFrame,
                          POINT pointer);
    bool ClickAt(int32_t x, int32_t y);
    void MouseDownAt(int32_t x, int32_t y);
    // A pointer move: which widgets are hot.
    void HoverAt(int32_t x, int32_t y);
    bool ScrollAt(bool up, POINT point);
    // `keys` is indexed by virtual key (bit 0x2: pressed since the last
    // frame); `wheel` the frame's wheel notches.
    bool HandleKeys(const uint8_t* keys, float wheel, POINT pointer);

    void SetWidgetValue(const std::string& name, const std::string& key);
    void AddWidgetItem(const std::string& name, const std::string& key, const std::string& text);
    void RemoveWidgetItem(const std::string& name, const std::string& key);
    void ClearWidgetItems(const std::string& name);
    void GetOfficerName(const std::string& key, std::string& out);
    int32_t NextOfficer(int32_t index, std::string& key);

    ScrScreen* Current() const { return current_; }
    ScrScreen* Find(const std::string& name) const;
    size_t ScreenCount() const { return screens_.size(); }
    std::vector<std::string> ScreenNames() const;
    size_t PictureCount() const { return pictures_.size(); }
    GfxSprite* Picture(const std::string& name) const;

    std::unique_ptr<GameFonts> fonts;
    // Screens beneath the current one; the first becomes current next.
    std::list<ScrScreen*> stacked;

private:
    struct DrawRequest {
        const std::string* text;
        float depth;
        int32_t elapsed;
        POINT pointer;
    };
    GfxSprite* PictureOf(ScrScreen& screen, CScrObj& widget, bool& borrowed);
    void DrawScreen(ScrScreen& screen, const DrawRequest& request, bool texts);
    void AddVersionText(ScrScreen& screen, const char* placement, RECT& screenRect);
    void ReadRow(std::string line, const std::string& file, int32_t lineNumber);
    void PrepareWidget(ScrScreen& screen, CScrObj& widget);
    GfxSprite* TakePicture(CScrObj& widget, const std::string& name);
    void FreePictures();
    // Applies `call` to every widget of that name on the current screen,
    // then on the stacked ones.
    template <class Call> void ForNamed(const std::string& name, Call call);

    ScrScreen* current_ = nullptr;
    ScrScreen* reading_ = nullptr;
    RECT readRect_{};
    std::unordered_map<std::string, std::unique_ptr<ScrScreen>> screens_;
    std::unordered_map<std::string, std::unique_ptr<GfxSprite>> pictures_;
};

extern ScreenManager TheScreens;

// Ends the chat line: no typed characters, chat off, no text.
void CancelChatInput();
// Makes the unit the screens' subject: "screenunitid" and the unit variables.
int32_t SetScreenUnit(int32_t unitId);
// Runs a widget's command through the battle view's handler.
void RunWidgetCommand(const GameCommand& command, bool forced);
