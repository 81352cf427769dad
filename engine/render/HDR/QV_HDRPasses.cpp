// The passes of the post-processing: each draws one technique of the effect
// over a full-screen quad into a target, reading the textures bound before.
#include "engine/core/QVEngine.h"
#include "engine/render/HDR/QV_HDR.h"
#include "engine/render/QVMaterialEffect.h"

#include <cmath>
#include <utility>

namespace Quorvane {

// Runs the post-processing chain of a frame and holds the helpers it shares with the glare passes.
// Render scales the scene down, measures its luminance, filters the bright parts and passes them
// on to the star and bloom sources, and FinalPass draws the closing quad from the results. The
// steps before it bind their textures and upload their samples, then call Pass, which switches the
// render target and draws through DrawFullScreenQuad. They hand over through the member targets,
// so their order is fixed, and they leave the filters linear for the next step.
IDirect3DTexture9* TargetTexture(const QVHighDynamicRange::Target& target) {
    return target && target->texture ? target->texture->texture : nullptr;
}

// Leaves out a rim of one texel. Where this serves as the scissor, the rim keeps the black from
// ClearTargets. The target must exist and have a texture.
RECT TargetInset(const QVHighDynamicRange::Target& target) {
    const QVTexture* t = target->texture;
    return RECT{1, 1, t->width - 1, t->height - 1};
}

namespace {

// The member order follows kQuadFvf: four floats of already transformed position, then one pair of
// texture coordinates. Change both together.
struct ScreenVertex {
    float x, y, z, rhw, u, v;
};
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;

// Source and destination rectangles as the quad's texture coordinates.
CoordRect Coords(const QVHighDynamicRange::Target& src, const RECT* srcRect,
                 const QVHighDynamicRange::Target& dst, const RECT* dstRect) {
    CoordRect c = kWholeTarget;
    // The source rectangle pulls the coordinates inwards: for 1 to 63 out of a width of 64, leftU
    // grows and rightU shrinks by 1/64.
    if (srcRect && src && src->texture) {
        const auto w = static_cast<float>(src->texture->width);
        const auto h = static_cast<float>(src->texture->height);
        c.leftU += static_cast<float>(srcRect->left) / w;
        c.topV += static_cast<float>(srcRect->top) / h;
        c.rightU -= (w - static_cast<float>(srcRect->right)) / w;
        c.bottomV -= (h - static_cast<float>(srcRect->bottom)) / h;
    }
    // The quad covers the whole target and the destination rectangle only cuts it as a scissor, so
    // its margins push the coordinates outwards. Equal insets on textures of equal size cancel
    // out.
    if (dstRect && dst && dst->texture) {
        const auto w = static_cast<float>(dst->texture->width);
        const auto h = static_cast<float>(dst->texture->height);
        c.leftU -= static_cast<float>(dstRect->left) / w;
        c.topV -= static_cast<float>(dstRect->top) / h;
        c.rightU += (w - static_cast<float>(dstRect->right)) / w;
        c.bottomV += (h - static_cast<float>(dstRect->bottom)) / h;
    }
    return c;
}

void Sampling(int32_t sampler, D3DTEXTUREFILTERTYPE filter) {
    QV.SetSamplerState(sampler, D3DSAMP_MINFILTER, filter);
    QV.SetSamplerState(sampler, D3DSAMP_MAGFILTER, filter);
}

void Bind(int32_t stage, const QVHighDynamicRange::Target& target) {
    QV.SetTexture(stage, TargetTexture(target));
}

void Offsets(ID3DXEffect* fx, const D3DXVECTOR2* offsets, const D3DXVECTOR4* weights = nullptr) {
    // Sixteen elements are read from each array however many are in use, so callers pass full
    // arrays with the rest zeroed.
    fx->SetValue("g_avSampleOffsets", offsets, sizeof(D3DXVECTOR2) * 16);
    if (weights) {
        fx->SetValue("g_avSampleWeights", weights, sizeof(D3DXVECTOR4) * 16);
    }
}

} // namespace

void QVHighDynamicRange::DrawFullScreenQuad(const CoordRect& c) {
    IDirect3DSurface9* target = nullptr;
    D3DSURFACE_DESC desc{};
    // The quad takes its size from the target bound at this moment. GetRenderTarget adds a
    // reference, which is released at once; if it fails, the size stays zero and the quad shrinks
    // to a point.
    if (SUCCEEDED(QV.device->GetRenderTarget(0, &target)) && target) {
        target->GetDesc(&desc);
        target->Release();
    }
    // Direct3D 9 puts pixel centres at whole coordinates, so the quad is shifted by half a pixel
    // to line texels up with pixels: a width of 64 runs from -0.5 to 63.5.
    const float w = static_cast<float>(desc.Width) - 0.5f;
    const float h = static_cast<float>(desc.Height) - 0.5f;
    const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, c.leftU, c.topV},
                                  {w, -0.5f, 0.5f, 1.0f, c.rightU, c.topV},
                                  {-0.5f, h, 0.5f, 1.0f, c.leftU, c.bottomV},
                                  {w, h, 0.5f, 1.0f, c.rightU, c.bottomV}};
    QV.SetRenderState(D3DRS_ZENABLE, 0);
    QV.device->SetFVF(kQuadFvf);
    QV.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
    ++QV.drawCallCount;
    ++passDraws;
    // Depth testing ends up on, whatever it was before the quad.
    QV.SetRenderState(D3DRS_ZENABLE, 1);
}

