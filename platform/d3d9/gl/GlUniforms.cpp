/*
 * Translates Direct3D device state into the uniforms of one OpenGL program. SetUniforms gathers
 * transforms, viewport, fog, stage, material and light values, and nearly all of them pass through
 * Send, which compares them with a per-program shadow and calls OpenGL just for differences. The
 * blend matrices bypass that shadow. The program must be in use, because the uniform calls act on
 * the current program while the shadow belongs to the one passed in. A negative location means the
 * program lacks the uniform, and it is skipped.
 */
#include "platform/d3d9/gl/GlUniforms.h"

#include "platform/d3d9/gl/GlApi.h"
#include "platform/d3d9/gl/ProgramKey.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace plat::gld3d {

namespace {

using Vec4 = std::array<float, 4>;

// A transform that was not set counts as identity.
D3DMATRIX TransformOf(const plat::memd3d::DeviceState& state, UINT which) {
    const auto found = state.transforms.find(which);
    return found == state.transforms.end() ? plat::memd3d::IdentityMatrix() : found->second;
}

// The length of the programs' uBlendWorld: matrix indices 0 to 31.
constexpr UINT kBlendMatrices = 32;

// Where each uniform's last sent value lies in GlProgram::sent.
enum SentAt : uint16_t {
    kAtWorld = 0,
    kAtWorldView = 16,
    kAtProjection = 32,
    kAtViewport = 48,
    kAtFog = 52,
    kAtFogColour = 56,
    kAtTextureFactor = 60,
    kAtAlphaRef = 64,
    kAtClipPlane = 65,
    // Offsets count floats. The clip planes take 6 * 4 = 24, so the stage constants start at 65 +
    // 24 = 89 and the material's diffuse colour at 89 + 32 = 121. Slots must not overlap, or one
    // uniform's value would be mistaken for another's.
    kAtStageConstant = kAtClipPlane + 24,
    kAtMatDiffuse = kAtStageConstant + 32,
    kAtMatAmbient = kAtMatDiffuse + 4,
    kAtMatSpecular = kAtMatAmbient + 4,
    kAtMatEmissive = kAtMatSpecular + 4,
    kAtMatPower = kAtMatEmissive + 4,
    kAtAmbient = kAtMatPower + 1,
    kAtLights = kAtAmbient + 4, // seven arrays of kMaxLights vectors
    kAtTexMatrix = kAtLights + 7 * kMaxLights * 4,
    kAtPoint = kAtTexMatrix + kStages * 16,
    kAtPointScale = kAtPoint + 4,
    kAtBumpMatrix = kAtPointScale + 3,
    kAtBumpLuminance = kAtBumpMatrix + kStages * 4,
    kAtEnd = kAtBumpLuminance + kStages * 2,
};
// A slot added or resized above has to be matched in kUniformShadowFloats, or the build stops
// here.
static_assert(kAtEnd == kUniformShadowFloats);

// How a run of floats is sent: as vectors of 1 to 4 components or as 4x4
// matrices.
enum class Shape { kVec1 = 1, kVec2 = 2, kVec3 = 3, kVec4 = 4, kMat4 = 16 };

// Sends `count` values of the shape to the uniform unless the program already
// holds exactly those.
void Send(const GlProgram& p, int location, SentAt at, Shape shape, const float* values,
          GLsizei count = 1) {
    if (location < 0) {
        return;
    }
    // The enum's value is the number of floats in one element, so 2 matrices come to 2 * 16 * 4 =
    // 128 bytes.
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(shape) * sizeof(float);
    float* sent = p.sent.data() + at;
    // Compares bits rather than numbers: a NaN that stays the same is not sent again, while 0.0
    // and -0.0 count as different.
    if (std::memcmp(sent, values, bytes) == 0) {
        return;
    }
    std::memcpy(sent, values, bytes);
    switch (shape) {
    case Shape::kVec1:
        glUniform1fv(location, count, values);
        break;
    case Shape::kVec2:
        glUniform2fv(location, count, values);
        break;
    case Shape::kVec3:
        glUniform3fv(location, count, values);
        break;
    case Shape::kVec4:
        glUniform4fv(location, count, values);
        break;
    case Shape::kMat4:
        glUniformMatrix4fv(location, count, GL_FALSE, values);
        break;
    }
}

// Direct3D's row-major matrix read column-major is its transpose, so the
// program's M * v is Direct3D's v * M.
void Matrix(const GlProgram& p, int location, SentAt at, const D3DMATRIX& m) {
    Send(p, location, at, Shape::kMat4, &m.m[0][0]);
}

void Colour(const GlProgram& p, int location, SentAt at, const D3DCOLORVALUE& c) {
    Send(p, location, at, Shape::kVec4, &c.r);
}

// Reorders alpha, red, green, blue into the red-first order of the uniforms and scales to 0 to 1:
// 0x80FF0000 becomes 1, 0, 0 and about 0.502.
Vec4 Unpacked(D3DCOLOR c) {
    return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
            (c >> 24) / 255.0f};
}

