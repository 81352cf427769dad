// Drawing the listed faces of a level: sorted by texture, a plain face once
// with its material, a shader face once per pass with the device set up from
// the pass's keywords by the shader-pass render method.
#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/render/QVLightFuncSteps.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVSceneMath.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEngine.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {
namespace {

// Puts a level's visible faces on the screen through Direct3D's fixed-function pipeline. DrawFaces
// sorts the visible list and hands each face to DrawFace, which leaves the current shader, pass
// and material in shared engine state, runs the material's render method and then issues the draw
// call. The render methods take no arguments, so that state must be set before they run.
// ShaderPassCallback turns one shader pass into device state, while BumpLightmapCallback sets up a
// material of three textures.
constexpr int32_t kBlendOne = 2;
constexpr int32_t kBlendZero = 1;
constexpr int32_t kPassStateId = 200;

// Bit flags that a pass may combine. ApplyTcMod applies them in the fixed order rotate, scale,
// turb, scroll, whatever their values.
enum TcMod : int32_t { kScale = 1, kRotate = 2, kScroll = 4, kTurb = 8 };

// Rounding down keeps the result from 0 up to 1 for negative input too: -0.25 gives 0.75.
float Fraction(float x) {
    return x - std::floor(x);
}

// The method's device part, as for a face drawn now.
void RunRenderMethod(int32_t method) {
    // The mask wraps the number into the table, which works only while kRenderMethods is a power
    // of two.
    const QVRenderMethod function = QV.renderMethods[method & (kRenderMethods - 1)];
    if (!function) {
        return;
    }
    // The flags are shared with other drawing, so they are saved here and put back after the call.
    // The method sees drawNow set and lightNow clear, and does only its device work.
    const int32_t drawNow = QV.drawNow;
    const int32_t lightNow = QV.lightNow;
    QV.drawNow = 1;
    QV.lightNow = 0;
    function();
    QV.drawNow = drawNow;
    QV.lightNow = lightNow;
}

// A patch draws its own buffer whole, a plain face its range of the shared
// one.
void Draw(const BSPmeshbuffer_t& buffer, const BSPfacedata_t& data, bool patch) {
    if (!buffer.vertexBuffer || !buffer.indexBuffer) {
        return;
    }
    QV.SetStreamSource(0, buffer.vertexBuffer, buffer.vertexSize);
    QV.device->SetIndices(buffer.indexBuffer);
    // The base vertex is 0, so indices count from the start of the buffer. A plain face owns three
    // vertices per triangle: 4 triangles from firstVertex 30 declare vertices 30 to 41.
    QV.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, patch ? 0 : data.firstVertex,
                                    patch ? buffer.vertexCount : 3 * data.triangles,
                                    data.firstIndex, data.triangles);
    QV.triangleCount += data.triangles;
    BspEngine().trianglesDrawn += data.triangles;
    ++QV.drawCallCount;
}

// Stage 0's texture transform from the pass's coordinate modifiers.
void ApplyTcMod(const QVBSP_SHADERPASS& pass, float t) {
    if (pass.tcModFlags == 0) {
        D3DXMATRIX identity = matrix::Scaling(1.0f, 1.0f, 1.0f);
        QV.device->SetTransform(D3DTS_TEXTURE0, &identity);
        QV.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        return;
    }
    const bool rotate = (pass.tcModFlags & kRotate) != 0;
    // Rotation turns about the origin, so the texture's centre (0.5, 0.5) is moved there first and
    // moved back afterwards. Products apply from left to right. The speed is in degrees per unit
    // of t: 90 at t = 2 turns by 180.
    D3DXMATRIX m = rotate ? matrix::Translation(-0.5f, -0.5f, 0.0f) : matrix::Scaling(1, 1, 1);
    if (rotate) {
        m = m *
            matrix::RotationYawPitchRoll(0.0f, 0.0f, pass.rotateSpeed * t * scene::kPi / 180.0f) *
            matrix::Translation(0.5f, 0.5f, 0.0f);
    }
    if (pass.tcModFlags & kScale) {
        m = m * matrix::Scaling(pass.scaleS, pass.scaleT, 1.0f);
    }
    if (pass.tcModFlags & kTurb) {
        // S and T are scaled by the same sine a quarter cycle apart. With amplitude 1, base 0 and
        // f = 0.25, S is scaled by about 1.2 and T by about 1.0.
        const float f = Fraction((pass.turbPhase + t) * pass.turbFrequency);
        const auto wave = [&](float at) {
            return 1.0f + 0.2f * (pass.turbAmplitude * std::sin(6.28f * at) + pass.turbBase);
        };
        m = m * matrix::Scaling(wave(f), wave(f + 0.25f), 1.0f);
    }
    if (pass.tcModFlags & kScroll) {
        m = m * matrix::Translation(pass.scrollS * t, pass.scrollT * t, 0.0f);
    }
    // Two-component texture coordinates reach the matrix as (u, v, 1), so the offset has to stand
    // in the third row. Left in the fourth row, scrolling and the rotation's recentring would have
    // no effect.
    m._31 = m._41;
    m._32 = m._42;
    m._41 = 0.0f;
    m._42 = 0.0f;
    QV.device->SetTransform(D3DTS_TEXTURE0, &m);
    QV.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
}

