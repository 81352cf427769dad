/*
 * Translates Direct3D render states into OpenGL's terms and sends them in five groups: blend,
 * depth, stencil, raster and area. Apply first builds a complete FixedGlState from the device
 * state through the ...Of functions, which make no OpenGL calls. It then compares each group with
 * the one last applied and runs the matching Apply... function where they differ or nothing is
 * known. This holds only while nobody else changes these states; after that Forget must be called
 * before the next Apply.
 */
#include "platform/d3d9/gl/GlFixedStates.h"

#include "platform/d3d9/gl/GlApi.h"

#include <cstring>

namespace plat::gld3d {

namespace {

using RenderStates = std::array<DWORD, D3DRS_STATE_LIMIT>;

// Steps of a 24-bit depth buffer: Direct3D's bias is a fraction of the depth
// range, OpenGL's a count of its smallest steps.
constexpr float kDepthSteps = 16777215.0f;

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
    // D3DCMP_ALWAYS ends up here together with values outside the enumeration, so an unset
    // function lets everything pass.
    default:
        return GL_ALWAYS;
    }
}

GLenum BlendFactor(DWORD blend) {
    // Indexed directly by the D3DBLEND value. Those values start at 1, so entry 0 is a filler, and
    // the order must not change: D3DBLEND_SRCALPHA is 5 and finds GL_SRC_ALPHA. Values past the
    // table give GL_ONE.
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
    // Indexed by the D3DSTENCILOP value, which starts at 1. The saturating operations 4 and 5 map
    // to GL_INCR and GL_DECR, which clamp; the plain ones, 7 and 8, wrap around and need the _WRAP
    // forms.
    static constexpr GLenum kOps[] = {GL_KEEP, GL_KEEP,   GL_ZERO,      GL_REPLACE,  GL_INCR,
                                      GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op < std::size(kOps) ? kOps[op] : GL_KEEP;
}

FixedGlState::Blend BlendOf(const RenderStates& r) {
    FixedGlState::Blend b;
    b.on = r[D3DRS_ALPHABLENDENABLE] != 0;
    // With blending off the other fields stay zero, so changes to factors that have no effect
    // compare equal and send nothing.
    if (!b.on) {
        return b;
    }
    b.src = BlendFactor(r[D3DRS_SRCBLEND]);
    b.dst = BlendFactor(r[D3DRS_DESTBLEND]);
    // This source value sets both factors in Direct3D, so the destination blend state is
    // overridden. It must happen before the alpha factors below, which copy src and dst when alpha
    // isn't separate.
    if (r[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA) {
        b.src = GL_ONE_MINUS_SRC_ALPHA;
        b.dst = GL_SRC_ALPHA;
    }
    const bool separate = r[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
    b.srcAlpha = separate ? BlendFactor(r[D3DRS_SRCBLENDALPHA]) : b.src;
    b.dstAlpha = separate ? BlendFactor(r[D3DRS_DESTBLENDALPHA]) : b.dst;
    b.equation = BlendEquation(r[D3DRS_BLENDOP]);
    // Without separate alpha blending the alpha channel follows the colour operation, and
    // D3DRS_BLENDOPALPHA is ignored.
    b.equationAlpha = BlendEquation(separate ? r[D3DRS_BLENDOPALPHA] : r[D3DRS_BLENDOP]);
    b.factor = r[D3DRS_BLENDFACTOR];
    return b;
}

FixedGlState::Depth DepthOf(const RenderStates& r) {
    // Everything but D3DZB_FALSE turns the test on, D3DZB_USEW included.
    return {r[D3DRS_ZENABLE] != D3DZB_FALSE, Compare(r[D3DRS_ZFUNC]), r[D3DRS_ZWRITEENABLE] != 0};
}

FixedGlState::Stencil StencilOf(const RenderStates& r) {
    // The values fill the struct by position, so they must stay in the order the members of
    // Stencil are declared. Many share a type, and the compiler wouldn't notice two of them
    // swapped.
    return {r[D3DRS_STENCILENABLE] != 0,
            Compare(r[D3DRS_STENCILFUNC]),
            r[D3DRS_STENCILREF],
            r[D3DRS_STENCILMASK],
            StencilOp(r[D3DRS_STENCILFAIL]),
            StencilOp(r[D3DRS_STENCILZFAIL]),
            StencilOp(r[D3DRS_STENCILPASS]),
            r[D3DRS_STENCILWRITEMASK],
            r[D3DRS_TWOSIDEDSTENCILMODE] != 0,
            Compare(r[D3DRS_CCW_STENCILFUNC]),
            StencilOp(r[D3DRS_CCW_STENCILFAIL]),
            StencilOp(r[D3DRS_CCW_STENCILZFAIL]),
            StencilOp(r[D3DRS_CCW_STENCILPASS])};
}

float FloatState(DWORD bits) {
    float f = 0.0f;
    // Direct3D passes float render states as their bit pattern in a DWORD, so the bytes are
    // copied, not converted: 0x3F800000 becomes 1.0, where a cast would give 1065353216.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Rows are stored top first, so Direct3D's clockwise triangles are counter-
// clockwise to OpenGL (the front face stays counter-clockwise).
FixedGlState::Raster RasterOf(const RenderStates& r, bool pretransformed) {
    const DWORD cull = r[D3DRS_CULLMODE];
    // Filled by position, like Stencil. D3DCULL_CW drops clockwise triangles, which are OpenGL's
    // front faces here, hence GL_FRONT. With D3DCULL_NONE the face comes out as GL_BACK but has no
    // effect. The masks keep four colour channels and six clip planes, and pretransformed vertices
    // use no clip planes.
    return {cull != D3DCULL_NONE,
            static_cast<uint32_t>(cull == D3DCULL_CW ? GL_FRONT : GL_BACK),
            static_cast<uint8_t>(r[D3DRS_COLORWRITEENABLE] & 0xF),
            static_cast<uint32_t>(r[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL),
            static_cast<uint8_t>(pretransformed ? 0 : r[D3DRS_CLIPPLANEENABLE] & 0x3F),
            FloatState(r[D3DRS_DEPTHBIAS]),
            FloatState(r[D3DRS_SLOPESCALEDEPTHBIAS])};
}

void ApplyBlend(const FixedGlState::Blend& b) {
    Enable(GL_BLEND, b.on);
    // Factors and equations can stay stale in OpenGL while blending is off. Turning it on changes
    // the group, so Apply comes back here and sends them all.
    if (!b.on) {
        return;
    }
    glBlendFuncSeparate(b.src, b.dst, b.srcAlpha, b.dstAlpha);
    glBlendEquationSeparate(b.equation, b.equationAlpha);
    const D3DCOLOR f = b.factor;
    // D3DCOLOR is packed as ARGB, while glBlendColor takes red first. 0x80FF0000 gives red 1.0,
    // green and blue 0.0 and alpha 128/255, about 0.5.
    glBlendColor(((f >> 16) & 0xFF) / 255.0f, ((f >> 8) & 0xFF) / 255.0f, (f & 0xFF) / 255.0f,
                 (f >> 24) / 255.0f);
}

void ApplyDepth(const FixedGlState::Depth& d) {
    Enable(GL_DEPTH_TEST, d.test);
    glDepthFunc(d.func);
    // With the depth test disabled OpenGL writes no depth whatever this mask says. The mask also
    // governs depth clears, so it outlasts the draw in its effect.
    glDepthMask(d.write ? GL_TRUE : GL_FALSE);
}

// Direct3D's clockwise faces are OpenGL's front faces (see RasterOf).
void ApplyStencil(const FixedGlState::Stencil& s) {
    Enable(GL_STENCIL_TEST, s.test);
    const auto ref = static_cast<GLint>(s.ref);
    glStencilFuncSeparate(GL_FRONT, s.func, ref, s.mask);
    glStencilOpSeparate(GL_FRONT, s.fail, s.depthFail, s.pass);
    // OpenGL keeps separate stencil state for each face. In one-sided mode the back faces must be
    // given the same values as the front, or they would keep those of an earlier two-sided draw.
    // Reference and masks are shared by both faces in either mode.
    if (s.twoSided) {
        glStencilFuncSeparate(GL_BACK, s.ccwFunc, ref, s.mask);
        glStencilOpSeparate(GL_BACK, s.ccwFail, s.ccwDepthFail, s.ccwPass);
    } else {
        glStencilFuncSeparate(GL_BACK, s.func, ref, s.mask);
        glStencilOpSeparate(GL_BACK, s.fail, s.depthFail, s.pass);
    }
    glStencilMask(s.writeMask);
}

void ApplyRaster(const FixedGlState::Raster& r) {
    Enable(GL_CULL_FACE, r.cull);
    // The winding is fixed and the culled face varies instead, so ApplyStencil can rely on what
    // front and back mean.
    glFrontFace(GL_CCW);
    glCullFace(r.cullFace);
    const uint8_t m = r.colourMask;
    glColorMask(m & D3DCOLORWRITEENABLE_RED, m & D3DCOLORWRITEENABLE_GREEN,
                m & D3DCOLORWRITEENABLE_BLUE, m & D3DCOLORWRITEENABLE_ALPHA);
    glPolygonMode(GL_FRONT_AND_BACK, r.polygonMode);
    for (GLenum i = 0; i < 6; ++i) {
        // All six are set each time, so planes enabled by an earlier draw are turned off again.
        Enable(GL_CLIP_DISTANCE0 + i, (r.clipPlanes >> i) & 1u);
    }
    const bool biased = r.depthBias != 0.0f || r.slopeBias != 0.0f;
    Enable(GL_POLYGON_OFFSET_FILL, biased);
    if (biased) {
        // The slope factor passes through unchanged, while the constant part is scaled from a
        // fraction of the depth range to steps: 0.0001 becomes about 1678. Without a bias the old
        // offset may remain, as the capability is off.
        glPolygonOffset(r.slopeBias, r.depthBias * kDepthSteps);
    }
}

void ApplyArea(const FixedGlState::Area& a) {
    Enable(GL_SCISSOR_TEST, a.scissorTest);
    const RECT& s = a.scissor;
    // RECT holds edges and OpenGL wants a size: left 10 and right 110 make a width of 100. As rows
    // are stored top first, top serves as OpenGL's lower edge without a flip, and the viewport's Y
    // below does likewise.
    glScissor(s.left, s.top, s.right - s.left, s.bottom - s.top);
    const D3DVIEWPORT9& v = a.viewport;
    glViewport(static_cast<GLint>(v.X), static_cast<GLint>(v.Y), static_cast<GLsizei>(v.Width),
               static_cast<GLsizei>(v.Height));
    // Pretransformed vertices already carry their final depth, so the full range passes it
    // through; the viewport's MinZ and MaxZ would scale it a second time.
    glDepthRange(a.pretransformed ? 0.0 : v.MinZ, a.pretransformed ? 1.0 : v.MaxZ);
}

} // namespace

bool FixedGlState::Area::operator==(const Area& o) const {
    // RECT and D3DVIEWPORT9 are plain C structs without an equality operator. Their members are
    // all four bytes wide, so there is no padding to upset a byte comparison. MinZ and MaxZ are
    // compared as bits, so 0.0 and -0.0 differ, which costs no more than a repeated send.
    return scissorTest == o.scissorTest && std::memcmp(&scissor, &o.scissor, sizeof scissor) == 0 &&
           std::memcmp(&viewport, &o.viewport, sizeof viewport) == 0 &&
           pretransformed == o.pretransformed;
}

void GlFixedStates::Apply(const plat::memd3d::DeviceState& s, bool pretransformed) {
    const auto& r = s.render;
    FixedGlState next;
    next.blend = BlendOf(r);
    next.depth = DepthOf(r);
    next.stencil = StencilOf(r);
    next.raster = RasterOf(r, pretransformed);
    // The pretransformed flag belongs to this group because it decides the depth range. It reaches
    // the raster group as well, through the clip planes, so switching between the two kinds of
    // vertices can resend both.
    next.area = {r[D3DRS_SCISSORTESTENABLE] != 0, s.scissor, s.viewport, pretransformed};
    if (!known_ || !(next.blend == applied_.blend)) {
        ApplyBlend(next.blend);
    }
    if (!known_ || !(next.depth == applied_.depth)) {
        ApplyDepth(next.depth);
    }
    if (!known_ || !(next.stencil == applied_.stencil)) {
        ApplyStencil(next.stencil);
    }
    if (!known_ || !(next.raster == applied_.raster)) {
        ApplyRaster(next.raster);
    }
    if (!known_ || !(next.area == applied_.area)) {
        ApplyArea(next.area);
    }
    // Recorded whole after the groups are sent: those skipped were equal, so applied_ again
    // matches what OpenGL holds.
    applied_ = next;
    known_ = true;
}

} // namespace plat::gld3d
