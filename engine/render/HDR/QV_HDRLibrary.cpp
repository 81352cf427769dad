// The glare looks with their star definitions, and the sample arrays that
// the post-processing passes hand to the effect.
#include "engine/render/HDR/QV_HDR.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace Quorvane {
namespace {

// Builds the table of glare looks and computes the sample offsets and weights for the passes.
// BuildStars and BuildGlares expand the constant records, joining each look to its star by index,
// and GlareLibrary hands out the finished entries. The sample methods keep no state: they fill
// arrays owned by the caller, with offsets in texture coordinates.
constexpr float kDegree = 3.1415927410125732f / 180.0f;

struct StarRecord {
    const char* name;
    int32_t lines, passes;
    float sampleLength, attenuation, inclination;
    bool rotation;
};

// Row order matters: starDef in GlareRecord indexes the list that BuildStars makes from these
// rows, with the sunny star appended as number 5. A row added here would shift that number.
const StarRecord kStars[] = {
    {"Disable", 0, 0, 0.0f, 0.0f, 0.0f, false},
    {"Cross", 4, 3, 1.0f, 0.85f, 0.0f, true},
    {"CrossFilter", 4, 3, 1.0f, 0.95f, 0.0f, true},
    {"snowCross", 6, 3, 1.0f, 0.96f, 0.34906584f, true},
    {"Vertical", 2, 3, 1.0f, 0.96f, 0.0f, false},
};

struct GlareRecord {
    const char* name;
    float glare, bloom, ghost, ghostDistortion, star;
    int32_t starDef;
    float starInclination, aberration, sensitivity, ratio, afterimage;
};

// GlareLibrary uses the glare type as the row number, so moving a row changes what a type selects.
const GlareRecord kGlares[kGlareTypes] = {
    {"Disable", 0.0f, 0.0f, 0.0f, 0.01f, 0.0f, 0, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f},
    {"Camera", 1.5f, 1.2f, 1.0f, 0.0f, 1.0f, 1, 0.0f, 0.5f, 0.25f, 0.9f, 1.0f},
    {"Natural Bloom", 1.5f, 1.2f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.4f, 0.85f, 0.5f},
    {"Cheap Lens Camera", 1.25f, 2.0f, 1.5f, 0.05f, 2.0f, 1, 0.0f, 0.5f, 0.18f, 0.95f, 1.0f},
    {"Cross Screen Filter", 1.0f, 2.0f, 1.7f, 0.0f, 1.5f, 2, 0.43633232f, 0.5f, 0.2f, 0.93f, 1.0f},
    {"Spectral Cross Filter", 1.0f, 2.0f, 1.7f, 0.0f, 1.8f, 2, 1.2217305f, 1.5f, 0.2f, 0.93f, 1.0f},
    {"Snow Cross Filter", 1.0f, 2.0f, 1.7f, 0.0f, 1.5f, 3, 0.17453292f, 0.5f, 0.2f, 0.93f, 1.0f},
    {"Spectral Snow Cross", 1.0f, 2.0f, 1.7f, 0.0f, 1.8f, 3, 0.6981317f, 1.5f, 0.2f, 0.93f, 1.0f},
    {"Sunny Cross Filter", 1.0f, 2.0f, 1.7f, 0.0f, 1.5f, 5, 0.0f, 0.5f, 0.2f, 0.93f, 1.0f},
    {"Spectral Sunny Cross", 1.0f, 2.0f, 1.7f, 0.0f, 1.8f, 5, 0.78539819f, 1.5f, 0.2f, 0.93f, 1.0f},
    {"Cine Camera Vertical Slits", 1.0f, 2.0f, 1.5f, 0.0f, 1.0f, 4, 1.5707964f, 0.5f, 0.2f, 0.93f,
     1.0f},
    {"Cine Camera Horizontal Slits", 1.0f, 2.0f, 1.5f, 0.0f, 1.0f, 4, 0.0f, 0.5f, 0.2f, 0.93f,
     1.0f},
};

std::vector<StarDef> BuildStars() {
    std::vector<StarDef> stars;
    for (const StarRecord& r : kStars) {
        StarDef& s = stars.emplace_back();
        std::snprintf(s.name, sizeof s.name, "%s", r.name);
        s.lineCount = r.lines;
        s.inclination = r.inclination;
        s.rotation = r.rotation ? 1 : 0;
        for (int32_t i = 0; i < r.lines; ++i) {
            // The lines divide the full circle evenly: six stand at 0, 60 and so on up to 300
            // degrees, and two at 0 and 180, the opposite halves of one stroke.
            s.lines.push_back(
                {r.passes, r.sampleLength, r.attenuation,
                 static_cast<float>(i) * 360.0f / static_cast<float>(r.lines) * kDegree});
        }
    }
    StarDef& sunny = stars.emplace_back();
    std::snprintf(sunny.name, sizeof sunny.name, "SunnyCross");
    sunny.lineCount = 8;
    for (int32_t i = 0; i < 8; ++i) {
        // The lines at 0, 90, 180 and 270 degrees take 0.95 and the diagonals 0.88, so the
        // diagonals fade faster.
        sunny.lines.push_back(
            {3, 1.0f, i % 2 == 0 ? 0.95f : 0.88f, static_cast<float>(i) * 45.0f * kDegree});
    }
    return stars;
}

std::vector<GlareDef> BuildGlares() {
    const std::vector<StarDef> stars = BuildStars();
    std::vector<GlareDef> glares;
    for (const GlareRecord& r : kGlares) {
        GlareDef& g = glares.emplace_back();
        std::snprintf(g.name, sizeof g.name, "%s", r.name);
        g.glareLuminance = r.glare;
        g.bloomLuminance = r.bloom;
        g.ghostLuminance = r.ghost;
        g.ghostDistortion = r.ghostDistortion;
        g.starLuminance = r.star;
        g.starInclination = r.starInclination;
        g.chromaticAberration = r.aberration;
        g.afterimageSensitivity = r.sensitivity;
        g.afterimageRatio = r.ratio;
        g.afterimageLuminance = r.afterimage;
        g.star = stars[static_cast<size_t>(r.starDef)];
    }
    return glares;
}

D3DXVECTOR4 Scaled(const D3DXVECTOR4& v, float s) {
    return D3DXVECTOR4(v.x * s, v.y * s, v.z * s, v.w * s);
}

// An n × n block of texel offsets around the sampled point, rows first.
void GridOffsets(int32_t n, long width, long height, D3DXVECTOR2* offsets) {
    // For n = 4 the centre is 1.5, which gives -1.5, -0.5, 0.5 and 1.5 texels; for n = 2 the
    // offsets are half a texel to each side.
    const float centre = static_cast<float>(n - 1) / 2.0f;
    const float tu = 1.0f / static_cast<float>(width);
    const float tv = 1.0f / static_cast<float>(height);
    for (int32_t y = 0; y < n; ++y) {
        for (int32_t x = 0; x < n; ++x) {
            offsets[y * n + x] = D3DXVECTOR2((static_cast<float>(x) - centre) * tu,
                                             (static_cast<float>(y) - centre) * tv);
        }
    }
}

} // namespace

