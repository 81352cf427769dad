#include "platform/d3d9/gl/GlFixedStates.h"

#include "platform/d3d9/gl/GlApi.h"

namespace plat::gld3d {

namespace {

void Enable(GLenum capability, bool on) {
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

GLenum Compare(DWORD func) {
    switch (func) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

GLenum BlendFactor(DWORD blend) {
    static constexpr GLenum kFactors[] = {GL_ZERO,
                                          GL_ZERO,
                                          GL_ONE,
                                          GL_SRC_COLOR,
                                          GL_ONE_MINUS_SRC_COLOR,
                                          GL_SRC_ALPHA,
                                          GL_ONE_MINUS_SRC_ALPHA,
                                          GL_DST_ALPHA,
                                          GL_ONE_MINUS_DST_ALPHA,
                                          GL_DST_COLOR,
                                          GL_ONE_MINUS_DST_COLOR,
                                          GL_SRC_ALPHA_SATURATE,
                                          GL_SRC_ALPHA,
                                          GL_ONE_MINUS_SRC_ALPHA,
                                          GL_CONSTANT_COLOR,
                                          GL_ONE_MINUS_CONSTANT_COLOR};
    return blend < std::size(kFactors) ? kFactors[blend] : GL_ONE;
}

GLenum BlendEquation(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

GLenum StencilOp(DWORD op) {
    static constexpr GLenum kOps[] = {GL_KEEP, GL_KEEP,   GL_ZERO,      GL_REPLACE,  GL_INCR,
                                      GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op < std::size(kOps) ? kOps[op] : GL_KEEP;
}

void Blending(const plat::memd3d::DeviceState& s) {
    const auto& r = s.render;
    Enable(GL_BLEND, r[D3DRS_ALPHABLENDENABLE] != 0);
    if (!r[D3DRS_ALPHABLENDENABLE]) {
        return;
    }
    GLenum src = BlendFactor(r[D3DRS_SRCBLEND]);
    GLenum dst = BlendFactor(r[D3DRS_DESTBLEND]);
    if (r[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA) {
        src = GL_ONE_MINUS_SRC_ALPHA;
        dst = GL_SRC_ALPHA;
    }
    const bool separate = r[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
    glBlendFuncSeparate(src, dst, separate ? BlendFactor(r[D3DRS_SRCBLENDALPHA]) : src,
                        separate ? BlendFactor(r[D3DRS_DESTBLENDALPHA]) : dst);
    glBlendEquationSeparate(BlendEquation(r[D3DRS_BLENDOP]),
                            BlendEquation(separate ? r[D3DRS_BLENDOPALPHA] : r[D3DRS_BLENDOP]));
    const D3DCOLOR f = r[D3DRS_BLENDFACTOR];
    glBlendColor(((f >> 16) & 0xFF) / 255.0f, ((f >> 8) & 0xFF) / 255.0f, (f & 0xFF) / 255.0f,
                 (f >> 24) / 255.0f);
}

void DepthStencil(const plat::memd3d::DeviceState& s) {
    const auto& r = s.render;
    Enable(GL_DEPTH_TEST, r[D3DRS_ZENABLE] != D3DZB_FALSE);
    glDepthFunc(Compare(r[D3DRS_ZFUNC]));
    glDepthMask(r[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    Enable(GL_STENCIL_TEST, r[D3DRS_STENCILENABLE] != 0);
    glStencilFunc(Compare(r[D3DRS_STENCILFUNC]), static_cast<GLint>(r[D3DRS_STENCILREF]),
                  r[D3DRS_STENCILMASK]);
    glStencilOp(StencilOp(r[D3DRS_STENCILFAIL]), StencilOp(r[D3DRS_STENCILZFAIL]),
                StencilOp(r[D3DRS_STENCILPASS]));
    glStencilMask(r[D3DRS_STENCILWRITEMASK]);
}

// Rows are stored top first, so Direct3D's clockwise triangles are counter-
// clockwise to OpenGL.
void Culling(DWORD mode) {
    Enable(GL_CULL_FACE, mode != D3DCULL_NONE);
    glFrontFace(GL_CCW);
    glCullFace(mode == D3DCULL_CW ? GL_FRONT : GL_BACK);
}

} // namespace

void ApplyFixedStates(const plat::memd3d::DeviceState& s, bool pretransformed) {
    const auto& r = s.render;
    Blending(s);
    DepthStencil(s);
    Culling(r[D3DRS_CULLMODE]);
    const DWORD mask = r[D3DRS_COLORWRITEENABLE];
    glColorMask(mask & D3DCOLORWRITEENABLE_RED, mask & D3DCOLORWRITEENABLE_GREEN,
                mask & D3DCOLORWRITEENABLE_BLUE, mask & D3DCOLORWRITEENABLE_ALPHA);
    glPolygonMode(GL_FRONT_AND_BACK, r[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
    Enable(GL_SCISSOR_TEST, r[D3DRS_SCISSORTESTENABLE] != 0);
    glScissor(s.scissor.left, s.scissor.top, s.scissor.right - s.scissor.left,
              s.scissor.bottom - s.scissor.top);
    const D3DVIEWPORT9& v = s.viewport;
    glViewport(static_cast<GLint>(v.X), static_cast<GLint>(v.Y), static_cast<GLsizei>(v.Width),
               static_cast<GLsizei>(v.Height));
    glDepthRange(pretransformed ? 0.0 : v.MinZ, pretransformed ? 1.0 : v.MaxZ);
    for (GLenum i = 0; i < 6; ++i) {
        Enable(GL_CLIP_DISTANCE0 + i, !pretransformed && ((r[D3DRS_CLIPPLANEENABLE] >> i) & 1u));
    }
}

} // namespace plat::gld3d