// Blending by the pass's factors; a lightmap pass multiplies the frame.
void ApplyBlend(const QVBSP_SHADERPASS& pass, bool lightmapPass) {
    // One and zero replace the frame with the pass's colour, so blending can stay off. This test
    // comes first and holds for a lightmap pass too.
    if (pass.srcBlend == kBlendOne && pass.dstBlend == kBlendZero) {
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        return;
    }
    QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // Source zero with destination source-colour gives frame times texture: a frame value of 0.8
    // under a lightmap value of 0.5 becomes 0.4. The white factor leaves the lightmap unchanged,
    // replacing the colour setup of ApplyShaderRgbGen, so this must run after it.
    if (lightmapPass) {
        QV.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        QV.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        QV.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
        QV.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        QV.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        QV.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        QV.SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
        return;
    }
    QV.SetRenderState(D3DRS_SRCBLEND, static_cast<DWORD>(pass.srcBlend));
    QV.SetRenderState(D3DRS_DESTBLEND, static_cast<DWORD>(pass.dstBlend));
    // The factors may read source alpha, so the texture's alpha is selected even where the pass
    // has no alpha test.
    QV.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    QV.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

// The texture a pass draws the face with.
QVTexture* PassTexture(const QVBSP_SHADERPASS& pass, QVTexture* lightmap) {
    if (pass.numMaps <= 0) {
        return lightmap;
    }
    if (pass.numMaps == 1) {
        return pass.textures[0];
    }
    // The clock runs at 60 per unit of time. Frequency 8 at clock 100 gives 13.33, so frame 13,
    // and with 4 maps that picks map 1. The cap keeps the index inside the array.
    const float frame = static_cast<float>(pass.animFrequency) * BspEngine().shaderClock / 60.0f;
    const int32_t maps = std::min(pass.numMaps, kShaderMaps);
    return pass.textures[static_cast<int32_t>(frame) % maps];
}

} // namespace

// Returns a brightness from 0 to 255. Kinds 3 and 6 swing between -1 and 1, kinds 4, 5 and 7 stay
// between 0 and 1, and other kinds give the base alone. Kind 7 at f = 0.25 has shape 0.5;
// amplitude 0.5 and base 0.5 make 0.75, or 191 after truncation.
long EvaluateShaderWave(long kind, const QVBSP_SHADERPASS& pass, float t) {
    const float f = Fraction((pass.wavePhase + t) * pass.waveFrequency);
    float shape = 0.0f;
    switch (kind) {
    case 3:
        shape = std::sin(6.28f * f);
        break;
    case 4:
        shape = f;
        break;
    case 5:
        shape = 1.0f - f;
        break;
    case 6:
        shape = f < 0.5f ? -1.0f : 1.0f;
        break;
    case 7:
        shape = f < 0.5f ? 2.0f * f : 2.0f - 2.0f * f;
        break;
    default:
        break;
    }
    const float value = (pass.waveAmplitude * shape + pass.waveBase) * 255.0f;
    return static_cast<long>(std::clamp(value, 0.0f, 255.0f));
}