const GlareDef& GlareLibrary(QV_HDRGlareType type) {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The type must be a row of the table.
    static const std::vector<GlareDef> glares = BuildGlares();
    return glares[static_cast<size_t>(type)];
}

float QVHighDynamicRange::GaussianDistribution(float x, float y, float rho) {
    // This is the one-dimensional factor even when y is used: 0.399 for rho 1 and 0.133 for rho 3.
    // Weights over a grid therefore do not add up to 1 by themselves. rho must not be 0.
    const float g = 1.0f / std::sqrt(2.0f * std::numbers::pi_v<float> * rho * rho);
    return g * std::exp(-(x * x + y * y) / (2.0f * rho * rho));
}

void QVHighDynamicRange::DownScale4x4Offsets(long width, long height, D3DXVECTOR2* offsets) {
    GridOffsets(4, width, height, offsets);
}

void QVHighDynamicRange::DownScale2x2Offsets(long width, long height, D3DXVECTOR2* offsets) {
    GridOffsets(2, width, height, offsets);
}

void QVHighDynamicRange::GaussBlur5x5Samples(long width, long height, D3DXVECTOR2* offsets,
                                             D3DXVECTOR4* weights, float multiplier) {
    const float tu = 1.0f / static_cast<float>(width);
    const float tv = 1.0f / static_cast<float>(height);
    float total = 0.0f;
    int32_t i = 0;
    for (int32_t x = -2; x <= 2; ++x) {
        for (int32_t y = -2; y <= 2; ++y) {
            // Leaves a diamond of 13 points out of 25, which fits the callers' 16 slots.
            if (std::abs(x) + std::abs(y) > 2) {
                continue;
            }
            offsets[i] = D3DXVECTOR2(static_cast<float>(x) * tu, static_cast<float>(y) * tv);
            const float g =
                GaussianDistribution(static_cast<float>(x), static_cast<float>(y), 1.0f);
            weights[i] = D3DXVECTOR4(g, g, g, g);
            total += g;
            ++i;
        }
    }
    // Makes the weights add up to the multiplier. The total is about 2.17, so at multiplier 1 the
    // centre gets 0.399 / 2.17 = 0.184.
    for (int32_t k = 0; k < i; ++k) {
        weights[k] = Scaled(weights[k], multiplier / total);
    }
}

