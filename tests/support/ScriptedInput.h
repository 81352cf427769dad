// Input events pushed into SDL's queue as the devices would see them, and
// virtual joysticks, so that tests need no keyboard, mouse or controller.
// A script of player steps (click a named widget, press a key, wait frames,
// expect a layout, screen or variable) runs over a game that answers the
// `Road` questions; its input goes through the window's message pump.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace scripted {

inline void Push(SDL_Event event) {
    SDL_PushEvent(&event);
}

inline void Key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    Push(e);
}

inline void Motion(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    Push(e);
}

inline void Button(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    Push(e);
}

inline void Wheel(int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    Push(e);
}

inline void FocusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(e);
}

// A virtual SDL joystick with four buttons that lives as long as the object.
class VirtualJoystick {
public:
    VirtualJoystick(SDL_JoystickType type, int axes, int hats = 0) {
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = static_cast<Uint16>(type);
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = 4;
        desc.nhats = static_cast<Uint16>(hats);
        desc.name = "Scripted stick";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        handle_ = SDL_JoystickOpen(index_);
    }
    ~VirtualJoystick() {
        SDL_JoystickClose(handle_);
        SDL_JoystickDetachVirtual(index_);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    VirtualJoystick(const VirtualJoystick&) = delete;
    VirtualJoystick& operator=(const VirtualJoystick&) = delete;
    SDL_Joystick* handle() const { return handle_; }

private:
    int index_ = -1;
    SDL_Joystick* handle_ = nullptr;
};

// What a script asks of the game it drives.
class Road {
public:
    virtual ~Road() = default;
    // The SDL window the events are addressed to.
    virtual Uint32 WindowId() = 0;
    // One pass of the message pump and frame; false once the game has ended.
    virtual bool Pass() = 0;
    // The centre of the named, shown layout or screen widget; false when
    // none is shown.
    virtual bool WidgetCentre(const std::string& name, int& x, int& y) = 0;
    virtual bool LayoutOpen(const std::string& name) = 0;
    virtual bool ScreenOpen(const std::string& name) = 0;
    virtual std::string Variable(const std::string& name) = 0;
    // Called after each step that passed (a screenshot, say).
    virtual void AfterStep() {}
};

struct Step {
    enum Kind { Click, Press, Wait, ExpectLayout, ExpectScreen, ExpectVariable } kind;
    // The widget, layout, screen or variable.
    std::string name;
    // The variable's expected value; any non-empty value when empty.
    std::string value;
    SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
    int frames = 0;
};

inline Step MakeStep(Step::Kind kind, std::string name = {}, std::string value = {},
                     SDL_Scancode key = SDL_SCANCODE_UNKNOWN, int frames = 0) {
    return Step{kind, std::move(name), std::move(value), key, frames};
}
inline Step ClickOn(std::string widget) {
    return MakeStep(Step::Click, std::move(widget));
}
inline Step PressKey(SDL_Scancode key) {
    return MakeStep(Step::Press, {}, {}, key);
}
inline Step WaitFrames(int frames) {
    return MakeStep(Step::Wait, {}, {}, SDL_SCANCODE_UNKNOWN, frames);
}
inline Step ExpectLayout(std::string name) {
    return MakeStep(Step::ExpectLayout, std::move(name));
}
inline Step ExpectScreen(std::string name) {
    return MakeStep(Step::ExpectScreen, std::move(name));
}
inline Step ExpectVariable(std::string name, std::string value = {}) {
    return MakeStep(Step::ExpectVariable, std::move(name), std::move(value));
}

// Frames an expectation may take to come true (a scenario loads in one).
inline constexpr int kExpectFrames = 30;

inline void PushPointer(Uint32 window, Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = window;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.windowID = window;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    Push(e);
}

inline void PushKey(Uint32 window, SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    Push(e);
}

inline bool Holds(Road& road, const Step& step) {
    switch (step.kind) {
    case Step::ExpectLayout:
        return road.LayoutOpen(step.name);
    case Step::ExpectScreen:
        return road.ScreenOpen(step.name);
    default: {
        const std::string value = road.Variable(step.name);
        return step.value.empty() ? !value.empty() : value == step.value;
    }
    }
}

// Runs one step; empty when it passed, else what went wrong.
inline std::string RunStep(Road& road, const Step& step) {
    switch (step.kind) {
    case Step::Click: {
        int x = 0, y = 0;
        if (!road.WidgetCentre(step.name, x, y))
            return "no widget " + step.name + " to click";
        PushPointer(road.WindowId(), SDL_MOUSEMOTION, x, y);
        if (!road.Pass())
            return "the game ended before the click on " + step.name;
        PushPointer(road.WindowId(), SDL_MOUSEBUTTONDOWN, x, y);
        PushPointer(road.WindowId(), SDL_MOUSEBUTTONUP, x, y);
        road.Pass();
        return {};
    }
    case Step::Press:
        PushKey(road.WindowId(), step.key, true);
        if (!road.Pass())
            return "the game ended on a key press";
        PushKey(road.WindowId(), step.key, false);
        road.Pass();
        return {};
    case Step::Wait:
        for (int frame = 0; frame < step.frames; ++frame)
            if (!road.Pass())
                return "the game ended while waiting";
        return {};
    default:
        for (int frame = 0; frame < kExpectFrames; ++frame) {
            if (Holds(road, step))
                return {};
            if (!road.Pass())
                break;
        }
        return "expected " + step.name + (step.value.empty() ? "" : " = " + step.value) +
               ", not there";
    }
}

// Runs the steps in order; empty when all passed, else the first failure
// with its step number.
inline std::string RunScript(Road& road, const std::vector<Step>& steps) {
    for (size_t n = 0; n < steps.size(); ++n) {
        const std::string failure = RunStep(road, steps[n]);
        if (!failure.empty())
            return "step " + std::to_string(n + 1) + ": " + failure;
        road.AfterStep();
    }
    return {};
}

} // namespace scripted