HRESULT QVHighDynamicRange::Pass(const char* technique, QVRenderTarget* target, const RECT* scissor,
                                 const CoordRect& coords) {
    ID3DXEffect* fx = effect ? effect->effect : nullptr;
    if (!fx || !target || !target->texture || !target->texture->texture) {
        return D3DERR_INVALIDCALL;
    }
    IDirect3DSurface9* surface = nullptr;
    HRESULT result = target->texture->texture->GetSurfaceLevel(0, &surface);
    if (FAILED(result)) {
        return result;
    }
    // The device holds its own reference, so the local one can go. Setting the target also resets
    // the viewport and scissor rectangle to its full size, so the scissor has to be set after
    // this. The target stays bound on return.
    QV.device->SetRenderTarget(0, surface);
    surface->Release();
    D3DXHANDLE handle = fx->GetTechniqueByName(technique);
    result = handle ? fx->SetTechnique(handle) : D3DERR_INVALIDCALL;
    if (FAILED(result)) {
        return result;
    }
    if (scissor) {
        QV.device->SetScissorRect(scissor);
        QV.SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    }
    UINT passes = 0;
    // With flags 0 Begin saves the device state and End restores it, so End must follow, but only
    // a Begin that succeeded. Effect parameters have to be set before Pass is called, as no
    // changes are committed between BeginPass and the draw.
    result = fx->Begin(&passes, 0);
    for (UINT p = 0; SUCCEEDED(result) && p < passes; ++p) {
        fx->BeginPass(p);
        DrawFullScreenQuad(coords);
        fx->EndPass();
    }
    if (SUCCEEDED(result)) {
        fx->End();
    }
    QV.SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
    return result;
}

// Level 0 to transparent black, drawn as a clear of that target; the
// device's target and viewport are kept.
HRESULT QVHighDynamicRange::ClearTexture(IDirect3DTexture9* texture) {
    IDirect3DSurface9* surface = nullptr;
    if (!texture) {
        return D3DERR_INVALIDCALL;
    }
    HRESULT result = texture->GetSurfaceLevel(0, &surface);
    if (FAILED(result)) {
        return result;
    }
    // Clear obeys the scissor test, so a rectangle left over would limit it.
    QV.SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
    IDirect3DSurface9* previous = nullptr;
    D3DVIEWPORT9 view{};
    QV.device->GetRenderTarget(0, &previous);
    QV.device->GetViewport(&view);
    QV.device->SetRenderTarget(0, surface);
    result = QV.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    if (previous) {
        QV.device->SetRenderTarget(0, previous);
        previous->Release();
    }
    // Both changes of target reset the viewport, so it is put back last.
    QV.device->SetViewport(&view);
    surface->Release();
    return result;
}

void QVHighDynamicRange::ClearTargets() {
    for (const Target* target : {&adaptedCurrent, &adaptedLast, &bloomSource, &brightPass,
                                 &starSource, &bloom[0], &bloom[1], &bloom[2]}) {
        ClearTexture(TargetTexture(*target));
    }
}

void QVHighDynamicRange::Render() {
    passDraws = 0;
    IDirect3DSurface9* back = QV.backBuffer.surface.surface;
    D3DSURFACE_DESC desc{};
    if (!back || FAILED(back->GetDesc(&desc))) {
        return;
    }
    // The surface pointer is compared too, because a recreated back buffer can have the same size.
    const bool remade = static_cast<int32_t>(desc.Width) != madeWidth ||
                        static_cast<int32_t>(desc.Height) != madeHeight || back != madeSurface;
    if (remade) {
        MakeRenderTargets();
    }
    ClearTargets();
    QV.SetDefaultRenderState();
    adaptPending = 1;
    SceneToSceneScaled();
    if (enableToneMap) {
        MeasureLuminance();
    }
    CalculateAdaptation(remade ? 1 : 0);
    adaptPending = 0;
    // brightPass feeds starSource, which feeds bloomSource and the star, and bloomSource feeds the
    // bloom. No result is tested, so FinalPass runs even after a failed step.
    SceneScaledToBrightPass();
    BrightPassToStarSource();
    StarSourceToBloomSource();
    RenderBloom();
    RenderStar();
    FinalPass();
}

