/*
 * Keeps a Direct3D depth surface as an OpenGL texture that can be attached to a framebuffer or
 * sampled. The constructor picks the matching OpenGL format and allocates the texture; BeforeLock
 * reads its contents into the surface's memory and AfterUnlock writes that memory back. Both
 * transfers use the format and type chosen at construction.
 */
#include "platform/d3d9/gl/GlDepthTarget.h"

#include "platform/d3d9/gl/GlApi.h"
#include "platform/win32/Log.h"

#include <string>
#include <utility>
#include <vector>

namespace plat::gld3d {

namespace {

// The internal format is how OpenGL stores the values; format and type describe them in memory
// during transfers. The stencil flag decides the attachment point in Attach.
struct DepthFormat {
    GLenum internal;
    bool stencil;
    GLenum format;
    GLenum type;
};

// False for a format that is not a depth format.
bool DepthFormatOf(D3DFORMAT format, DepthFormat& out) {
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        out = {GL_DEPTH_COMPONENT16, false, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT};
        return true;
    case D3DFMT_D24X8:
    case D3DFMT_D32:
        out = {GL_DEPTH_COMPONENT24, false, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
        return true;
    case D3DFMT_D32F_LOCKABLE:
        out = {GL_DEPTH_COMPONENT32F, false, GL_DEPTH_COMPONENT, GL_FLOAT};
        return true;
    case D3DFMT_D24S8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D15S1:
        out = {GL_DEPTH24_STENCIL8, true, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
        return true;
    case D3DFMT_D24FS8:
        out = {GL_DEPTH32F_STENCIL8, true, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV};
        return true;
    default:
        return false;
    }
}

} // namespace

GlDepthTarget::GlDepthTarget(GlContext& context, D3DFORMAT format, UINT width, UINT height)
    : context_(context) {
    DepthFormat depth{};
    // An unsuitable format is logged and leaves the object without a texture.
    if (!DepthFormatOf(format, depth)) {
        plat::Log("Direct3D (gl): format " + std::to_string(format) + " is not a depth format");
        return;
    }
    stencil_ = depth.stencil;
    format_ = depth.format;
    type_ = depth.type;
    GLint bound = 0;
    // The texture bound before is put back at the end, so construction does not upset the bindings
    // that draws rely on.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(depth.internal), static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, depth.format, depth.type, nullptr);
    // There is only level 0. Under the default limit, a mipmapping filter would find the texture
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Sampling gives the depth in red, green and blue with alpha 1: a depth of 0.25 reads as
    // (0.25, 0.25, 0.25, 1).
    const GLint depthEverywhere[] = {GL_RED, GL_RED, GL_RED, GL_ONE};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, depthEverywhere);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

GlDepthTarget::~GlDepthTarget() {
    if (texture_) {
        glDeleteTextures(1, &texture_);
    }
}

// Memory rows are whole depth values, so a row holds Pitch() / bytes of them.
void GlDepthTarget::BeforeLock(plat::memd3d::PixelStore& store) {
    context_.MakeCurrent();
    std::vector<uint8_t>& bytes = store.Bytes();
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL counts the row length in values, not bytes: a D16 row of 1280 bytes holds 640.
    // Alignment 1 adds no padding of its own.
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(store.Pitch() / ValueBytes()));
    glGetTexImage(GL_TEXTURE_2D, 0, format_, type_, bytes.data());
    // Back to 0, which means rows as wide as the image, so that later reads are not laid out with
    // this surface's pitch.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

void GlDepthTarget::AfterUnlock(plat::memd3d::PixelStore& store) {
    context_.MakeCurrent();
    // The upload changes the texture binding and unpack settings, so the drawer is told to send
    // its own again.
    context_.Disturb();
    const auto& shape = store.Shape();
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(store.Pitch() / ValueBytes()));
    // Uploads the whole surface, whatever part of it was written during the lock.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(shape.width),
                    static_cast<GLsizei>(shape.height), format_, type_,
                    std::as_const(store).Bytes().data());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

UINT GlDepthTarget::ValueBytes() const {
    return type_ == GL_UNSIGNED_SHORT ? 2 : 4;
}

void GlDepthTarget::Attach(const GlDepthTarget* depth) {
    const GLuint texture = depth ? depth->texture_ : 0;
    const bool stencil = depth && depth->stencil_;
    // Clears both the depth and stencil points of the bound draw framebuffer first. Without this,
    // going from a depth-stencil texture to a depth-only one would leave the old stencil attached
    // beside the new depth. With a null argument, texture 0 below leaves both points empty.
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER,
                           stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                           GL_TEXTURE_2D, texture, 0);
}

} // namespace plat::gld3d
