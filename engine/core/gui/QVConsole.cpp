/*
 * Turns keyboard input into console actions, once per Update: it slides the panel, collects key
 * codes, passes each one to HandleCode and then draws if the console is open. While closed, a
 * single code comes from the current key state and can only open the console; while open, codes
 * come from the keyboard's DirectInput buffer and edit the line, walk the history or scroll the
 * log. Enter and Leave switch between the two modes, and releasePending keeps a key still held
 * after closing from opening it again.
 */
#include "engine/core/gui/QVConsole.h"

#include "engine/core/QVEngine.h"
#include "engine/core/gui/QVConsoleKeys.h"

#include <algorithm>

namespace Quorvane {
namespace {

constexpr long kToggleDik = 41;
constexpr long kEscapeDik = 1;
// Reads made while waiting for a toggle key's release before giving up; the
// release latch then keeps a held key from toggling the console again.
constexpr int32_t kNoKeyReads = 64;

} // namespace

QVConsole::QVConsole() {
    RegisterAllCommands();
}

void QVConsole::RegisterCommand(const std::string& name, const std::string& help,
                                QVConsoleCommand function) {
    commands.push_back({name, help, function});
}

// Without a viewport the hidden position equals the open one, 0, so nothing slides.
float QVConsole::HiddenTop() const {
    return QV.activeViewport ? -QV.activeViewport->height : 0.0f;
}

// Gives -1 when the log is empty.
int32_t QVConsole::NewestLine() const {
    return QV.log.GetCount() - 1;
}

bool QVConsole::ShiftDown() const {
    const uint8_t* keys = QV.input.keyboardState;
    return keys && (keys[42] || keys[54]);
}

// Polls the devices until the key reads as up, so the press that toggled the console is over
// before Enter or Leave goes on.
void QVConsole::NoKey(long dik) {
    for (int32_t reads = 0; reads < kNoKeyReads && QV.input.IsKeyPressed(static_cast<uint8_t>(dik));
         ++reads) {
        QV.input.ReadDevices();
    }
}

void QVConsole::Enter() {
    isOpen = 1;
    NoKey(kToggleDik);
    NoKey(kEscapeDik);
    scrollLine = NewestLine();
    QVInputDevice* keyboard = QV.input.FindFirstDevice(INPUT_DEVICE_KEYBOARD);
    if (!keyboard || !keyboard->device) {
        return;
    }
    // DirectInput refuses a new buffer size while the device is acquired, so it is released first.
    // The default size is 0, which would leave GetKeyBuf without events.
    keyboard->device->Unacquire();
    DIPROPDWORD size{};
    size.diph.dwSize = sizeof(DIPROPDWORD);
    size.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    size.diph.dwObj = 0;
    size.diph.dwHow = DIPH_DEVICE;
    size.dwData = 256;
    if (SUCCEEDED(keyboard->device->SetProperty(DIPROP_BUFFERSIZE, &size.diph))) {
        keyboard->device->Acquire();
    }
}

void QVConsole::Leave() {
    isOpen = 0;
    NoKey(kToggleDik);
    NoKey(kEscapeDik);
    top = HiddenTop();
    releasePending = true;
}

int32_t QVConsole::GetKeyBuf(uint8_t* codes) {
    QVInputDevice* keyboard = QV.input.FindFirstDevice(INPUT_DEVICE_KEYBOARD);
    if (!isOpen || !keyboard || !keyboard->device) {
        return 0;
    }
    DIDEVICEOBJECTDATA events[kMaxKeyCodes];
    DWORD count = kMaxKeyCodes;
    // count goes in as the capacity of events and comes back as the number read; with flags 0
    // those events leave the buffer.
    if (keyboard->device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0) != DI_OK) {
        return 0;
    }
    int32_t written = 0;
    const bool shifted = ShiftDown();
    for (DWORD i = 0; i < count && i < kMaxKeyCodes; ++i) {
        if (events[i].dwData & 0x80) {
            continue;
        }
        const uint8_t code = ConsoleKeyCode(static_cast<uint8_t>(events[i].dwOfs), shifted);
        if (code) {
            codes[written++] = code;
        }
    }
    return written;
}

uint8_t QVConsole::PushedKey() {
    const uint8_t* keys = QV.input.keyboardState;
    if (!keys) {
        return 0;
    }
    uint8_t result = 0;
    const bool shifted = ShiftDown();
    for (int32_t dik = 0; dik < 256; ++dik) {
        const uint8_t code = ConsoleKeyCode(static_cast<uint8_t>(dik), shifted);
        // Later keys overwrite earlier ones, so the highest key number that has a code wins: with
        // 17 and 41 down the result is the toggle code, with 41 and 57 down it is the space.
        if (keys[dik] && code) {
            result = code;
        }
    }
    return result;
}