HRESULT QVHighDynamicRange::SceneToSceneScaled() {
    IDirect3DSurface9* back = QV.backBuffer.surface.surface;
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    const auto width = static_cast<LONG>(desc.Width);
    const auto height = static_cast<LONG>(desc.Height);
    // The crop is centred: a back buffer 1366 wide with a cropWidth of 1360 is read from 3 to
    // 1363.
    const RECT source{(width - cropWidth) / 2, (height - cropHeight) / 2,
                      (width - cropWidth) / 2 + cropWidth, (height - cropHeight) / 2 + cropHeight};
    D3DXVECTOR2 offsets[16] = {};
    DownScale4x4Offsets(width, height, offsets);
    Offsets(effect->effect, offsets);
    Bind(0, main);
    // Point filtering makes each of the 16 offsets read a single texel, and clamping stops the
    // outer ones from wrapping to the opposite edge.
    QV.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    QV.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    QV.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    const HRESULT result =
        Pass("DownScale4x4", scaled.get(), nullptr, Coords(main, &source, scaled, nullptr));
    if (FAILED(result) && QV.settings.verboseLog) {
        QV.LogMessage(QV_LOG_ERROR, " File: %s\nLine: %d\nError: %s\n", "QV_HDR", __LINE__,
                      QV.GetErrorString(result));
    }
    QV.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    QV.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    QV.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    return result;
}

HRESULT QVHighDynamicRange::SceneScaledToBrightPass() {
    if (!brightPass || !brightPass->texture) {
        return D3DERR_INVALIDCALL;
    }
    const RECT source = TargetInset(scaled);
    const RECT destination = TargetInset(brightPass);
    Bind(0, scaled);
    Bind(1, adaptedCurrent);
    Sampling(0, D3DTEXF_POINT);
    Sampling(1, D3DTEXF_POINT);
    effect->effect->SetFloat("g_fMiddleGray", middleGray);
    // The destination goes in twice: as the scissor, and into Coords to fit the sampled area to
    // the full-size quad.
    const HRESULT result = Pass("BrightPassFilter", brightPass.get(), &destination,
                                Coords(scaled, &source, brightPass, &destination));
    Sampling(0, D3DTEXF_LINEAR);
    Sampling(1, D3DTEXF_LINEAR);
    return result;
}

HRESULT QVHighDynamicRange::BrightPassToStarSource() {
    if (!starSource || !starSource->texture) {
        return D3DERR_INVALIDCALL;
    }
    const RECT destination = TargetInset(starSource);
    D3DXVECTOR2 offsets[16] = {};
    D3DXVECTOR4 weights[16] = {};
    GaussBlur5x5Samples(brightPass->texture->width, brightPass->texture->height, offsets, weights,
                        1.0f);
    Offsets(effect->effect, offsets, weights);
    Bind(0, brightPass);
    QV.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    const HRESULT result = Pass("GaussBlur5x5", starSource.get(), &destination,
                                Coords(brightPass, nullptr, starSource, &destination));
    QV.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    return result;
}

HRESULT QVHighDynamicRange::StarSourceToBloomSource() {
    if (!bloomSource || !bloomSource->texture || !brightPass || !brightPass->texture) {
        return D3DERR_INVALIDCALL;
    }
    const RECT source = TargetInset(starSource);
    const RECT destination = TargetInset(bloomSource);
    D3DXVECTOR2 offsets[16] = {};
    DownScale2x2Offsets(brightPass->texture->width, brightPass->texture->height, offsets);
    Offsets(effect->effect, offsets);
    Bind(0, starSource);
    QV.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    const HRESULT result = Pass("DownScale2x2", bloomSource.get(), &destination,
                                Coords(starSource, &source, bloomSource, &destination));
    QV.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    return result;
}

