// High-dynamic-range post-processing: a frame drawn into a floating-point
// target is measured, adapted to over time, bright parts spread into a bloom
// and star streaks, and tone-mapped onto the back buffer. Twelve glare looks
// choose the bloom and the star.
#pragma once

#include "engine/core/QVRenderTarget.h"
#include "platform/d3dx9/D3DXMath.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quorvane {

class QVMaterialEffect;
class QVViewport;

struct StarLine {
    int32_t passes;
    float sampleLength;
    float attenuation;
    float inclination;
};

struct StarDef {
    char name[256] = {};
    int32_t lineCount = 0;
    std::vector<StarLine> lines;
    float inclination = 0.0f;
    uint8_t rotation = 0;
};

struct GlareDef {
    char name[256] = {};
    float glareLuminance = 0.0f, bloomLuminance = 0.0f, ghostLuminance = 0.0f;
    float ghostDistortion = 0.0f, starLuminance = 0.0f, starInclination = 0.0f;
    float chromaticAberration = 0.0f, afterimageSensitivity = 0.0f, afterimageRatio = 0.0f;
    float afterimageLuminance = 0.0f;
    StarDef star;
};

using QV_HDRGlareType = int32_t;
inline constexpr int32_t kGlareTypes = 12;

struct CoordRect {
    float leftU, topV, rightU, bottomV;
};

// The glare looks, built on first use.
const GlareDef& GlareLibrary(QV_HDRGlareType type);

class QVHighDynamicRange {
public:
    QVHighDynamicRange() = default;
    ~QVHighDynamicRange() { Free(); }
    QVHighDynamicRange(const QVHighDynamicRange&) = delete;
    QVHighDynamicRange& operator=(const QVHighDynamicRange&) = delete;

    // Compiles the effect and makes the targets; without a compiled effect
    // frames are drawn without post-processing.
    void Initialize(QVViewport* view);
    void BeginFrame();
    void EndFrame();
    // Types outside 0..11 are ignored.
    void SetGlareType(QV_HDRGlareType type);
    void Free();
    bool Ready() const { return effect != nullptr && main != nullptr; }

    // Sample arrays of the passes.
    static float GaussianDistribution(float x, float y, float rho);
    static void DownScale4x4Offsets(long width, long height, D3DXVECTOR2* offsets);
    static void DownScale2x2Offsets(long width, long height, D3DXVECTOR2* offsets);
    static void GaussBlur5x5Samples(long width, long height, D3DXVECTOR2* offsets,
                                    D3DXVECTOR4* weights, float multiplier);
    static void BloomSamples(long size, float* offsets, D3DXVECTOR4* weights, float deviation,
                             float multiplier);
    // The eight samples of one star pass; offsets that reach 0.9 of the
    // texture are dropped (offset 0, weight 0).
    static void StarPassSamples(const D3DXVECTOR4* colours, float attenuation, float attnScale,
                                int32_t pass, float stepU, float stepV, D3DXVECTOR2* offsets,
                                D3DXVECTOR4* weights);
    static const char* MergeTechnique(int32_t lines);

    using Target = std::unique_ptr<QVRenderTarget>;
    Target main, scaled, brightPass, starSource, bloomSource, adaptedCurrent, adaptedLast;
    std::array<Target, 4> toneMap;
    std::array<Target, 3> bloom;
    std::array<Target, 12> star;
    QVMaterialEffect* effect = nullptr;
    D3DFORMAT luminanceFormat = D3DFMT_R32F;
    GlareDef glare;
    QV_HDRGlareType glareType = 0;
    int32_t cropWidth = 0, cropHeight = 0;
    int32_t madeWidth = 0, madeHeight = 0;
    IDirect3DSurface9* madeSurface = nullptr;
    float middleGray = 1.3f;
    float manualExposure = 1.9f;
    int32_t enableToneMap = 1, enableBlueShift = 1, enableManualExposure = 0;
    int32_t adaptPending = 1;
    float bloomScale = 1.0f, starScale = 0.5f;
    QVViewport* viewport = nullptr;
    int32_t zeroElapsed = 0;
    // Draw calls of the post-processing in the last frame.
    int32_t passDraws = 0;

private:
    void Render();
    void MakeRenderTargets();
    void FreeRenderTargets();
    HRESULT SceneToSceneScaled();
    HRESULT SceneScaledToBrightPass();
    HRESULT BrightPassToStarSource();
    HRESULT StarSourceToBloomSource();
    HRESULT MeasureLuminance();
    HRESULT CalculateAdaptation(long newTargets);
    HRESULT RenderStar();
    HRESULT RenderBloom();
    HRESULT FinalPass();
    // One technique over a full-screen quad into the target.
    HRESULT Pass(const char* technique, QVRenderTarget* target, const RECT* scissor,
                 const CoordRect& coords);
    void DrawFullScreenQuad(const CoordRect& coords);
    HRESULT ClearTexture(IDirect3DTexture9* texture);
    void ClearTargets();
};

// The whole of a target as texture coordinates.
constexpr CoordRect kWholeTarget{0.0f, 0.0f, 1.0f, 1.0f};
// The target's texture, null when it has none.
IDirect3DTexture9* TargetTexture(const QVHighDynamicRange::Target& target);
// The target's rectangle less a border of one texel.
RECT TargetInset(const QVHighDynamicRange::Target& target);

} // namespace Quorvane