void ApplyShaderRgbGen(const QVBSP_SHADERPASS& pass, float t) {
    QV.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    QV.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    if (pass.rgbGen == 1) {
        QV.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        QV.SetRenderState(D3DRS_COLORVERTEX, 1);
        QV.SetRenderState(D3DRS_LIGHTING, 0);
        QV.SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
        return;
    }
    QV.SetRenderState(D3DRS_COLORVERTEX, 0);
    QV.SetRenderState(D3DRS_LIGHTING, 0);
    QV.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    const bool wave = pass.rgbGen >= 3 && pass.rgbGen <= 7;
    // The multiplication copies the brightness into all four bytes: 191 (0xBF) becomes 0xBFBFBFBF.
    // A generator that is not a wave gets white, which leaves the texture's colour as it is.
    const DWORD factor =
        wave ? static_cast<DWORD>(EvaluateShaderWave(pass.rgbGen, pass, t)) * 0x01010101u
             : 0xFFFFFFFFu;
    QV.SetRenderState(D3DRS_TEXTUREFACTOR, factor);
}

void ShaderPassCallback() {
    QVBspEngine& engine = BspEngine();
    QVMaterial& material = *QV.currentMaterial;
    const QVBSP_SHADERDEF* def = engine.shaders[engine.currentShader].def;
    if (!def) {
        return;
    }
    const QVBSP_SHADERPASS& pass = def->passes[engine.currentPass];
    const float t = engine.shaderClock / 60.0f;
    // DrawFace keeps this set through all passes of a face, because each pass may bring another
    // texture.
    if (engine.materialFresh) {
        QV.SetTexture(0, material.textures[0] ? material.textures[0]->Bound() : nullptr);
        if (material.textures[0]) {
            material.textures[0]->frameStamp = QV.frameStamp;
        }
        // No maps means that PassTexture supplied the face's lightmap, which is read with the
        // second coordinate set. DrawFace checks this flag after drawing to restore the first set.
        engine.lightmapPass = engine.currentPass < 7 && pass.numMaps == 0;
        if (engine.lightmapPass) {
            QV.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
        }
        if (HardwarePipeline()) {
            QV.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
            QV.SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
            CullMode();
        }
        QV.renderMethodCache[0] = material.identity;
        QV.renderMethodCache[1] = -1;
    }
    // Texture alpha is needed here only for the alpha test. ApplyBlend may change this choice, so
    // it comes later.
    QV.SetTextureStageState(0, D3DTSS_ALPHAOP, pass.alphaFunc ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
    QV.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    ApplyShaderRgbGen(pass, t);
    QV.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    QV.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    QV.SetRenderState(D3DRS_ZWRITEENABLE, pass.depthWrite);
    QV.SetRenderState(D3DRS_ZFUNC, static_cast<DWORD>(pass.depthFunc));
    QV.SetRenderState(D3DRS_ALPHATESTENABLE, pass.alphaFunc != 0 ? 1 : 0);
    if (pass.alphaFunc == 1) {
        QV.SetRenderState(D3DRS_ALPHAREF, 0);
        QV.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    } else if (pass.alphaFunc == 2) {
        QV.SetRenderState(D3DRS_ALPHAREF, 128);
        QV.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    }
    QV.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    if (HardwarePipeline()) {
        ApplyTcMod(pass, t);
    }
    if (BlendManaged()) {
        ApplyBlend(pass, engine.lightmapPass != 0);
    }
    // Marks the device as set up by a shader pass, so a method comparing this slot with its own
    // number sets its state again.
    QV.renderMethodCache[1] = kPassStateId;
}

void BumpLightmapCallback() {
    QVMaterial& material = *QV.currentMaterial;
    if (QV.drawNow && BspEngine().materialFresh && QV.renderMethodCache[0] != material.identity) {
        QV.SelectTexture(0, material.textures[0]);
        QV.SelectTexture(1, material.textures[1]);
        QV.SelectTexture(2, material.textures[2]);
        QV.renderMethodCache[0] = material.identity;
        if (HardwarePipeline()) {
            QV.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
            QV.SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
            QV.SetTextureStageState(2, D3DTSS_TEXCOORDINDEX, 1);
            QV.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
            QV.SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
            CullMode();
        }
    }
    // The state block is skipped when this method was the last to set it.
    if (QV.drawNow && QV.renderMethodCache[1] != kBumpLightmapMethod) {
        QV.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
        QV.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        QV.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        QV.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        QV.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        // Bump mapping at stage 1 shifts the coordinates with which stage 2 samples and passes
        // stage 0's colour on. The result is the first texture multiplied by the third, read at
        // shifted coordinates.
        QV.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
        QV.SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        QV.SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        SetBumpEnvStage(1);
        QV.SetTextureStageState(1, D3DTSS_BUMPENVLOFFSET, 0);
        QV.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        QV.SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
        QV.SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        QV.SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_CURRENT);
        QV.SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        QV.SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_DISABLE);
        QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        if (HardwarePipeline()) {
            QV.SetRenderState(D3DRS_COLORVERTEX, 0);
            QV.SetRenderState(D3DRS_LIGHTING, 1);
        }
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        QV.renderMethodCache[1] = kBumpLightmapMethod;
    }
    // RunRenderMethod clears lightNow, so faces drawn through it skip this step.
    if (QV.lightNow) {
        ClipTriUnlitColorsAndUV();
    }
}

