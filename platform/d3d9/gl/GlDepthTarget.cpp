#include "platform/d3d9/gl/GlDepthTarget.h"

#include "platform/d3d9/gl/GlApi.h"
#include "platform/win32/Log.h"

#include <string>

namespace plat::gld3d {

namespace {

struct DepthFormat {
    GLenum internal;
    bool stencil;
};

// False for a format that is not a depth format.
bool DepthFormatOf(D3DFORMAT format, DepthFormat& out) {
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        out = {GL_DEPTH_COMPONENT16, false};
        return true;
    case D3DFMT_D24X8:
    case D3DFMT_D32:
        out = {GL_DEPTH_COMPONENT24, false};
        return true;
    case D3DFMT_D32F_LOCKABLE:
        out = {GL_DEPTH_COMPONENT32F, false};
        return true;
    case D3DFMT_D24S8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D15S1:
        out = {GL_DEPTH24_STENCIL8, true};
        return true;
    case D3DFMT_D24FS8:
        out = {GL_DEPTH32F_STENCIL8, true};
        return true;
    default:
        return false;
    }
}

} // namespace

GlDepthTarget::GlDepthTarget(D3DFORMAT format, UINT width, UINT height) {
    DepthFormat depth{};
    if (!DepthFormatOf(format, depth)) {
        plat::Log("Direct3D (gl): format " + std::to_string(format) + " is not a depth format");
        return;
    }
    stencil_ = depth.stencil;
    glGenRenderbuffers(1, &renderbuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, depth.internal, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
}

GlDepthTarget::~GlDepthTarget() {
    if (renderbuffer_) {
        glDeleteRenderbuffers(1, &renderbuffer_);
    }
}

void GlDepthTarget::Attach(const GlDepthTarget* depth) {
    const GLuint buffer = depth ? depth->renderbuffer_ : 0;
    const bool stencil = depth && depth->stencil_;
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER,
                              stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, buffer);
}

} // namespace plat::gld3d