HRESULT QVHighDynamicRange::MeasureLuminance() {
    QV.GetDeviceStates(QV.device);
    QV.SetDefaultRenderState();
    QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    ID3DXEffect* fx = effect->effect;
    D3DXVECTOR2 offsets[16] = {};
    const float t = 1.0f / (3.0f * 64.0f);
    int32_t i = 0;
    for (int32_t x = -1; x <= 1; ++x) {
        for (int32_t y = -1; y <= 1; ++y) {
            // The nine offsets lie 1/192 apart around the centre; the other seven slots stay zero.
            offsets[i++] = D3DXVECTOR2(static_cast<float>(x) * t, static_cast<float>(y) * t);
        }
    }
    Offsets(fx, offsets);
    Bind(0, scaled);
    Sampling(0, D3DTEXF_LINEAR);
    Sampling(1, D3DTEXF_LINEAR);
    HRESULT result = Pass("SampleAvgLum", toneMap[3].get(), nullptr, kWholeTarget);
    const char* steps[] = {"ResampleAvgLum", "ResampleAvgLum", "ResampleAvgLumExp"};
    // Works down the chain from toneMap[3] to toneMap[0], which CalculateAdaptation binds; the
    // last step, from [1] to [0], uses ResampleAvgLumExp. The offsets depend on the source size,
    // so each level computes its own.
    for (int32_t k = 3; k > 0 && SUCCEEDED(result); --k) {
        const QVTexture* source = toneMap[static_cast<size_t>(k)]->texture;
        DownScale4x4Offsets(source->width, source->height, offsets);
        Offsets(fx, offsets);
        Bind(0, toneMap[static_cast<size_t>(k)]);
        Sampling(0, D3DTEXF_POINT);
        result =
            Pass(steps[3 - k], toneMap[static_cast<size_t>(k - 1)].get(), nullptr, kWholeTarget);
    }
    Sampling(0, D3DTEXF_LINEAR);
    return result;
}

HRESULT QVHighDynamicRange::CalculateAdaptation(long newTargets) {
    if (!newTargets) {
        std::swap(adaptedCurrent, adaptedLast);
    }
    ID3DXEffect* fx = effect->effect;
    // zeroElapsed holds for one call: it forces a time of 0 and is then cleared.
    fx->SetFloat("g_fElapsedTime", zeroElapsed ? 0.0f : QV.timer.GetLastTicks());
    zeroElapsed = 0;
    // The flag is inverted: 0 for new targets, 1 for kept ones.
    fx->SetFloat("gNewRTFlag", newTargets ? 0.0f : 1.0f);
    Bind(0, adaptedLast);
    Bind(1, toneMap[0]);
    Sampling(0, D3DTEXF_POINT);
    Sampling(1, D3DTEXF_POINT);
    const HRESULT result = Pass("CalculateAdaptedLum", adaptedCurrent.get(), nullptr, kWholeTarget);
    Sampling(0, D3DTEXF_LINEAR);
    Sampling(1, D3DTEXF_LINEAR);
    return result;
}

HRESULT QVHighDynamicRange::FinalPass() {
    ID3DXEffect* fx = effect->effect;
    fx->SetFloat("g_fMiddleGray", middleGray);
    fx->SetFloat("g_fManualExposure", manualExposure);
    fx->SetFloat("g_fBloomScale", bloomScale);
    fx->SetFloat("g_fStarScale", starScale);
    // Pass leaves its target bound, so the target must change before the quad is drawn, or the
    // picture would land in an intermediate texture.
    main->RestoreBackBuffer();
    if (viewport) {
        viewport->SetActive();
        viewport->Clear();
    }
    Bind(0, main);
    // RenderBloom and RenderStar clear these two even when the glare is off, so they are then
    // black instead of stale.
    Bind(1, bloom[0]);
    Bind(2, star[0]);
    Bind(3, adaptedCurrent);
    Sampling(0, D3DTEXF_POINT);
    Sampling(3, D3DTEXF_POINT);
    Sampling(1, D3DTEXF_LINEAR);
    Sampling(2, D3DTEXF_LINEAR);
    // Pass needs a target texture and cannot serve here, so its loop is repeated. A missing
    // technique leaves this error in place, and the states below are still reset.
    HRESULT result = D3DERR_INVALIDCALL;
    if (D3DXHANDLE handle = fx->GetTechniqueByName("FinalScenePass")) {
        fx->SetTechnique(handle);
        UINT passes = 0;
        result = fx->Begin(&passes, 0);
        for (UINT p = 0; SUCCEEDED(result) && p < passes; ++p) {
            fx->BeginPass(p);
            DrawFullScreenQuad(kWholeTarget);
            fx->EndPass();
        }
        if (SUCCEEDED(result)) {
            fx->End();
        }
    }
    // Replaces the additive factors that RenderStar sets, and leaves blending off.
    QV.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    QV.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    Sampling(0, D3DTEXF_LINEAR);
    Sampling(3, D3DTEXF_LINEAR);
    return result;
}

} // namespace Quorvane
