/*
 * Copies pixels between a render target's OpenGL texture and the surface memory that callers lock.
 * Both directions choose one of three paths by format: float formats in their own OpenGL layout,
 * 32-bit formats as B,G,R,A bytes, and 16-bit formats, which are packed by hand on reading but
 * unpacked by OpenGL on writing. Other formats are logged and refused before any pixel moves. The
 * lock hooks make the context current first, since both copies issue OpenGL calls.
 */
#include "platform/d3d9/gl/GlSurfaceTarget.h"

#include "platform/d3d9/FormatLayout.h"
#include "platform/d3d9/gl/GlApi.h"
#include "platform/d3d9/gl/GlFormats.h"
#include "platform/win32/Log.h"

#include <algorithm>
#include <vector>

namespace plat::gld3d {

namespace {

bool Wide(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

bool Narrow(D3DFORMAT format) {
    return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5;
}

bool RefuseFormat(D3DFORMAT format) {
    plat::Log("Direct3D (gl): render target format " + std::to_string(format) +
              " is not kept in step with its memory");
    return false;
}

// Keeps the top bits of each channel and turns alpha into one bit at the halfway point. Opaque
// pure blue, bytes 255, 0, 0, 255, becomes 0x001F in R5G6B5 and 0x801F in the 1-5-5-5 formats.
uint16_t Pack(const uint8_t* bgra, D3DFORMAT format) {
    if (format == D3DFMT_R5G6B5) {
        return static_cast<uint16_t>((bgra[2] >> 3) << 11 | (bgra[1] >> 2) << 5 | (bgra[0] >> 3));
    }
    return static_cast<uint16_t>((bgra[3] >= 128 ? 0x8000 : 0) | (bgra[2] >> 3) << 10 |
                                 (bgra[1] >> 3) << 5 | (bgra[0] >> 3));
}

} // namespace

bool GlSurfaceTarget::Read(plat::memd3d::PixelStore& store) {
    const D3DFORMAT format = store.Shape().format;
    std::vector<uint8_t>& bytes = store.Bytes();
    if (GlFormat gl; GlFloatTarget(format, gl)) {
        // The row length is counted in texels, so the pitch in bytes is divided by the size of one
        // texel.
        target_.Read(gl.format, gl.type, bytes.data(),
                     store.Pitch() / plat::d3d9::LayoutOf(format).blockBytes);
        return true;
    }
    if (Wide(format)) {
        target_.ReadColour(bytes.data(), store.Pitch());
        return true;
    }
    if (!Narrow(format)) {
        return RefuseFormat(format);
    }
    const UINT width = target_.Width();
    // The target is read as tightly packed 32-bit pixels first, then packed row by row, because
    // the store's rows are 16-bit and follow its own pitch.
    std::vector<uint8_t> wide(static_cast<size_t>(width) * 4 * target_.Height());
    target_.ReadColour(wide.data(), width * 4);
    for (UINT y = 0; y < target_.Height(); ++y) {
        uint8_t* row = bytes.data() + static_cast<size_t>(y) * store.Pitch();
        for (UINT x = 0; x < width; ++x) {
            const uint16_t v = Pack(&wide[(static_cast<size_t>(y) * width + x) * 4], format);
            // Low byte first, the order in which Direct3D lays out 16-bit pixels.
            row[2 * x] = static_cast<uint8_t>(v & 0xFF);
            row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
        }
    }
    return true;
}

bool GlSurfaceTarget::Write(const plat::memd3d::PixelStore& store) {
    // Comes before the direct texture binds below, which bypass the bindings GlTextureCache has
    // recorded.
    context_.Disturb();
    const D3DFORMAT format = store.Shape().format;
    if (GlFormat gl; GlFloatTarget(format, gl)) {
        glBindTexture(GL_TEXTURE_2D, target_.ColourTexture());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(target_.Width()),
                        static_cast<GLsizei>(target_.Height()), gl.format, gl.type,
                        store.Bytes().data());
        return true;
    }
    if (!Wide(format) && !Narrow(format)) {
        return RefuseFormat(format);
    }
    // The type must go with the layout passed below: 5_6_5 with GL_RGB puts red in the top bits,
    // while 1_5_5_5_REV with GL_BGRA puts blue in the lowest five and alpha in the top bit.
    const GLenum type = Wide(format)              ? GL_UNSIGNED_BYTE
                        : format == D3DFMT_R5G6B5 ? GL_UNSIGNED_SHORT_5_6_5
                                                  : GL_UNSIGNED_SHORT_1_5_5_5_REV;
    glBindTexture(GL_TEXTURE_2D, target_.ColourTexture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Counted in pixels, not bytes: a 16-bit surface with a pitch of 208 gives 104, even if it is
    // only 100 pixels wide.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(store.Pitch() / (Wide(format) ? 4 : 2)));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(target_.Width()),
                    static_cast<GLsizei>(target_.Height()),
                    format == D3DFMT_R5G6B5 ? GL_RGB : GL_BGRA, type, store.Bytes().data());
    // Unpack settings belong to the context, so a leftover row length would skew later uploads
    // that do not set their own.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return true;
}

void GlSurfaceTarget::BeforeLock(plat::memd3d::PixelStore& store) {
    context_.MakeCurrent();
    Read(store);
}

void GlSurfaceTarget::AfterUnlock(plat::memd3d::PixelStore& store) {
    context_.MakeCurrent();
    Write(store);
}

} // namespace plat::gld3d
