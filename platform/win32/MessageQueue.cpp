/*
 * Runs one message queue for the whole program, filled from SDL events and by PostMessageA.
 * PeekMessageA and GetMessageA both pump the pending events first, then Take finds the first
 * message that fits the window and the filter and passes it to the key tracking. Quitting is a
 * flag beside the queue, turned into WM_QUIT when no queued message fits. The queue has no lock of
 * its own.
 */
#include "platform/dinput/ScanCodes.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/EventMessages.h"
#include "platform/win32/VirtualKeys.h"
#include "platform/win32/WindowRegistry.h"

#include <SDL.h>

#include <deque>

namespace {

struct Queue {
    std::deque<MSG> messages;
    bool quitPosted = false;
    int exitCode = 0;
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

// Takes every pending SDL event and queues the messages it stands for.
void Pump() {
    // Until SDL's events are initialised, only messages put in by this program itself can be
    // delivered.
    if (!SDL_WasInit(SDL_INIT_EVENTS)) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        plat::MessagesFromEvent(event, TheQueue().messages);
    }
}

// A null window accepts messages for every window, and a filter of 0 to 0 accepts every message
// number.
bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    if (window && msg.hwnd != window) {
        return false;
    }
    return (filterMin == 0 && filterMax == 0) ||
           (msg.message >= filterMin && msg.message <= filterMax);
}

// Shift, Ctrl and Alt messages carry no side; the scan code and the extended
// flag tell it.
BYTE SideOf(const MSG& msg) {
    // In lParam, bits 16 to 23 hold the scan code and bit 24 the extended flag: 0x01380001 means
    // scan code 0x38, extended, so VK_MENU becomes VK_RMENU.
    const auto key = static_cast<BYTE>(msg.wParam);
    const BYTE scan = static_cast<BYTE>((msg.lParam >> 16) & 0xFF);
    const bool extended = (msg.lParam >> 24) & 1;
    switch (key) {
    case VK_SHIFT:
        // The extended flag does not tell the Shift keys apart, so the scan code must. The mask
        // drops the high bit, which DirectInput codes use for extended keys.
        return scan == (plat::DikFromSdlScancode(SDL_SCANCODE_RSHIFT) & 0x7F) ? VK_RSHIFT
                                                                              : VK_LSHIFT;
    case VK_CONTROL:
        return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
        return extended ? VK_RMENU : VK_LMENU;
    default:
        return key;
    }
}

// GetKeyState follows the key and button messages as they are taken.
void Track(const MSG& msg) {
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        plat::TrackKey(SideOf(msg), msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN,
                       true);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        // A double click arrives in place of the second button-down message, so it has to count as
        // a press.
        plat::TrackKey(VK_LBUTTON, msg.message != WM_LBUTTONUP, true);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
        plat::TrackKey(VK_RBUTTON, msg.message != WM_RBUTTONUP, true);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
        plat::TrackKey(VK_MBUTTON, msg.message != WM_MBUTTONUP, true);
        break;
    default:
        break;
    }
}

// Built when it is asked for, so time and cursor position belong to that moment and not to
// PostQuitMessage.
MSG QuitMessage() {
    POINT cursor{};
    GetCursorPos(&cursor);
    return MSG{nullptr, WM_QUIT,        static_cast<WPARAM>(TheQueue().exitCode),
               0,       GetTickCount(), cursor};
}

// The next matching message; WM_QUIT only once the queue holds nothing else.
bool Take(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    Queue& queue = TheQueue();
    for (auto at = queue.messages.begin(); at != queue.messages.end(); ++at) {
        if (Matches(*at, window, filterMin, filterMax)) {
            *msg = *at;
            // The message has been copied out already, because erasing invalidates the iterator.
            if (remove) {
                queue.messages.erase(at);
            }
            Track(*msg);
            return true;
        }
    }
    if (queue.quitPosted && !window && Matches(QuitMessage(), nullptr, filterMin, filterMax)) {
        *msg = QuitMessage();
        // A peek that does not remove leaves the quit pending; taking it clears the flag, so one
        // request is delivered once.
        queue.quitPosted = !remove;
        return true;
    }
    return false;
}

} // namespace

namespace plat {

// A pending quit survives this, as it is a flag and not a queued message.
void ForgetQueuedMessages(HWND window) {
    std::erase_if(TheQueue().messages, [&](const MSG& msg) { return msg.hwnd == window; });
}

} // namespace plat

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) {
        return FALSE;
    }
    Pump();
    return Take(msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// Returns -1 for bad arguments or when waiting fails. That is non-zero, so a loop has to test for
// it separately from FALSE.
BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
    if (!msg || (window && !plat::FindWindowRecord(window))) {
        return -1;
    }
    Pump();
    while (!Take(msg, window, filterMin, filterMax, true)) {
        // With a null argument SDL_WaitEvent leaves the event in SDL's queue, where the Pump below
        // picks it up. The loop goes on because that event may yield no message that fits.
        if (!SDL_WasInit(SDL_INIT_EVENTS) || !SDL_WaitEvent(nullptr)) {
            return -1;
        }
        Pump();
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

// The WM_CHAR goes to the front of the queue, so it is seen before messages that were already
// waiting behind the key press.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) {
        return FALSE;
    }
    switch (msg->wParam) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
        // These keys type the control character of the same number.
        TheQueue().messages.push_front(
            MSG{msg->hwnd, WM_CHAR, msg->wParam, msg->lParam, msg->time, msg->pt});
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) {
        return 0;
    }
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Calling this again before the quit is taken still gives a single WM_QUIT, with the latest exit
// code.
void PostQuitMessage(int exitCode) {
    TheQueue().quitPosted = true;
    TheQueue().exitCode = exitCode;
}

// Does not pump, so SDL events still pending at this point end up behind the posted message. A
// null window is allowed; such a message is found only by calls that name no window.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && !plat::FindWindowRecord(window)) {
        return FALSE;
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    TheQueue().messages.push_back(MSG{window, message, wParam, lParam, GetTickCount(), cursor});
    return TRUE;
}
