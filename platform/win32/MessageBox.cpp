/*
 * Answers a message box with a button id, from an SDL dialog when a display seems to be there.
 * Without one, or when the dialog yields no button, MessageBoxA logs the text and returns the
 * answer stored by SetMessageBoxAnswer, or else the first button's id.
 */
#include "platform/win32/MessageBox.h"

#include "platform/win32/Log.h"

#include <SDL.h>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::atomic<int> gAnswer{0}; // 0: the first button

struct Button {
    int id;
    const char* label;
};

// The order matters, since the first button is both the Return key's default and the fallback
// answer. Unlisted styles get OK, so the list is never empty.
std::vector<Button> ButtonsOf(UINT style) {
    switch (style & 0xF) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default:
        return {{IDOK, "OK"}};
    }
}

bool HasDisplay() {
    // The variable only has to exist; even an empty value turns the dialogs off.
    if (std::getenv("VUX_HEADLESS"))
        return false;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy"))
        return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

Uint32 SdlFlags(UINT style) {
    // The icon sits in the second hex digit and the buttons in the first: style 0x34 gives 0x30, a
    // warning, here and 0x4, Yes and No, in ButtonsOf.
    switch (style & 0xF0) {
    case MB_ICONHAND:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

std::optional<int> ShowDialog(const char* text, const char* caption, UINT style,
                              const std::vector<Button>& buttons) {
    std::vector<SDL_MessageBoxButtonData> data;
    for (const Button& b : buttons)
        data.push_back({0, b.id, b.label});
    data.front().flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    const SDL_MessageBoxData box{SdlFlags(style), nullptr,  caption,
                                 text,            static_cast<int>(data.size()), data.data(),
                                 nullptr};
    int pressed = 0;
    // Button ids start at 1, so zero or less means the dialog was closed without choosing a
    // button.
    if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed <= 0)
        return std::nullopt;
    return pressed;
}

} // namespace

int MessageBoxA(HWND, const char* text, const char* caption, UINT style) {
    text = text ? text : "";
    caption = caption ? caption : "";
    const auto buttons = ButtonsOf(style);
    if (HasDisplay()) {
        if (auto pressed = ShowDialog(text, caption, style, buttons))
            return *pressed;
    }
    // Zero can mean "nothing set" because no button has that id.
    const int answer = gAnswer.load() ? gAnswer.load() : buttons.front().id;
    plat::Log(std::string("message box \"") + caption + "\": " + text + " -> answer " +
              std::to_string(answer));
    return answer;
}

namespace plat {

void SetMessageBoxAnswer(std::optional<int> answer) { gAnswer.store(answer.value_or(0)); }

} // namespace plat
