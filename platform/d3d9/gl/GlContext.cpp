#include "platform/d3d9/gl/GlContext.h"

#include "platform/d3d9/gl/GlApi.h"
#include "platform/win32/Log.h"

#include <SDL2/SDL.h>

#include <cstdlib>

namespace plat::gld3d {

namespace {

std::unique_ptr<GlContext> Fail(const char* what) {
    plat::Log(std::string("Direct3D (gl): ") + what + ": " + SDL_GetError());
    return nullptr;
}

Uint32 WindowFlags() {
    const char* headless = std::getenv("VUX_HEADLESS");
    const bool hidden = headless && *headless && std::string_view(headless) != "0";
    return SDL_WINDOW_OPENGL | (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
}

} // namespace

std::unique_ptr<GlContext> GlContext::Open(UINT width, UINT height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return Fail("no video");
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window =
        SDL_CreateWindow("VUXKT", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         static_cast<int>(width), static_cast<int>(height), WindowFlags());
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Fail("no window");
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Fail("no OpenGL 3.3 core context");
    }
    SDL_GL_SetSwapInterval(0);
    return std::unique_ptr<GlContext>(new GlContext(window, context));
}

GlContext::~GlContext() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlContext::MakeCurrent() {
    if (SDL_GL_GetCurrentContext() != context_) {
        SDL_GL_MakeCurrent(window_, context_);
    }
}

void GlContext::ResizeWindow(UINT width, UINT height) {
    SDL_SetWindowSize(window_, static_cast<int>(width), static_cast<int>(height));
}

void GlContext::Show(unsigned framebuffer, UINT width, UINT height) {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GL_GetDrawableSize(window_, &windowWidth, &windowHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, static_cast<GLint>(width), static_cast<GLint>(height), 0, windowHeight,
                      windowWidth, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(window_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

} // namespace plat::gld3d
