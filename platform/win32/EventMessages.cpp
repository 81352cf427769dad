#include "platform/win32/EventMessages.h"

#include "platform/dinput/ScanCodes.h"
#include "platform/win32/Clock.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/VirtualKeys.h"
#include "platform/win32/WindowRegistry.h"

#include <SDL.h>

namespace plat {
namespace {

// What the messages made so far say is held down: the mouse buttons and the
// modifier keys, for the MK_ flags and the system-key messages.
struct HeldState {
    Uint32 buttons = 0;
    bool shift = false;
    bool control = false;
    bool alt = false;
    POINT cursor{};
};

HeldState& Held() {
    static HeldState held;
    return held;
}

class Sink {
public:
    Sink(HWND window, std::deque<MSG>& queue) : window_(window), queue_(queue) {}
    void Post(UINT message, WPARAM wParam, LPARAM lParam) {
        POINT cursor{};
        GetCursorPos(&cursor);
        queue_.push_back(MSG{window_, message, wParam, lParam, GetTickCount(), cursor});
    }
    HWND Window() const { return window_; }

private:
    HWND window_;
    std::deque<MSG>& queue_;
};

WORD MouseKeys() {
    const HeldState& h = Held();
    WORD keys = 0;
    keys |= (h.buttons & SDL_BUTTON_LMASK) ? MK_LBUTTON : 0;
    keys |= (h.buttons & SDL_BUTTON_RMASK) ? MK_RBUTTON : 0;
    keys |= (h.buttons & SDL_BUTTON_MMASK) ? MK_MBUTTON : 0;
    keys |= h.shift ? MK_SHIFT : 0;
    keys |= h.control ? MK_CONTROL : 0;
    return keys;
}

LPARAM ClientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return MAKELPARAM(client.right, client.bottom);
}

void SetStyle(HWND window, DWORD set, DWORD clear) {
    if (WindowRecord* record = FindWindowRecord(window)) {
        record->style = (record->style & ~clear) | set;
    }
}

WPARAM Activation(HWND window, WORD state) {
    const WindowRecord* record = FindWindowRecord(window);
    const bool minimised = record && (record->style & WS_MINIMIZE);
    return MAKEWPARAM(state, minimised ? 1 : 0);
}

void WindowMessages(const SDL_WindowEvent& e, Sink& sink) {
    const HWND window = sink.Window();
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
        sink.Post(WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        const WindowRecord* record = FindWindowRecord(window);
        const bool maximised = record && (record->style & WS_MAXIMIZE);
        sink.Post(WM_SIZE, maximised ? SIZE_MAXIMIZED : SIZE_RESTORED,
                  MAKELPARAM(e.data1, e.data2));
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        SetStyle(window, WS_MINIMIZE, WS_MAXIMIZE);
        sink.Post(WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        SetStyle(window, WS_MAXIMIZE, WS_MINIMIZE);
        sink.Post(WM_SIZE, SIZE_MAXIMIZED, ClientSize(window));
        break;
    case SDL_WINDOWEVENT_RESTORED:
        SetStyle(window, 0, WS_MINIMIZE | WS_MAXIMIZE);
        sink.Post(WM_SIZE, SIZE_RESTORED, ClientSize(window));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        sink.Post(WM_ACTIVATEAPP, TRUE, 0);
        sink.Post(WM_ACTIVATE, Activation(window, WA_ACTIVE), 0);
        sink.Post(WM_SETFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        sink.Post(WM_ACTIVATE, Activation(window, WA_INACTIVE), 0);
        sink.Post(WM_ACTIVATEAPP, FALSE, 0);
        sink.Post(WM_KILLFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        sink.Post(WM_PAINT, 0, 0);
        break;
    default:
        break;
    }
}

void Hold(BYTE key, bool down) {
    switch (MessageKey(key)) {
    case VK_SHIFT:
        Held().shift = down;
        break;
    case VK_CONTROL:
        Held().control = down;
        break;
    case VK_MENU:
        Held().alt = down;
        break;
    default:
        break;
    }
}

// Repeat count 1, the PC scan code with its extended flag, Alt as context,
// the previous state and the transition.
LPARAM KeyBits(BYTE dik, bool system, bool wasDown, bool up) {
    DWORD bits = 1u | static_cast<DWORD>(dik & 0x7F) << 16;
    bits |= (dik & 0x80) ? 1u << 24 : 0;
    bits |= system && Held().alt ? 1u << 29 : 0;
    bits |= wasDown ? 1u << 30 : 0;
    bits |= up ? 1u << 31 : 0;
    return static_cast<LPARAM>(bits);
}

void KeyMessages(const SDL_KeyboardEvent& e, Sink& sink) {
    const BYTE key = VirtualKeyFromSdlScancode(e.keysym.scancode);
    if (!key) {
        return;
    }
    const bool up = e.type == SDL_KEYUP;
    Hold(key, !up);
    const bool system = Held().alt || MessageKey(key) == VK_MENU || key == VK_F10;
    const UINT message =
        up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
    const BYTE dik = DikFromSdlScancode(e.keysym.scancode);
    sink.Post(message, MessageKey(key), KeyBits(dik, system, up || e.repeat != 0, up));
}

void TextMessages(const SDL_TextInputEvent& e, Sink& sink) {
    for (const char c : Utf8ToCp1252(e.text)) {
        sink.Post(WM_CHAR, static_cast<unsigned char>(c), 1);
    }
}

void MotionMessages(const SDL_MouseMotionEvent& e, Sink& sink) {
    Held().cursor = POINT{e.x, e.y};
    sink.Post(WM_SETCURSOR, reinterpret_cast<WPARAM>(sink.Window()),
              MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    sink.Post(WM_MOUSEMOVE, MouseKeys(), MAKELPARAM(e.x, e.y));
}

void ButtonMessages(const SDL_MouseButtonEvent& e, Sink& sink) {
    UINT down = 0;
    switch (e.button) {
    case SDL_BUTTON_LEFT:
        down = WM_LBUTTONDOWN;
        break;
    case SDL_BUTTON_RIGHT:
        down = WM_RBUTTONDOWN;
        break;
    case SDL_BUTTON_MIDDLE:
        down = WM_MBUTTONDOWN;
        break;
    default:
        return;
    }
    const bool pressed = e.type == SDL_MOUSEBUTTONDOWN;
    const Uint32 mask = SDL_BUTTON(e.button);
    Held().buttons = pressed ? Held().buttons | mask : Held().buttons & ~mask;
    Held().cursor = POINT{e.x, e.y};
    const WindowRecord* record = FindWindowRecord(sink.Window());
    const bool doubleClick =
        pressed && e.clicks >= 2 && record && (record->classStyle & CS_DBLCLKS);
    // Down, up and double click follow one another in the message numbers.
    const UINT message = pressed ? (doubleClick ? down + 2 : down) : down + 1;
    if (pressed) {
        sink.Post(WM_SETCURSOR, reinterpret_cast<WPARAM>(sink.Window()),
                  MAKELPARAM(HTCLIENT, message));
    }
    sink.Post(message, MouseKeys(), MAKELPARAM(e.x, e.y));
}

void WheelMessages(const SDL_MouseWheelEvent& e, Sink& sink) {
    const int notches = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
    if (notches == 0) {
        return;
    }
    POINT screen = Held().cursor;
    ClientToScreen(sink.Window(), &screen);
    sink.Post(WM_MOUSEWHEEL, MAKEWPARAM(MouseKeys(), notches * WHEEL_DELTA),
              MAKELPARAM(screen.x, screen.y));
}

Uint32 EventWindowId(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_TEXTINPUT:
        return event.text.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    case SDL_MOUSEWHEEL:
        return event.wheel.windowID;
    default:
        return 0;
    }
}

} // namespace

void MessagesFromEvent(const SDL_Event& event, std::deque<MSG>& queue) {
    // Events of SDL windows that are no platform window (the OpenGL device's
    // own) are not the windows' business; events naming no window go to the
    // default one.
    const Uint32 id = EventWindowId(event);
    const HWND window = id ? WindowOfSdlId(id) : DefaultEventWindow();
    if (!window) {
        return;
    }
    Sink sink(window, queue);
    switch (event.type) {
    case SDL_QUIT: // the last window closed, or the process was asked to end
        sink.Post(WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        WindowMessages(event.window, sink);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        KeyMessages(event.key, sink);
        break;
    case SDL_TEXTINPUT:
        TextMessages(event.text, sink);
        break;
    case SDL_MOUSEMOTION:
        MotionMessages(event.motion, sink);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        ButtonMessages(event.button, sink);
        break;
    case SDL_MOUSEWHEEL:
        WheelMessages(event.wheel, sink);
        break;
    default:
        break;
    }
}

} // namespace plat
