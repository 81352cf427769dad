/*
 * Keeps two tables of pressed and toggled keys, indexed by virtual key, and answers key state
 * queries from them. SDL key and button events reach the live table through an event watch, which
 * translates the scan code and then calls TrackKey; the queued table changes only when a caller
 * passes `queued` as true. GetKeyState reads the queued table and GetAsyncKeyState the live one,
 * so the two can disagree while messages wait. The live table follows events only once
 * WatchLiveKeys has run.
 */
#include "platform/win32/VirtualKeys.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <utility>

namespace {

// Entries are atomic because SDL may run an event watch on the thread that adds the event, while
// another thread reads the state.
struct KeyTable {
    std::array<std::atomic<bool>, 256> down{};
    std::array<std::atomic<bool>, 256> toggled{};
};

KeyTable& Queued() {
    static KeyTable table;
    return table;
}

KeyTable& Live() {
    static KeyTable table;
    return table;
}

// Keys outside the contiguous ranges that VirtualKeyFromSdlScancode computes. Several scan codes
// may share a virtual key: Return and keypad Enter both give VK_RETURN and so share one table
// entry.
constexpr std::pair<SDL_Scancode, BYTE> kNamedKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_APPLICATION, VK_APPS},
    {SDL_SCANCODE_LCTRL, VK_LCONTROL},
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT},
    {SDL_SCANCODE_LALT, VK_LMENU},
    {SDL_SCANCODE_LGUI, VK_LWIN},
    {SDL_SCANCODE_RCTRL, VK_RCONTROL},
    {SDL_SCANCODE_RSHIFT, VK_RSHIFT},
    {SDL_SCANCODE_RALT, VK_RMENU},
    {SDL_SCANCODE_RGUI, VK_RWIN},
};

bool InRange(int value, int first, int last) {
    return value >= first && value <= last;
}

// Whether the key, or for Shift, Ctrl and Alt either side of it, is down.
bool Down(const KeyTable& table, int key) {
    // WatchKeys records Shift, Ctrl and Alt under their left or right key, so the sideless codes
    // have to be derived from both sides.
    switch (key) {
    case VK_SHIFT:
        return table.down[VK_LSHIFT] || table.down[VK_RSHIFT];
    case VK_CONTROL:
        return table.down[VK_LCONTROL] || table.down[VK_RCONTROL];
    case VK_MENU:
        return table.down[VK_LMENU] || table.down[VK_RMENU];
    default:
        return table.down[static_cast<size_t>(key)];
    }
}

// Other buttons give 0, which WatchKeys takes as nothing to track.
BYTE ButtonKey(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return VK_LBUTTON;
    case SDL_BUTTON_RIGHT:
        return VK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
        return VK_MBUTTON;
    default:
        return 0;
    }
}

// SDL calls this as an event is added to its queue, before the program polls it, which is what
// keeps the live table ahead of the queued one.
int WatchKeys(void*, SDL_Event* event) {
    BYTE key = 0;
    bool down = false;
    if (event->type == SDL_KEYDOWN || event->type == SDL_KEYUP) {
        key = plat::VirtualKeyFromSdlScancode(event->key.keysym.scancode);
        down = event->type == SDL_KEYDOWN;
    } else if (event->type == SDL_MOUSEBUTTONDOWN || event->type == SDL_MOUSEBUTTONUP) {
        key = ButtonKey(event->button.button);
        down = event->type == SDL_MOUSEBUTTONDOWN;
    }
    if (key) {
        plat::TrackKey(key, down, false);
    }
    // SDL ignores the result of an event watch; returning 0 does not drop the event.
    return 0;
}

} // namespace

SHORT GetKeyState(int virtualKey) {
    // Keeps the index inside the 256 entries; code 0 stands for no key.
    if (!InRange(virtualKey, 1, 255)) {
        return 0;
    }
    const bool down = Down(Queued(), virtualKey);
    const bool toggled = Queued().toggled[static_cast<size_t>(virtualKey)];
    // A key that is held and toggled gives 0x8001, which is negative as a SHORT, so callers can
    // test either the sign or the high bit.
    return static_cast<SHORT>((down ? 0x8000 : 0) | (toggled ? 1 : 0));
}

SHORT GetAsyncKeyState(int virtualKey) {
    if (!InRange(virtualKey, 1, 255)) {
        return 0;
    }
    return static_cast<SHORT>(Down(Live(), virtualKey) ? 0x8000 : 0);
}

namespace plat {

BYTE VirtualKeyFromSdlScancode(int scancode) {
    if (InRange(scancode, SDL_SCANCODE_A, SDL_SCANCODE_Z)) {
        return static_cast<BYTE>('A' + scancode - SDL_SCANCODE_A);
    }
    // SDL orders the digit row 1 to 9 and then 0, so 0 can't be part of this range.
    if (InRange(scancode, SDL_SCANCODE_1, SDL_SCANCODE_9)) {
        return static_cast<BYTE>('1' + scancode - SDL_SCANCODE_1);
    }
    if (scancode == SDL_SCANCODE_0) {
        return '0';
    }
    if (InRange(scancode, SDL_SCANCODE_F1, SDL_SCANCODE_F12)) {
        return static_cast<BYTE>(VK_F1 + scancode - SDL_SCANCODE_F1);
    }
    // SDL's codes for F13 to F24 do not follow F12 directly, so they need their own base. F24
    // gives 0x70 + 12 + 11 = 0x87, which is VK_F24.
    if (InRange(scancode, SDL_SCANCODE_F13, SDL_SCANCODE_F24)) {
        return static_cast<BYTE>(VK_F1 + 12 + scancode - SDL_SCANCODE_F13);
    }
    // Keypad 0 follows keypad 9 in SDL's order and is therefore found in kNamedKeys instead.
    if (InRange(scancode, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_9)) {
        return static_cast<BYTE>(VK_NUMPAD0 + 1 + scancode - SDL_SCANCODE_KP_1);
    }
    for (const auto& [code, key] : kNamedKeys) {
        if (code == scancode) {
            return key;
        }
    }
    return 0;
}

BYTE MessageKey(BYTE virtualKey) {
    switch (virtualKey) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return virtualKey;
    }
}

void TrackKey(BYTE virtualKey, bool down, bool queued) {
    KeyTable& table = queued ? Queued() : Live();
    // Only a change from up to down flips the toggle, so the repeated key-down events of a held
    // key leave it alone. The old state must be tested before it is overwritten below.
    if (down && !table.down[virtualKey]) {
        table.toggled[virtualKey] = !table.toggled[virtualKey];
    }
    table.down[virtualKey] = down;
}

void WatchLiveKeys() {
    // MakeWindow calls this for every window; removing the watch first keeps a single registration
    // however often that happens.
    SDL_DelEventWatch(WatchKeys, nullptr);
    SDL_AddEventWatch(WatchKeys, nullptr);
}

} // namespace plat
