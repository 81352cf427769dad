// An OpenGL 3.3 core context. The device draws into its own framebuffers and
// shows the back buffer at Present in the platform window it was made for;
// the context lives on a hidden window of its own, so a device made without
// a window (or outliving its window) still draws.
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <memory>

struct SDL_Window;

namespace plat::gld3d {

class GlContext {
public:
    // Null, with the reason logged, when no such context can be made.
    // `window` is the platform window to present in, or null for none.
    static std::unique_ptr<GlContext> Open(HWND window);
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
    ~GlContext();

    void MakeCurrent();
    // Code other than the drawer that changes the context's states or
    // bindings says so, so that the drawer sends its own again.
    void Disturb() { ++disturbances_; }
    uint64_t Disturbances() const { return disturbances_; }
    // Copies the framebuffer's colour (rows top first) to the window, scaled
    // to its size, and swaps; does nothing without a window.
    void Show(unsigned framebuffer, UINT width, UINT height);

private:
    GlContext(SDL_Window* home, void* context, uint32_t windowId)
        : home_(home), context_(context), windowId_(windowId) {}
    // The platform window's SDL window while it lives, else null.
    SDL_Window* Window() const;

    SDL_Window* home_;
    void* context_;
    uint32_t windowId_;
    // The window this context was last made current on.
    SDL_Window* madeCurrentOn_ = nullptr;
    uint64_t disturbances_ = 0;
};

} // namespace plat::gld3d
