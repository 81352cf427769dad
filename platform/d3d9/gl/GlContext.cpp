/*
 * Makes the OpenGL context on a hidden window and presents through the platform window. Open
 * builds the context, MakeCurrent moves it to the platform window while that exists and to the
 * hidden one otherwise, and Show copies a framebuffer to the window and swaps. The platform window
 * is remembered by id and looked up again, since it may be destroyed first.
 */
#include "platform/d3d9/gl/GlContext.h"

#include "platform/d3d9/gl/GlApi.h"
#include "platform/win32/Log.h"
#include "platform/win32/WindowRegistry.h"

#include <SDL2/SDL.h>

namespace plat::gld3d {

namespace {

std::unique_ptr<GlContext> Fail(const char* what) {
    plat::Log(std::string("Direct3D (gl): ") + what + ": " + SDL_GetError());
    return nullptr;
}

} // namespace

std::unique_ptr<GlContext> GlContext::Open(HWND window) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return Fail("no video");
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* home = SDL_CreateWindow("VUXKT", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!home) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Fail("no window");
    }
    SDL_GLContext context = SDL_GL_CreateContext(home);
    if (!context) {
        SDL_DestroyWindow(home);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Fail("no OpenGL 3.3 core context");
    }
    // Acts on the current context, which SDL_GL_CreateContext has just made current. With 0, swaps
    // do not wait for the display's refresh.
    SDL_GL_SetSwapInterval(0);
    SDL_Window* shown = plat::SdlWindowOf(window);
    return std::unique_ptr<GlContext>(
        new GlContext(home, context, shown ? SDL_GetWindowID(shown) : 0));
}

GlContext::~GlContext() {
    // The context is released before it is deleted, and the window and video subsystem it depends
    // on go after it.
    SDL_GL_MakeCurrent(home_, nullptr);
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(home_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SDL_Window* GlContext::Window() const {
    // SDL finds no window for the id of a destroyed one, so the result is null and no stale
    // pointer is kept. Id 0 stands for a device made without a window.
    return windowId_ ? SDL_GetWindowFromID(windowId_) : nullptr;
}

void GlContext::MakeCurrent() {
    // Only this call makes the context current after Open, and SDL drops the
    // current context of a window it destroys: a context still current is
    // current on the window it was last made current on, and draws skip the
    // window lookup.
    if (madeCurrentOn_ && SDL_GL_GetCurrentContext() == context_) {
        return;
    }
    SDL_Window* target = Window();
    if (!target) {
        target = home_;
    }
    if (SDL_GL_GetCurrentContext() != context_ || SDL_GL_GetCurrentWindow() != target) {
        SDL_GL_MakeCurrent(target, context_);
    }
    madeCurrentOn_ = target;
}

void GlContext::Show(unsigned framebuffer, UINT width, UINT height) {
    SDL_Window* window = Window();
    if (!window) {
        return;
    }
    MakeCurrent();
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GL_GetDrawableSize(window, &windowWidth, &windowHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor rectangle would otherwise clip the blit.
    glDisable(GL_SCISSOR_TEST);
    // The destination runs from windowHeight down to 0 because OpenGL puts row 0 at the bottom:
    // with a window 1200 pixels high, source row 0 lands at the top edge, 1200.
    glBlitFramebuffer(0, 0, static_cast<GLint>(width), static_cast<GLint>(height), 0, windowHeight,
                      windowWidth, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(window);
    // Leaves both the read and the draw binding on the shown framebuffer, so later draws do not go
    // to the window.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

} // namespace plat::gld3d
