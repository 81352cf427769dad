/*
 * Turns window messages into state that the main loop picks up afterwards: key bits in
 * TheMap.keyState, queued entries in App.messageInput and the wheel value. MainWndProc fills these
 * as messages arrive, and once per pass CMainWnd::DispatchKeys uses them for the open text line or
 * the bound commands. Cursor work is split in the same way: size and activation messages mark the
 * cursor stale, and the next cursor message acts on the mark.
 */
#include "game/app/input/MainWnd.h"

#include "engine/core/QVEngine.h"
#include "game/app/core/MainLoop.h"
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/shared/Camera.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/map/BattleMap.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Files.h"
#include "platform/win32/Path.h"
#include "platform/win32/VirtualKeys.h"

float WheelNotches = 0.0f;

namespace {

// Key-downs share one queue with typed characters. A character is stored as its code, a key as 255
// plus its virtual-key code, so Backspace (8) becomes 263 and Left (37) becomes 292, clear of the
// character range.
constexpr int32_t kTypedKey = 255;
constexpr int32_t kBackspace = kTypedKey + 8;
constexpr int32_t kEnd = kTypedKey + 35;
constexpr int32_t kHome = kTypedKey + 36;
constexpr int32_t kLeft = kTypedKey + 37;
constexpr int32_t kRight = kTypedKey + 39;
constexpr int32_t kDelete = kTypedKey + 46;
// Bits of TheMap.keyState. The code here that acts on a release clears kReleased, so one key-up is
// used once.
constexpr uint8_t kWentDown = 0x4;
constexpr uint8_t kReleased = 0x2;

CMainWnd* Window() {
    return App.mainWindow.get();
}

void MarkCursorStale() {
    if (Window()) {
        Window()->cursorStale = true;
    }
}

// A button let go while another window was active sends no message here, so activation drops the
// capture and the held right button. Otherwise MouseLook and DragPreview would carry on with a
// drag that has ended.
void ReleaseGuiMouse() {
    if (App.layoutRegistry && App.layoutRegistry->manager) {
        App.layoutRegistry->manager->captureMode = CaptureNone;
        App.layoutRegistry->manager->rightButtonHeld = false;
    }
}

// The cursor message: the device cursor rebuilt or reselected, then shown
// only while both the window and the application want it.
void RefreshCursor() {
    // Removes the Windows cursor so that it isn't drawn on top of the device's own.
    SetCursor(nullptr);
    if (!QV.device) {
        return;
    }
    CMainWnd* window = Window();
    if (window && window->cursorStale) {
        App.SetCursorKind(kForgetCursors);
        SetDeviceCursor(QV.device, App.SetCursorKind(kCurrentCursor));
    } else {
        App.SetCursorKind(kCurrentCursor);
    }
    ShowGameCursor(window && window->cursorVisible && App.cursorShown);
}

void KeyReleased(WPARAM key) {
    // The message names either Shift key as VK_SHIFT, so the release is marked on both sides.
    if (key == VK_SHIFT) {
        TheMap.keyState[VK_LSHIFT] |= kReleased;
        TheMap.keyState[VK_RSHIFT] |= kReleased;
    }
    TheMap.keyState[key & 0xFF] |= kReleased;
    if (key == VK_F4) {
        TakeScreenshot();
    } else if (key == VK_OEM_3 && App.chatMode == 0) {
        App.commandInput = !App.commandInput;
        // The toggle key has already queued its own key-down and character. Clearing them keeps
        // that character out of the newly opened line.
        if (App.commandInput) {
            App.messageInput.clear();
        }
    }
}

LRESULT SystemCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Windows uses the low four bits of the command itself, so they are masked off before
    // comparing. Returning 0 keeps the screen saver from starting.
    if ((wParam & 0xFFF0) == SC_SCREENSAVE) {
        return 0;
    }
    // Moving, sizing and menus run their own loop inside this call, so the input devices are
    // acquired again only after it returns.
    const LRESULT result = DefWindowProcA(window, message, wParam, lParam);
    if (App.mainWnd) {
        QV.input.AcquireDevices();
    }
    return result;
}

// Closes a text line without using it.
bool EscapeReleased() {
    if (!(TheMap.keyState[VK_ESCAPE] & kReleased)) {
        return false;
    }
    TheMap.keyState[VK_ESCAPE] &= ~kReleased;
    App.messageInput.clear();
    return true;
}

bool EnterReleased() {
    if (!(TheMap.keyState[VK_RETURN] & kReleased)) {
        return false;
    }
    TheMap.keyState[VK_RETURN] &= ~kReleased;
    return true;
}

} // namespace

