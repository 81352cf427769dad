// An SDL window with an OpenGL 3.3 core context. The device draws into its own
// framebuffers and shows the back buffer in the window at Present. The window
// stays hidden when VUX_HEADLESS is set.
#pragma once

#include "platform/win32/WinTypes.h"

#include <memory>

struct SDL_Window;

namespace plat::gld3d {

class GlContext {
public:
    // Null, with the reason logged, when no such context can be made.
    static std::unique_ptr<GlContext> Open(UINT width, UINT height);
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
    ~GlContext();

    void MakeCurrent();
    void ResizeWindow(UINT width, UINT height);
    // Copies the framebuffer's colour (rows top first) to the window and swaps.
    void Show(unsigned framebuffer, UINT width, UINT height);

private:
    GlContext(SDL_Window* window, void* context) : window_(window), context_(context) {}

    SDL_Window* window_;
    void* context_;
};

} // namespace plat::gld3d
