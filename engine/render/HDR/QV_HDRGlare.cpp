// The glare passes: the bloom blurred out of the bloom source, and the star
// streaks drawn line by line from the star source and merged.
#include "engine/core/QVEngine.h"
#include "engine/render/HDR/QV_HDR.h"
#include "engine/render/QVMaterialEffect.h"

#include <cmath>

namespace Quorvane {
namespace {

// Draws the glare into two result textures, bloom[0] and star[0], which FinalPass binds beside the
// scene. RenderBloom blurs bloomSource into bloom[2], spreads that sideways into bloom[1] and then
// vertically into bloom[0]. RenderStar builds one streak per star line, alternating between
// star[1] and star[2], keeps the finished streaks from star[4] onwards and merges them into
// star[0]. Both clear their result first and need their source texture drawn earlier in the frame.
const D3DXVECTOR4 kAberration[8] = {{0.5f, 0.5f, 0.5f, 0.0f}, {0.8f, 0.3f, 0.3f, 0.0f},
                                    {1.0f, 0.2f, 0.2f, 0.0f}, {0.5f, 0.2f, 0.6f, 0.0f},
                                    {0.2f, 0.2f, 1.0f, 0.0f}, {0.2f, 0.3f, 0.7f, 0.0f},
                                    {0.2f, 0.6f, 0.2f, 0.0f}, {0.3f, 0.5f, 0.3f, 0.0f}};

// Leaves out a rim of one texel: a width of 64 gives U from 1/64 to 63/64. The target must have a
// texture, as nothing is tested here.
CoordRect InsetCoords(const QVHighDynamicRange::Target& target) {
    const auto w = static_cast<float>(target->texture->width);
    const auto h = static_cast<float>(target->texture->height);
    return CoordRect{1.0f / w, 1.0f / h, (w - 1.0f) / w, (h - 1.0f) / h};
}

bool HasTexture(const QVHighDynamicRange::Target& target) {
    return TargetTexture(target) != nullptr;
}

// The colours of the three pass rows: white moving towards the aberration
// colours by the glare's chromatic aberration.
void StarColours(float aberration, D3DXVECTOR4 (&colours)[3][8]) {
    const D3DXVECTOR4 white(0.63f, 0.63f, 0.63f, 0.0f);
    for (int32_t p = 0; p < 3; ++p) {
        // r is 1/3, 2/3 and 1, so the third row is plain white and the first lies nearest the
        // aberration colours.
        const float r = static_cast<float>(p + 1) / 3.0f;
        for (int32_t s = 0; s < 8; ++s) {
            const D3DXVECTOR4& a = kAberration[s];
            const auto mix = [&](float av, float wv) {
                const float c = av + r * (wv - av);
                // An aberration of 0 gives white, 1 gives c, and more overshoots c. For av = 0.8
                // in the first row c is 0.743, and an aberration of 0.5 yields 0.687.
                return wv + (c - wv) * aberration;
            };
            colours[p][s] = D3DXVECTOR4(mix(a.x, white.x), mix(a.y, white.y), mix(a.z, white.z),
                                        mix(a.w, 0.0f));
        }
    }
}

} // namespace

HRESULT QVHighDynamicRange::RenderBloom() {
    ClearTexture(TargetTexture(bloom[0]));
    if (glare.glareLuminance <= 0.0f || glare.bloomLuminance <= 0.0f) {
        return D3D_OK;
    }
    if (!HasTexture(bloomSource) || !HasTexture(bloom[0]) || !HasTexture(bloom[1]) ||
        !HasTexture(bloom[2])) {
        return D3DERR_INVALIDCALL;
    }
    ID3DXEffect* fx = effect->effect;
    D3DXVECTOR2 offsets[16] = {};
    D3DXVECTOR4 weights[16] = {};
    GaussBlur5x5Samples(bloomSource->texture->width, bloomSource->texture->height, offsets, weights,
                        1.0f);
    fx->SetValue("g_avSampleOffsets", offsets, sizeof offsets);
    fx->SetValue("g_avSampleWeights", weights, sizeof weights);
    QV.SetTexture(0, TargetTexture(bloomSource));
    QV.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    const RECT inset = TargetInset(bloom[2]);
    HRESULT result = Pass("GaussBlur5x5", bloom[2].get(), &inset, InsetCoords(bloomSource));
    float line[16] = {};
    // Axis 0 offsets along U and axis 1 along V, and the second reads what the first drew. A
    // failure breaks out instead of returning, so that the filter is still reset below.
    for (const int32_t axis : {0, 1}) {
        if (FAILED(result)) {
            break;
        }
        const Target& source = bloom[axis == 0 ? 2 : 1];
        // Fills 15 of the 16 slots; the last weight is still zero, since the 5x5 blur wrote only
        // 13.
        BloomSamples(axis == 0 ? source->texture->width : source->texture->height, line, weights,
                     3.0f, 2.0f);
        for (int32_t i = 0; i < 16; ++i) {
            offsets[i] = axis == 0 ? D3DXVECTOR2(line[i], 0.0f) : D3DXVECTOR2(0.0f, line[i]);
        }
        fx->SetValue("g_avSampleOffsets", offsets, sizeof offsets);
        fx->SetValue("g_avSampleWeights", weights, sizeof weights);
        QV.SetTexture(0, TargetTexture(source));
        result = axis == 0 ? Pass("Bloom", bloom[1].get(), &inset, InsetCoords(bloom[2]))
                           : Pass("Bloom", bloom[0].get(), nullptr, InsetCoords(bloom[1]));
    }
    QV.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    return result;
}

HRESULT QVHighDynamicRange::RenderStar() {
    ClearTexture(TargetTexture(star[0]));
    if (glare.glareLuminance <= 0.0f || glare.starLuminance <= 0.0f) {
        return D3D_OK;
    }
    const StarDef& def = glare.star;
    // A star without lines has no merge technique and ends here, before anything divides by
    // lineCount.
    const char* merge = MergeTechnique(def.lineCount);
    if (!merge || !HasTexture(starSource)) {
        return D3DERR_INVALIDCALL;
    }
    const float k = std::atan(3.1415927410125732f / 8.0f);
    D3DXVECTOR4 colours[3][8];
    StarColours(glare.chromaticAberration, colours);
    QV.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    QV.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    const auto srcW = static_cast<float>(starSource->texture->width);
    const auto srcH = static_cast<float>(starSource->texture->height);
    const float radOffset = glare.starInclination + def.inclination;
    ID3DXEffect* fx = effect->effect;
    HRESULT result = D3D_OK;
    for (int32_t d = 0; d < def.lineCount && SUCCEEDED(result); ++d) {
        const StarLine& line = def.lines[static_cast<size_t>(d)];
        const Target* source = &starSource;
        // The angles add up: the snow cross looks, for example, start from 0.1745 + 0.3491, about
        // 30 degrees. Angle 0 runs along V.
        const float rad = radOffset + line.inclination;
        float stepU = std::sin(rad) / srcW * line.sampleLength;
        float stepV = std::cos(rad) / srcH * line.sampleLength;
        float attnScale = (k + 0.1f) * 280.0f / (srcW + srcH) * 1.2f;
        // Each pass must overwrite its target, so blending is off although the factors are set
        // above.
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        int32_t work = 1;
        const int32_t passes = std::min(line.passes, 3);
        for (int32_t p = 0; p < passes && SUCCEEDED(result); ++p) {
            // With three passes the path is starSource to star[1], to star[2], to star[d + 4]. No
            // pass reads the texture it draws into.
            const Target& target = p == passes - 1 ? star[static_cast<size_t>(d + 4)]
                                                   : star[static_cast<size_t>(work)];
            D3DXVECTOR2 offsets[16] = {};
            D3DXVECTOR4 weights[16] = {};
            StarPassSamples(colours[passes - 1 - p], line.attenuation, attnScale, p, stepU, stepV,
                            offsets, weights);
            fx->SetValue("g_avSampleOffsets", offsets, sizeof offsets);
            fx->SetValue("g_avSampleWeights", weights, sizeof weights);
            QV.SetTexture(0, TargetTexture(*source));
            QV.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
            QV.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            result = Pass("Star", target.get(), nullptr, kWholeTarget);
            // Eight samples cover steps 0 to 7, so the next pass strides eight times as far: 1, 8,
            // then 64 texels at a sample length of 1. The attenuation exponent grows alike, which
            // ties the fade to distance.
            stepU *= 8.0f;
            stepV *= 8.0f;
            attnScale *= 8.0f;
            source = &star[static_cast<size_t>(work)];
            work = work == 2 ? 1 : work + 1;
        }
    }
    if (FAILED(result)) {
        return result;
    }
    D3DXVECTOR4 weights[16] = {};
    for (int32_t i = 0; i < def.lineCount; ++i) {
        QV.SetTexture(i, TargetTexture(star[static_cast<size_t>(i + 4)]));
        QV.SetSamplerState(i, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        QV.SetSamplerState(i, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        // Equal shares keep the sum at 1: four lines get 0.25 each.
        const float w = 1.0f / static_cast<float>(def.lineCount);
        weights[i] = D3DXVECTOR4(w, w, w, w);
    }
    fx->SetValue("g_avSampleWeights", weights, sizeof weights);
    return Pass(merge, star[0].get(), nullptr, kWholeTarget);
}

} // namespace Quorvane
