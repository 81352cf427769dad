/*
 * Creates a single-level colour texture with a framebuffer around it, and reads its pixels back
 * into caller memory. The constructor leaves both objects bound, and destruction and read-back
 * need the same context to be current.
 */
#include "platform/d3d9/gl/GlTarget.h"

#include "platform/d3d9/gl/GlApi.h"
#include "platform/d3d9/gl/GlFormats.h"

namespace plat::gld3d {

GlTarget::GlTarget(UINT width, UINT height, D3DFORMAT format) : width_(width), height_(height) {
    const auto w = static_cast<GLsizei>(width);
    const auto h = static_cast<GLsizei>(height);
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    if (GlFormat gl; GlFloatTarget(format, gl)) {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(gl.internalFormat), w, h, 0, gl.format,
                     gl.type, nullptr);
        // The swizzle affects sampling of the texture, not what is drawn into it or read back.
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, gl.swizzle.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    }
    // The default minifying filter expects mipmaps; with just level 0 present the texture would be
    // incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
}

GlTarget::~GlTarget() {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &colour_);
}

void GlTarget::ReadColour(uint8_t* bgra, UINT pitch) const {
    Read(GL_BGRA, GL_UNSIGNED_BYTE, bgra, pitch / 4);
}

void GlTarget::Read(uint32_t format, uint32_t type, void* pixels, UINT rowLength) const {
    // Binding the read side alone leaves the framebuffer being drawn into as it was.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(rowLength));
    glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), format, type,
                 pixels);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

} // namespace plat::gld3d