void QVBsp::DrawFaces() {
    QVBspEngine& engine = BspEngine();
    int32_t* first = engine.visibleFaces;
    int32_t* last = first + engine.visibleCount;
    // Grouping by texture cuts texture changes. The stable sort keeps the listed order among faces
    // that share one.
    std::stable_sort(first, last, [this](int32_t a, int32_t b) {
        return faces[static_cast<size_t>(a)].texture < faces[static_cast<size_t>(b)].texture;
    });
    for (int32_t* face = first; face != last; ++face) {
        ++engine.facesDrawn;
        DrawFace(*face);
    }
}

void QVBsp::DrawFace(long f) {
    QVBspEngine& engine = BspEngine();
    const BSPfacedata_t& data = faceData[static_cast<size_t>(f)];
    const BSPface_t& face = faces[static_cast<size_t>(f)];
    QVBSP_SHADERDEF* def = nullptr;
    if (data.shader >= 0) {
        // ShaderPassCallback finds its definition through this index, so it is set before any
        // method runs.
        engine.currentShader = data.shader;
        def = engine.shaders[data.shader].def;
        // An undrawn sky face still records that sky is in view.
        if (def && (def->flags & QV_SHADER_SKY) && !engine.drawSky) {
            skyVisible = 1.0f;
            return;
        }
    }
    QVMaterial* material = data.material;
    if (!material || !data.buffer || !QV.device) {
        return;
    }
    QV.currentMaterial = material;
    if (material->renderMethod == 0) {
        return;
    }
    engine.materialFresh = 1;
    QV.SetD3DMaterial(material);
    QV.device->SetVertexShader(nullptr);
    QV.device->SetFVF(static_cast<DWORD>(data.buffer->vertexFormat));
    // A face whose shader has no definition is drawn like a plain one, once and without blending.
    if (data.shader < 0 || !def) {
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        RunRenderMethod(material->renderMethod);
        Draw(*data.buffer, data, face.type == BSP_FACE_PATCH);
    } else {
        QVTexture* lightmap = face.lightmap >= 0 ? FaceLightmap(face.lightmap) : nullptr;
        for (int32_t p = 0; p < std::min(def->numPasses, kShaderPasses); ++p) {
            engine.currentPass = p;
            engine.lightmapPass = 0;
            // The callback binds slot 0 of the current material, so the pass's texture must be
            // placed there before the method runs.
            material->SetTexture(0, PassTexture(def->passes[p], lightmap));
            RunRenderMethod(material->renderMethod);
            Draw(*data.buffer, data, face.type == BSP_FACE_PATCH);
            if (engine.lightmapPass) {
                QV.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
            }
        }
        // Passes may leave blending on and depth settings changed, which would spoil the faces
        // drawn next.
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        QV.SetRenderState(D3DRS_ZWRITEENABLE, 1);
        QV.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    }
    engine.materialFresh = 0;
    // Forgetting the cached material and method makes the next user of the cache set the device up
    // afresh.
    QV.renderMethodCache[0] = 0;
    QV.renderMethodCache[1] = -1;
}

} // namespace Quorvane
