// The game's one window: its procedure turns window messages into the
// pass's key events, typed input and wheel, forwards activation, sizing and
// menu loops to the engine, takes screenshots and keeps the device cursor
// alive. Also the key bindings from "keyboard.csv", run on key release, and
// the two text-entry lines (chat and command console).
#pragma once

#include "game/app/shared/GameCommand.h"
#include "platform/win32/WinUser.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CMainWnd {
public:
    virtual ~CMainWnd() = default;

    // Once per main-loop pass after the messages: the text lines, or the
    // released bound keys as commands.
    void DispatchKeys();
    // Once per pass: clicks, mouse look, move orders and the drag preview.
    void HandlePointer();
    void MouseLook();

    // The application tick of the last mouse-look step.
    int32_t lookStamp = -1;
    std::unordered_map<uint8_t, std::vector<GameCommand>> keyBindings;
    HWND window = nullptr;
    bool cursorVisible = true;
    // The device cursor must be rebuilt at the next cursor message.
    bool cursorStale = false;
};

// The wheel movement of this pass in notches.
extern float WheelNotches;

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A one-character letter or digit is its upper-case code; otherwise the
// exact names of the key table; 0 for any other name.
uint8_t KeyCodeFromName(const std::string& name);
// Reads "keyboard.csv" of the user data folder (made from the game's
// "Work\defaultkeys.csv" when missing) into the bindings and camera keys.
void LoadKeyBindings(CMainWnd& window);
// The bindings of one "keyboard.csv" text (header line first).
void ReadKeyBindings(CMainWnd& window, const std::string& text);
// Applies the pass's typed input to a text line and empties the input.
void EditTextLine(std::string& text, std::vector<int32_t>& input);
// Writes the frame to "ScreenShots\" of the user data folder.
void TakeScreenshot();
