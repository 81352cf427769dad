// The game's GUI shell: starts the GUI on the engine's device with the game's
// data manager, decides which mouse and key input the GUI takes and which
// reaches the game (GameMouseState), and holds the open layouts and tool bars.
#pragma once

#include "game/app/gui/BaseManager.h"

#include <cstdint>
#include <list>
#include <memory>

struct SLayout;
class StatisticPanel;
class FocusHighlight;

enum MouseCaptureMode : int32_t {
    CaptureNone = 0,
    CaptureMiddleDrag = 1,
    CaptureCtrlHeld = 2,
    CaptureToolBarDrag = 3,
};

// The mouse input that the GUI did not take, as the game sees it.
struct GameMouseState {
    int32_t x = 0;
    int32_t y = 0;
    int32_t rightPressX = 0;
    int32_t rightPressY = 0;
    bool leftPressed = false;
    bool leftClicked = false;
    bool rightClicked = false;
    bool doubleClicked = false;
};

extern GameMouseState gameMouse;

class CQKVBaseMgr : public base::BaseManager {
public:
    CQKVBaseMgr();
    ~CQKVBaseMgr() override;

    void CreateGuiObjects() override;
    // The platform, the game's data manager on the layout folder, the Gui
    // with "VUXKT_Core.xml", the panels, the input, the pointers, the view
    // size and the message-box manager.
    void CreateGui(const char* layoutFolder, const char* logFile) override;
    void DestroyGui() override;

    void InjectMouseMove(int32_t x, int32_t y, int32_t z) override;
    void InjectMousePress(int32_t x, int32_t y, int32_t button) override;
    void InjectMouseRelease(int32_t x, int32_t y, int32_t button) override;
    bool KeyPressedEvent(const input::KeyEvent& event) override;
    void InjectKeyPress(int32_t key, uint16_t character) override;
    void InjectKeyRelease(int32_t key) override;

    void OnFrameStart(float seconds);
    void DropClosedLayouts();

    // Front = the top window.
    std::list<std::unique_ptr<SLayout>> layouts;
    // In opening order.
    std::list<std::unique_ptr<SLayout>> toolBars;
    // Windows closed by their own commands, destroyed once the GUI's event
    // dispatch that ran them has returned.
    std::list<std::unique_ptr<SLayout>> closedLayouts;
    MouseCaptureMode captureMode = CaptureNone;
    bool rightButtonHeld = false;
    int32_t dragStartX = 0;
    int32_t dragStartY = 0;
    // The multimedia-clock time of the last counted release.
    uint32_t clickTimerStart = 0;
    std::unique_ptr<StatisticPanel> statisticPanel;
    std::unique_ptr<FocusHighlight> focusInfo;

private:
    // Step 1 of a press: a right press on the first tool bar's root starts a
    // tool-bar drag that the GUI does not see.
    bool StartToolBarDrag(int32_t x, int32_t y);
    void CountClick(int32_t button);

    float statisticTime_ = 0.0f;
    bool frameSubscribed_ = false;
};
