#include "platform/d3d9/gl/GlUniforms.h"

#include "platform/d3d9/gl/GlApi.h"
#include "platform/d3d9/gl/ProgramKey.h"

#include <array>
#include <cmath>
#include <cstring>

namespace plat::gld3d {

namespace {

using Vec4 = std::array<float, 4>;

D3DMATRIX TransformOf(const plat::memd3d::DeviceState& state, UINT which) {
    const auto found = state.transforms.find(which);
    return found == state.transforms.end() ? plat::memd3d::IdentityMatrix() : found->second;
}

// Direct3D's row-major matrix read column-major is its transpose, so the
// program's M * v is Direct3D's v * M.
void Matrix(int location, const D3DMATRIX& m) {
    glUniformMatrix4fv(location, 1, GL_FALSE, &m.m[0][0]);
}

void Colour(int location, const D3DCOLORVALUE& c) {
    glUniform4f(location, c.r, c.g, c.b, c.a);
}

void Packed(int location, D3DCOLOR c) {
    glUniform4f(location, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                (c & 0xFF) / 255.0f, (c >> 24) / 255.0f);
}

float AsFloat(DWORD bits) {
    float value = 0.0f;
    static_assert(sizeof value == sizeof bits);
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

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

void Lights(const GlProgram& p, const plat::memd3d::DeviceState& state) {
    if (p.lightDiffuse < 0 && p.lightAmbient < 0) {
        return;
    }
    const D3DMATRIX view = TransformOf(state, D3DTS_VIEW);
    LightArrays a;
    UINT slot = 0;
    for (const auto& [index, enabled] : state.lightEnabled) {
        const auto found = state.lights.find(index);
        if (!enabled || found == state.lights.end() || slot >= kMaxLights) {
            continue;
        }
        const D3DLIGHT9& l = found->second;
        a.diffuse[slot] = {l.Diffuse.r, l.Diffuse.g, l.Diffuse.b, l.Diffuse.a};
        a.specular[slot] = {l.Specular.r, l.Specular.g, l.Specular.b, l.Specular.a};
        a.ambient[slot] = {l.Ambient.r, l.Ambient.g, l.Ambient.b, l.Ambient.a};
        a.position[slot] = Transform(l.Position, 1.0f, view);
        a.position[slot][3] = l.Range;
        a.direction[slot] = Transform(l.Direction, 0.0f, view);
        a.attenuation[slot] = {l.Attenuation0, l.Attenuation1, l.Attenuation2, l.Falloff};
        a.cone[slot] = {std::cos(l.Theta / 2.0f), std::cos(l.Phi / 2.0f), 0.0f, 0.0f};
        ++slot;
    }
    const auto n = static_cast<GLsizei>(kMaxLights);
    glUniform4fv(p.lightDiffuse, n, a.diffuse[0].data());
    glUniform4fv(p.lightSpecular, n, a.specular[0].data());
    glUniform4fv(p.lightAmbient, n, a.ambient[0].data());
    glUniform4fv(p.lightPosition, n, a.position[0].data());
    glUniform4fv(p.lightDirection, n, a.direction[0].data());
    glUniform4fv(p.lightAttenuation, n, a.attenuation[0].data());
    glUniform4fv(p.lightCone, n, a.cone[0].data());
}

void Material(const GlProgram& p, const plat::memd3d::DeviceState& state) {
    Colour(p.matDiffuse, state.material.Diffuse);
    Colour(p.matAmbient, state.material.Ambient);
    Colour(p.matSpecular, state.material.Specular);
    Colour(p.matEmissive, state.material.Emissive);
    glUniform1f(p.matPower, state.material.Power);
    Packed(p.ambient, state.render[D3DRS_AMBIENT]);
}

void TextureMatrices(const GlProgram& p, const plat::memd3d::DeviceState& state) {
    if (p.texMatrix < 0) {
        return;
    }
    std::array<D3DMATRIX, kStages> matrices;
    for (UINT i = 0; i < kStages; ++i) {
        matrices[i] = TransformOf(state, D3DTS_TEXTURE0 + i);
    }
    glUniformMatrix4fv(p.texMatrix, kStages, GL_FALSE, &matrices[0].m[0][0]);
}

void Points(const GlProgram& p, const plat::memd3d::DeviceState& state, UINT viewportHeight) {
    if (p.point < 0) {
        return;
    }
    const auto& r = state.render;
    glUniform4f(p.point, AsFloat(r[D3DRS_POINTSIZE]), AsFloat(r[D3DRS_POINTSIZE_MIN]),
                AsFloat(r[D3DRS_POINTSIZE_MAX]), static_cast<float>(viewportHeight));
    glUniform3f(p.pointScale, AsFloat(r[D3DRS_POINTSCALE_A]), AsFloat(r[D3DRS_POINTSCALE_B]),
                AsFloat(r[D3DRS_POINTSCALE_C]));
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
        luminance[i * 2] = AsFloat(s[D3DTSS_BUMPENVLSCALE]);
        luminance[i * 2 + 1] = AsFloat(s[D3DTSS_BUMPENVLOFFSET]);
    }
    glUniform4fv(p.bumpMatrix, kStages, matrices[0].data());
    glUniform2fv(p.bumpLuminance, kStages, luminance.data());
}

} // namespace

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
    const D3DMATRIX world = TransformOf(state, D3DTS_WORLD);
    Matrix(p.world, world);
    Matrix(p.worldView, Multiply(world, TransformOf(state, D3DTS_VIEW)));
    Matrix(p.projection, TransformOf(state, D3DTS_PROJECTION));
    const D3DVIEWPORT9& v = state.viewport;
    const bool empty = v.Width == 0 || v.Height == 0;
    glUniform4f(p.viewport, static_cast<float>(v.X), static_cast<float>(v.Y),
                static_cast<float>(empty ? targetWidth : v.Width),
                static_cast<float>(empty ? targetHeight : v.Height));
    glUniform4f(p.fog, AsFloat(state.render[D3DRS_FOGSTART]), AsFloat(state.render[D3DRS_FOGEND]),
                AsFloat(state.render[D3DRS_FOGDENSITY]), 0.0f);
    Packed(p.fogColour, state.render[D3DRS_FOGCOLOR]);
    Packed(p.textureFactor, state.render[D3DRS_TEXTUREFACTOR]);
    BumpStages(p, state);
    glUniform1f(p.alphaRef, static_cast<float>(state.render[D3DRS_ALPHAREF] & 0xFF));
    if (p.clipPlane >= 0) {
        glUniform4fv(p.clipPlane, 6, state.clipPlanes[0].data());
    }
    if (p.stageConstant >= 0) {
        std::array<Vec4, kStages> constants{};
        for (UINT i = 0; i < kStages; ++i) {
            const D3DCOLOR c = state.stage[i][D3DTSS_CONSTANT];
            constants[i] = {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                            (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
        }
        glUniform4fv(p.stageConstant, kStages, constants[0].data());
    }
    Material(p, state);
    Lights(p, state);
    TextureMatrices(p, state);
    Points(p, state, empty ? targetHeight : v.Height);
}

} // namespace plat::gld3d