// UserDataFolder must end with a separator, since the names are appended directly.
// CreateDirectoryA just fails when the folder exists, so its result isn't needed.
void TakeScreenshot() {
    const std::string folder = UserDataFolder + "ScreenShots\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    QV.DumpScreenshot(plat::ResolvePath(folder + "screen").c_str());
}

// Cases that break still reach DefWindowProcA; cases that return have the final word on their
// message.
LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_SIZE:
    case WM_DISPLAYCHANGE:
        MarkCursorStale();
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_ACTIVE || LOWORD(wParam) == WA_CLICKACTIVE) {
            ReleaseGuiMouse();
            MarkCursorStale();
        }
        return QV.device ? QV.eventHandlers.Activate(window, message, wParam, lParam) : 0;
    case WM_PAINT:
        return 1;
    case WM_CLOSE:
        // Set before the engine shuts down; MouseLook tests it and leaves the camera alone.
        App.quitRequested = true;
        QV.Shutdown();
        DestroyWindow(window);
        PostQuitMessage(0);
        return 0;
    case WM_SETCURSOR:
        RefreshCursor();
        // A nonzero result stops Windows from putting the class cursor back.
        return 1;
    case WM_NCHITTEST:
        // In full screen every point counts as client area, so no border or caption can start a
        // move or resize.
        if (!QV.config.windowed) {
            return HTCLIENT;
        }
        break;
    case WM_KEYDOWN:
        TheMap.keyState[wParam & 0xFF] |= kWentDown;
        App.messageInput.push_back(kTypedKey + static_cast<int32_t>(wParam & 0xFF));
        break;
    case WM_KEYUP:
        KeyReleased(wParam);
        break;
    case WM_CHAR:
        App.messageInput.push_back(static_cast<int32_t>(wParam & 0xFF));
        break;
    case WM_SYSCOMMAND:
        return SystemCommand(window, message, wParam, lParam);
    case WM_MOUSEWHEEL:
        // WHEEL_DELTA is 120 per notch, so a delta of -240 gives -2.0.
        WheelNotches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
        break;
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
        return QV.eventHandlers.EnterMenuLoop(window, message, wParam, lParam);
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE:
        QV.eventHandlers.Resize(window, message, wParam, lParam);
        return QV.eventHandlers.ExitMenuLoop(window, message, wParam, lParam);
    case WM_POWERBROADCAST:
        if (wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMRESUMESUSPEND) {
            return 1;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void EditTextLine(std::string& text, std::vector<int32_t>& input) {
    // Editing starts at the end of the text. With "abc", the entries Left, 'x', Home, Delete give
    // "abxc" and then "bxc".
    size_t cursor = text.size();
    for (const int32_t entry : input) {
        // kRight may step past the end; this brings the cursor back before the next entry uses it.
        cursor = std::min(cursor, text.size());
        // Control characters fall through here. Backspace queues both 263 and the character 8, and
        // only the 263 erases.
        if (entry >= 32 && entry <= 255 && entry != '%' && entry != '^' && entry != '\\') {
            text.insert(cursor, 1, static_cast<char>(entry));
            ++cursor;
        } else if (entry == kBackspace && cursor > 0) {
            text.erase(--cursor, 1);
        } else if (entry == kLeft && cursor > 0) {
            --cursor;
        } else if (entry == kRight) {
            ++cursor;
        } else if (entry == kHome) {
            cursor = 0;
        } else if (entry == kEnd) {
            cursor = text.size();
        } else if (entry == kDelete && cursor < text.size()) {
            text.erase(cursor, 1);
        }
    }
    input.clear();
}

// Chat comes before the console, and both before the bindings. Each open line returns early, so
// typing in it doesn't run bound commands in that pass.
void CMainWnd::DispatchKeys() {
    const int32_t mode = ActiveGuiServices().CurrentInputMode(true);
    if (App.chatMode != 0) {
        if (EscapeReleased()) {
            App.chatMode = 0;
            App.chatText.clear();
        } else if (EnterReleased()) {
            EndChatInput(App, true);
        } else {
            EditTextLine(App.chatText, App.messageInput);
        }
        return;
    }
    if (App.commandInput) {
        if (EscapeReleased()) {
            App.commandInput = false;
            App.consoleText.clear();
        } else if (EnterReleased()) {
            EndCommandInput(App, true);
        } else {
            EditTextLine(App.consoleText, App.messageInput);
        }
        return;
    }
    if (mode != 0 || !ActiveGuiServices().BattleTerrainLoaded()) {
        return;
    }
    for (auto& [key, commands] : keyBindings) {
        if (!(TheMap.keyState[key] & kReleased)) {
            continue;
        }
        // Cleared before the commands run, so one release runs the key's list once, in its stored
        // order.
        TheMap.keyState[key] &= ~kReleased;
        for (const GameCommand& command : commands) {
            ActiveGuiServices().HandleUserCommand(command);
        }
    }
}