void Packed(const GlProgram& p, int location, SentAt at, D3DCOLOR c) {
    const Vec4 v = Unpacked(c);
    Send(p, location, at, Shape::kVec4, v.data());
}

void Vector(const GlProgram& p, int location, SentAt at, const Vec4& v) {
    Send(p, location, at, Shape::kVec4, v.data());
}

// Direct3D passes float states as the raw bits of a DWORD, so the bits are copied, not converted:
// 0x3F800000 is 1.0.
float AsFloat(DWORD bits) {
    float value = 0.0f;
    static_assert(sizeof value == sizeof bits);
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Row vector times matrix. With a view that moves z by 10, the vector (0, 0, 5) ends at z 15 for w
// = 1, a position, and stays at 5 for w = 0, a direction.
Vec4 Transform(const D3DVECTOR& v, float w, const D3DMATRIX& m) {
    Vec4 out{};
    for (int c = 0; c < 4; ++c) {
        out[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + w * m.m[3][c];
    }
    return out;
}

struct LightArrays {
    std::array<Vec4, kMaxLights> diffuse{}, specular{}, ambient{}, position{}, direction{},
        attenuation{}, cone{};
};

// Packs the enabled lights into consecutive slots: if just lights 3 and 5 are on, they fill slots
// 0 and 1. Lights beyond kMaxLights are dropped, and unused slots stay zero.
void Lights(const GlProgram& p, const plat::memd3d::DeviceState& state) {
    if (p.lightDiffuse < 0 && p.lightAmbient < 0) {
        return;
    }
    const D3DMATRIX view = TransformOf(state, D3DTS_VIEW);
    LightArrays a;
    UINT slot = 0;
    for (const auto& [index, enabled] : state.lightEnabled) {
        // A light can be enabled without an entry in the light table; such a light is passed over
        // and takes no slot.
        const auto found = state.lights.find(index);
        if (!enabled || found == state.lights.end() || slot >= kMaxLights) {
            continue;
        }
        const D3DLIGHT9& l = found->second;
        a.diffuse[slot] = {l.Diffuse.r, l.Diffuse.g, l.Diffuse.b, l.Diffuse.a};
        a.specular[slot] = {l.Specular.r, l.Specular.g, l.Specular.b, l.Specular.a};
        a.ambient[slot] = {l.Ambient.r, l.Ambient.g, l.Ambient.b, l.Ambient.a};
        a.position[slot] = Transform(l.Position, 1.0f, view);
        // The fourth component of the transformed position is replaced by the light's range, which
        // saves a separate array.
        a.position[slot][3] = l.Range;
        a.direction[slot] = Transform(l.Direction, 0.0f, view);
        a.attenuation[slot] = {l.Attenuation0, l.Attenuation1, l.Attenuation2, l.Falloff};
        // Theta and Phi are full cone angles, so they are halved before the cosine: a Theta of 90
        // degrees is stored as cos 45, about 0.707.
        a.cone[slot] = {std::cos(l.Theta / 2.0f), std::cos(l.Phi / 2.0f), 0.0f, 0.0f};
        ++slot;
    }
    const auto n = static_cast<GLsizei>(kMaxLights);
    const std::array<std::pair<int, const Vec4*>, 7> arrays = {{
        {p.lightDiffuse, a.diffuse.data()},
        {p.lightSpecular, a.specular.data()},
        {p.lightAmbient, a.ambient.data()},
        {p.lightPosition, a.position.data()},
        {p.lightDirection, a.direction.data()},
        {p.lightAttenuation, a.attenuation.data()},
        {p.lightCone, a.cone.data()},
    }};
    for (size_t k = 0; k < arrays.size(); ++k) {
        // Array k starts k * kMaxLights * 4 floats into the lights' region, so this list must hold
        // as many arrays as the 7 reserved in SentAt.
        const auto at = static_cast<SentAt>(kAtLights + k * kMaxLights * 4);
        Send(p, arrays[k].first, at, Shape::kVec4, arrays[k].second->data(), n);
    }
}

void Material(const GlProgram& p, const plat::memd3d::DeviceState& state) {
    Colour(p, p.matDiffuse, kAtMatDiffuse, state.material.Diffuse);
    Colour(p, p.matAmbient, kAtMatAmbient, state.material.Ambient);
    Colour(p, p.matSpecular, kAtMatSpecular, state.material.Specular);
    Colour(p, p.matEmissive, kAtMatEmissive, state.material.Emissive);
    Send(p, p.matPower, kAtMatPower, Shape::kVec1, &state.material.Power);
    Packed(p, p.ambient, kAtAmbient, state.render[D3DRS_AMBIENT]);
}

void TextureMatrices(const GlProgram& p, const plat::memd3d::DeviceState& state) {
    if (p.texMatrix < 0) {
        return;
    }
    std::array<D3DMATRIX, kStages> matrices;
    for (UINT i = 0; i < kStages; ++i) {
        matrices[i] = TransformOf(state, D3DTS_TEXTURE0 + i);
    }
    // The matrices lie one after another, so a pointer to the first float covers every stage.
    Send(p, p.texMatrix, kAtTexMatrix, Shape::kMat4, &matrices[0].m[0][0], kStages);
}

void Points(const GlProgram& p, const plat::memd3d::DeviceState& state, UINT viewportHeight) {
    if (p.point < 0) {
        return;
    }
    const auto& r = state.render;
    // The viewport height travels as the fourth component, next to the point size and its two
    // limits.
    Vector(p, p.point, kAtPoint,
           {AsFloat(r[D3DRS_POINTSIZE]), AsFloat(r[D3DRS_POINTSIZE_MIN]),
            AsFloat(r[D3DRS_POINTSIZE_MAX]), static_cast<float>(viewportHeight)});
    const float scale[3] = {AsFloat(r[D3DRS_POINTSCALE_A]), AsFloat(r[D3DRS_POINTSCALE_B]),
                            AsFloat(r[D3DRS_POINTSCALE_C])};
    Send(p, p.pointScale, kAtPointScale, Shape::kVec3, scale);
}

// The bump-environment matrix, luminance scale and offset of every stage.
void BumpStages(const GlProgram& p, const plat::memd3d::DeviceState& state) {
    if (p.bumpMatrix < 0) {
        return;
    }
    std::array<Vec4, kStages> matrices{};
    std::array<float, kStages * 2> luminance{};
    for (UINT i = 0; i < kStages; ++i) {
        const auto& s = state.stage[i];
        matrices[i] = {AsFloat(s[D3DTSS_BUMPENVMAT00]), AsFloat(s[D3DTSS_BUMPENVMAT01]),
                       AsFloat(s[D3DTSS_BUMPENVMAT10]), AsFloat(s[D3DTSS_BUMPENVMAT11])};
        // Two floats per stage, scale then offset: stage 1 fills elements 2 and 3.
        luminance[i * 2] = AsFloat(s[D3DTSS_BUMPENVLSCALE]);
        luminance[i * 2 + 1] = AsFloat(s[D3DTSS_BUMPENVLOFFSET]);
    }
    Send(p, p.bumpMatrix, kAtBumpMatrix, Shape::kVec4, matrices[0].data(), kStages);
    Send(p, p.bumpLuminance, kAtBumpLuminance, Shape::kVec2, luminance.data(), kStages);
}

// The world matrices a blending program picks from.
void BlendMatrices(const GlProgram& p, const plat::memd3d::DeviceState& state) {
    if (p.blendWorld < 0) {
        return;
    }
    std::array<D3DMATRIX, kBlendMatrices> matrices{};
    for (UINT i = 0; i < kBlendMatrices; ++i) {
        matrices[i] = TransformOf(state, D3DTS_WORLDMATRIX(i));
    }
    // Sent at every call without a comparison, as these matrices have no slot in SentAt.
    glUniformMatrix4fv(p.blendWorld, kBlendMatrices, GL_FALSE, &matrices[0].m[0][0]);
}

} // namespace

// With row vectors the product applies a first and then b, so world times view takes a vertex from
// model to view space.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX out{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a.m[r][k] * b.m[k][c];
            }
            out.m[r][c] = sum;
        }
    }
    return out;
}

