// The GUI shell's input: the hook on the main window's procedure that turns
// mouse messages into deliveries to the shell and buffers key messages, each
// key press with the character of the WM_CHAR that follows it, until the
// main loop lets the keyboard deliver them (CaptureInput).
#pragma once

#include "platform/win32/WinUser.h"

#include <cstdint>
#include <deque>

namespace input {

// One buffered key event: the GUI key code (the scan code of the message,
// 0x80 added for extended keys) and, for a press, its UTF-16 character.
struct KeyEvent {
    int32_t key = 0;
    uint16_t character = 0;
    bool pressed = false;
};

class InputManager {
public:
    InputManager();
    virtual ~InputManager();
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // Keyboard deliveries.
    virtual bool KeyPressedEvent(const KeyEvent& event);
    virtual bool KeyReleasedEvent(const KeyEvent& event);
    virtual void InjectMouseMove(int32_t x, int32_t y, int32_t z) = 0;
    virtual void InjectMousePress(int32_t x, int32_t y, int32_t button) = 0;
    virtual void InjectMouseRelease(int32_t x, int32_t y, int32_t button) = 0;
    virtual void InjectKeyPress(int32_t key, uint16_t character) = 0;
    virtual void InjectKeyRelease(int32_t key) = 0;
    virtual void FileDropped(const char* /*path*/) {}
    virtual bool WindowClosing(HWND) { return true; }

    // Hooks the window (once per process), accepts dropped files and starts
    // a fresh key buffer for this object.
    void CreateInput(HWND window);
    // Delivers the buffered key events in order.
    void CaptureInput();
    // The limits of mouse coordinates.
    void SetInputViewSize(int32_t width, int32_t height);

    // The window procedure that every hooked window runs first.
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void DeliverMouseMove(int32_t x, int32_t y, int32_t z);
    void DeliverMousePress(int32_t x, int32_t y, int32_t button);
    void DeliverMouseRelease(int32_t x, int32_t y, int32_t button);

protected:
    HWND inputWindow_ = nullptr;
    int32_t viewWidth_ = 0;
    int32_t viewHeight_ = 0;
    int32_t mouseX_ = 0;
    int32_t mouseY_ = 0;
    int32_t mouseZ_ = 0;
    bool moveInDelivery_ = false;

private:
    // Handles one message; true when it must not reach the previous procedure.
    bool HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void BufferKey(UINT message, WPARAM wParam, LPARAM lParam);
    void MouseButton(bool down, bool left, HWND window);

    bool leftHeld_ = false;
    bool rightHeld_ = false;
    std::deque<KeyEvent> keys_;
};

} // namespace input
