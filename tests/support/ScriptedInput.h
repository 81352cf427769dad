// Input events pushed into SDL's queue as the devices would see them, and
// virtual joysticks, so that tests need no keyboard, mouse or controller.
#pragma once

#include <SDL.h>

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

} // namespace scripted