// top runs from minus the viewport height when hidden to 0 when open: a height of 600 takes 30
// units of elapsed at kDropSpeed 20. min and max stop the last step at the target. Leave sets top
// directly, so closing does not slide.
void QVConsole::Slide(float elapsed) {
    const float target = isOpen ? 0.0f : HiddenTop();
    if (target > top) {
        top = std::min(target, top + kDropSpeed * elapsed);
    } else if (target < top) {
        top = std::max(target, top - kDropSpeed * elapsed);
    }
}

void QVConsole::Update(float elapsed) {
    blinkTime += elapsed;
    if (followLog == 1) {
        scrollLine = NewestLine();
    }
    Slide(elapsed);
    uint8_t codes[kMaxKeyCodes];
    int32_t count = 0;
    if (isOpen) {
        count = GetKeyBuf(codes);
    } else {
        if (releasePending && !QV.input.IsKeyPressed(kToggleDik) &&
            !QV.input.IsKeyPressed(kEscapeDik)) {
            releasePending = false;
        }
        codes[0] = releasePending ? 0 : PushedKey();
        count = codes[0] ? 1 : 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        HandleCode(codes[i]);
    }
    if (isOpen) {
        Render();
    }
}

void QVConsole::HandleCode(uint8_t code) {
    if (code == QV_CONSOLE_TOGGLE || code == QV_CONSOLE_ESCAPE) {
        if (isOpen) {
            Leave();
        } else {
            Enter();
        }
        return;
    }
    if (isOpen) {
        HandleEditCode(code);
    }
}

void QVConsole::HandleEditCode(uint8_t code) {
    switch (code) {
    case QV_CONSOLE_BACKSPACE:
        if (!commandLine.empty()) {
            commandLine.pop_back();
        }
        return;
    case QV_CONSOLE_ENTER:
        if (!commandLine.empty()) {
            AddToHistory(commandLine);
            historyCursor = historyCount;
            // The copy keeps the argument intact should a command change commandLine through
            // QV.console.
            const std::string line = commandLine;
            InterpretCommand(line);
            commandLine.clear();
        }
        return;
    case QV_CONSOLE_TAB:
        SearchCommands(std::string(commandLine));
        return;
    case QV_CONSOLE_UP:
        HistoryUp();
        return;
    case QV_CONSOLE_DOWN:
        HistoryDown();
        return;
    default:
        break;
    }
    if (code >= 32 && code <= 125) {
        // One column is left for the prompt sign: with lineChars 80, 79 characters fit; with 0,
        // none.
        if (static_cast<int32_t>(commandLine.size()) < lineChars - 1) {
            commandLine.push_back(static_cast<char>(code));
        }
        return;
    }
    HandleScrollCode(code);
}

void QVConsole::HandleScrollCode(uint8_t code) {
    switch (code) {
    case QV_CONSOLE_HOME:
        scrollLine = 0;
        followLog = 0;
        break;
    case QV_CONSOLE_PAGE_UP:
        scrollLine = std::max(scrollLine - 10, 0);
        if (scrollLine != NewestLine()) {
            followLog = 0;
        }
        break;
    case QV_CONSOLE_END:
        scrollLine = NewestLine();
        followLog = 1;
        break;
    case QV_CONSOLE_PAGE_DOWN:
        scrollLine += 10;
        // Landing exactly on the newest line does not resume following: with the newest at 25,
        // going from 15 to 25 leaves it off, and the next press clamps 35 to 25 and turns it on.
        if (scrollLine > NewestLine()) {
            scrollLine = NewestLine();
            followLog = 1;
        }
        break;
    default:
        break; // Left and Right have no action
    }
}

void QVConsole::HistoryUp() {
    // With nothing entered yet this reads slot 0, still an empty string, and so blanks the line.
    historyCursor = std::max(historyCursor - 1, 0);
    commandLine = history[static_cast<size_t>(historyCursor)];
}

void QVConsole::HistoryDown() {
    // A cursor equal to historyCount stands past the newest entry. It can reach 32, one beyond the
    // array, so that case must be caught before indexing.
    historyCursor = std::min(historyCursor + 1, historyCount);
    if (historyCursor == historyCount) {
        commandLine.clear();
    } else {
        commandLine = history[static_cast<size_t>(historyCursor)];
    }
}

} // namespace Quorvane
