/*
 * Routes the hooked window's messages to the one current InputManager and on to the window's
 * earlier procedure. Mouse messages are delivered at once, from inside the window procedure, while
 * key messages wait in a queue until CaptureInput empties it. Button and wheel deliveries use the
 * position stored by the last mouse move. CreateInput must run before messages arrive here, and
 * SetInputViewSize before mouse positions can be other than 0.
 */
#include "game/app/gui/InputManager.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/Cursor.h"

#include <algorithm>

namespace input {
namespace {

InputManager* instance = nullptr;
WNDPROC previousProcedure = nullptr;

int32_t Clamp(int32_t value, int32_t limit) {
    // std::clamp needs its lower bound not above its upper one, so a negative limit counts as 0. A
    // captured mouse can report positions outside the window: -3 becomes 0.
    return std::clamp(value, 0, std::max(limit, 0));
}

// The Unicode character of a Windows-1252 byte.
uint16_t CharacterOf(WPARAM code) {
    // Byte 0x80, the euro sign, becomes 0x20AC by way of UTF-8. A failed conversion gives 0, which
    // BufferKey treats as no character yet.
    const char byte = static_cast<char>(code & 0xFF);
    const std::string utf8 = plat::Cp1252ToUtf8(std::string(1, byte));
    wchar_t wide[2] = {};
    if (MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), wide, 2) < 1) {
        return 0;
    }
    return static_cast<uint16_t>(wide[0]);
}

} // namespace

InputManager::InputManager() {
    // The newest object receives the messages.
    instance = this;
}

InputManager::~InputManager() {
    // An older object destroyed after a newer one took over must not clear the newer one's
    // registration.
    if (instance == this) {
        instance = nullptr;
    }
}

bool InputManager::KeyPressedEvent(const KeyEvent& event) {
    InjectKeyPress(event.key, event.character);
    return true;
}

bool InputManager::KeyReleasedEvent(const KeyEvent& event) {
    InjectKeyRelease(event.key);
    return true;
}

void InputManager::CreateInput(HWND window) {
    inputWindow_ = window;
    if (!previousProcedure) {
        // The earlier procedure is stored before the hook is set, because WindowProc passes
        // messages on to it from the first one.
        previousProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
        if (previousProcedure) {
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
        }
    }
    SetWindowLongPtrA(window, GWL_EXSTYLE,
                      GetWindowLongPtrA(window, GWL_EXSTYLE) | WS_EX_ACCEPTFILES);
    keys_.clear();
}

void InputManager::CaptureInput() {
    while (!keys_.empty()) {
        // The event is copied and removed before delivery, so a handler that adds keys or calls
        // CaptureInput again does not get the same event twice.
        const KeyEvent event = keys_.front();
        keys_.pop_front();
        if (event.pressed) {
            KeyPressedEvent(event);
        } else {
            KeyReleasedEvent(event);
        }
    }
}

void InputManager::SetInputViewSize(int32_t width, int32_t height) {
    viewWidth_ = width;
    viewHeight_ = height;
}

void InputManager::DeliverMouseMove(int32_t x, int32_t y, int32_t z) {
    mouseX_ = x;
    mouseY_ = y;
    mouseZ_ = z;
    moveInDelivery_ = true;
    InjectMouseMove(x, y, z);
    moveInDelivery_ = false;
}

void InputManager::DeliverMousePress(int32_t x, int32_t y, int32_t button) {
    // A button message can arrive while InjectMouseMove is still running. The move is then
    // delivered again in full, so that the shell has the current position before the button.
    if (moveInDelivery_) {
        DeliverMouseMove(mouseX_, mouseY_, mouseZ_);
    }
    InjectMousePress(x, y, button);
}

void InputManager::DeliverMouseRelease(int32_t x, int32_t y, int32_t button) {
    if (moveInDelivery_) {
        DeliverMouseMove(mouseX_, mouseY_, mouseZ_);
    }
    InjectMouseRelease(x, y, button);
}

LRESULT InputManager::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (instance && instance->HandleMessage(window, message, wParam, lParam, result)) {
        return result;
    }
    return CallWindowProcA(previousProcedure, window, message, wParam, lParam);
}

void InputManager::MouseButton(bool down, bool left, HWND window) {
    bool& held = left ? leftHeld_ : rightHeld_;
    const bool otherHeld = left ? rightHeld_ : leftHeld_;
    held = down;
    // The capture is shared by the left and right buttons: the first one pressed takes it and the
    // last one released gives it up.
    if (otherHeld) {
        return;
    }
    if (down) {
        SetCapture(window);
    } else {
        SetCapture(nullptr);
    }
}

void InputManager::BufferKey(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto bits = static_cast<uint32_t>(lParam);
    // Bits 16 to 22 hold the scan code and bit 24 marks an extended key: an lParam of 0x014D0001
    // gives 0x4D + 0x80 = 0xCD.
    const int32_t key = static_cast<int32_t>((bits >> 16) & 0x7F) | ((bits >> 24) & 1 ? 0x80 : 0);
    if (message == WM_CHAR) {
        // The character belongs to the newest event, and only if that is a press without one;
        // otherwise it is dropped.
        if (!keys_.empty() && keys_.back().pressed && keys_.back().character == 0) {
            keys_.back().character = CharacterOf(wParam);
        }
        return;
    }
    const bool pressed = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    keys_.push_back(KeyEvent{key, 0, pressed});
}

bool InputManager::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                 LRESULT& result) {
    switch (message) {
    case WM_MOUSEMOVE:
        DeliverMouseMove(Clamp(GET_X_LPARAM(lParam), viewWidth_),
                         Clamp(GET_Y_LPARAM(lParam), viewHeight_), mouseZ_);
        return false;
    case WM_LBUTTONDOWN:
    // In a window class that asks for double clicks, the second press arrives as this message
    // instead of a button-down, so it counts as a press.
    case WM_LBUTTONDBLCLK:
        MouseButton(true, true, window);
        DeliverMousePress(mouseX_, mouseY_, 0);
        return false;
    case WM_LBUTTONUP:
        DeliverMouseRelease(mouseX_, mouseY_, 0);
        MouseButton(false, true, window);
        return false;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        MouseButton(true, false, window);
        DeliverMousePress(mouseX_, mouseY_, 1);
        return false;
    case WM_RBUTTONUP:
        MouseButton(false, false, window);
        DeliverMouseRelease(mouseX_, mouseY_, 1);
        return false;
    case WM_MBUTTONDOWN:
        DeliverMousePress(mouseX_, mouseY_, 2);
        return false;
    case WM_MBUTTONUP:
        DeliverMouseRelease(mouseX_, mouseY_, 2);
        return false;
    case WM_MOUSEWHEEL:
        // The wheel position is a running sum; one notch forward usually adds 120.
        DeliverMouseMove(mouseX_, mouseY_, mouseZ_ + GET_WHEEL_DELTA_WPARAM(wParam));
        return false;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
        BufferKey(message, wParam, lParam);
        return false;
    case WM_CLOSE:
        // Only a refused close is kept from the earlier procedure; the other messages handled here
        // go on to it.
        if (WindowClosing(window)) {
            return false;
        }
        result = 0;
        return true;
    default:
        return false;
    }
}

} // namespace input