void SetUniforms(const GlProgram& p, const plat::memd3d::DeviceState& state, UINT targetWidth,
                 UINT targetHeight) {
    // A program that blends vertices moves them into world space itself.
    const D3DMATRIX world =
        p.blendWorld >= 0 ? plat::memd3d::IdentityMatrix() : TransformOf(state, D3DTS_WORLD);
    BlendMatrices(p, state);
    Matrix(p, p.world, kAtWorld, world);
    // The test spares the matrix product when the program has no use for it; Send would skip the
    // upload anyway.
    if (p.worldView >= 0) {
        Matrix(p, p.worldView, kAtWorldView, Multiply(world, TransformOf(state, D3DTS_VIEW)));
    }
    if (p.projection >= 0) {
        Matrix(p, p.projection, kAtProjection, TransformOf(state, D3DTS_PROJECTION));
    }
    const D3DVIEWPORT9& v = state.viewport;
    // If either side is 0 the viewport counts as unset and both sizes come from the target, so a
    // width of 640 with a height of 0 is not kept.
    const bool empty = v.Width == 0 || v.Height == 0;
    Vector(p, p.viewport, kAtViewport,
           {static_cast<float>(v.X), static_cast<float>(v.Y),
            static_cast<float>(empty ? targetWidth : v.Width),
            static_cast<float>(empty ? targetHeight : v.Height)});
    const auto& r = state.render;
    Vector(
        p, p.fog, kAtFog,
        {AsFloat(r[D3DRS_FOGSTART]), AsFloat(r[D3DRS_FOGEND]), AsFloat(r[D3DRS_FOGDENSITY]), 0.0f});
    Packed(p, p.fogColour, kAtFogColour, r[D3DRS_FOGCOLOR]);
    Packed(p, p.textureFactor, kAtTextureFactor, r[D3DRS_TEXTUREFACTOR]);
    BumpStages(p, state);
    // Just the low 8 bits count, and the value stays on the 0 to 255 scale instead of being
    // divided by 255.
    const float alphaRef = static_cast<float>(r[D3DRS_ALPHAREF] & 0xFF);
    Send(p, p.alphaRef, kAtAlphaRef, Shape::kVec1, &alphaRef);
    Send(p, p.clipPlane, kAtClipPlane, Shape::kVec4, state.clipPlanes[0].data(), 6);
    if (p.stageConstant >= 0) {
        std::array<Vec4, kStages> constants{};
        for (UINT i = 0; i < kStages; ++i) {
            constants[i] = Unpacked(state.stage[i][D3DTSS_CONSTANT]);
        }
        Send(p, p.stageConstant, kAtStageConstant, Shape::kVec4, constants[0].data(), kStages);
    }
    Material(p, state);
    Lights(p, state);
    TextureMatrices(p, state);
    // Uses the same fallback as the viewport uniform, so point sizes are worked out against the
    // height actually sent.
    Points(p, state, empty ? targetHeight : v.Height);
}

} // namespace plat::gld3d