void QVHighDynamicRange::BloomSamples(long size, float* offsets, D3DXVECTOR4* weights,
                                      float deviation, float multiplier) {
    const float t = 1.0f / static_cast<float>(size);
    // Not normalised: with deviation 3 and multiplier 2 the fifteen colour weights add up to about
    // 1.98, while alpha is 1 in each.
    const auto weight = [&](float g) {
        return D3DXVECTOR4(multiplier * g, multiplier * g, multiplier * g, 1.0f);
    };
    offsets[0] = 0.0f;
    weights[0] = weight(GaussianDistribution(0.0f, 0.0f, deviation));
    for (int32_t i = 1; i < 8; ++i) {
        offsets[i] = static_cast<float>(i) * t;
        weights[i] = weight(GaussianDistribution(static_cast<float>(i), 0.0f, deviation));
    }
    // Slots 8 to 14 mirror slots 1 to 7 to the other side. Slot 15 is not written, so the caller
    // must have zeroed it.
    for (int32_t i = 8; i < 15; ++i) {
        offsets[i] = -offsets[i - 7];
        weights[i] = weights[i - 7];
    }
}

void QVHighDynamicRange::StarPassSamples(const D3DXVECTOR4* colours, float attenuation,
                                         float attnScale, int32_t pass, float stepU, float stepV,
                                         D3DXVECTOR2* offsets, D3DXVECTOR4* weights) {
    for (int32_t i = 0; i < 8; ++i) {
        // lum is 1 at the first sample and falls with i when the attenuation is below 1. The pass
        // factor is 0.5, 1 and 1.5 for passes 0, 1 and 2.
        const float lum = std::pow(attenuation, attnScale * static_cast<float>(i));
        weights[i] = Scaled(colours[i], lum * (static_cast<float>(pass) + 1.0f) * 0.5f);
        offsets[i] = D3DXVECTOR2(stepU * static_cast<float>(i), stepV * static_cast<float>(i));
        // Samples 0.9 of the texture or more away lose their weight: with a step of 0.25, i = 3 at
        // 0.75 still counts and i = 4 does not.
        if (std::fabs(offsets[i].x) >= 0.9f || std::fabs(offsets[i].y) >= 0.9f) {
            offsets[i] = D3DXVECTOR2(0.0f, 0.0f);
            weights[i] = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
        }
    }
}

const char* QVHighDynamicRange::MergeTechnique(int32_t lines) {
    static const char* const kNames[] = {"MergeTextures_1", "MergeTextures_2", "MergeTextures_3",
                                         "MergeTextures_4", "MergeTextures_5", "MergeTextures_6",
                                         "MergeTextures_7", "MergeTextures_8"};
    return lines >= 1 && lines <= 8 ? kNames[lines - 1] : nullptr;
}

} // namespace Quorvane
