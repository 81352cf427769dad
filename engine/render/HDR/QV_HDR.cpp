// The post-processing's life: the effect compiled from the text built into
// the library, the render targets sized from the back buffer, the frame
// bracket and the glare look.
#include "engine/render/HDR/QV_HDR.h"

#include "HDREffectText.h"
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterialEffect.h"
#include "engine/scene/QVCamera.h"

#include <cstring>

namespace Quorvane {
namespace {

QVHighDynamicRange::Target MakeTarget(int32_t width, int32_t height, const char* name,
                                      D3DFORMAT format) {
    return std::make_unique<QVRenderTarget>(0, width, height, name, format, 0);
}

} // namespace

void QVHighDynamicRange::Initialize(QVViewport* view) {
    // Starting from nothing makes it possible to call this again.
    Free();
    effect =
        static_cast<QVMaterialEffect*>(QV.CreateResource("HDREffect", QV_RESOURCE_MATERIALEFFECT));
    if (!effect) {
        return;
    }
    ID3DXBuffer* errors = nullptr;
    // The length includes the closing zero of the text.
    const HRESULT result = D3DXCreateEffect(QV.device, kHdrEffectText,
                                            static_cast<UINT>(std::strlen(kHdrEffectText) + 1),
                                            nullptr, nullptr, 0, nullptr, &effect->effect, &errors);
    if (FAILED(result) || !effect->effect) {
        // A failure needn't come with a message buffer, so the text falls back to an empty one.
        const char* text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
        QV.MessageBoxA(QV.hWnd, text, "HDR effect error", MB_SYSTEMMODAL | MB_SETFOREGROUND);
        if (errors) {
            errors->Release();
        }
        QV.DeleteResource(effect);
        // Cleared before the error is reported, so Ready gives false from here on and frames are
        // drawn directly.
        effect = nullptr;
        QV.FatalError(QV.GetErrorString(result), "Initialize HDR");
        return;
    }
    // A successful compile can still return a buffer with warnings, which has to be released too.
    if (errors) {
        errors->Release();
    }
    // Stored first, because MakeRenderTargets activates it at its end.
    viewport = view;
    MakeRenderTargets();
}

void QVHighDynamicRange::Free() {
    FreeRenderTargets();
    if (effect) {
        QV.DeleteResource(effect);
        effect = nullptr;
    }
    madeWidth = madeHeight = 0;
    // The surface is just remembered, not owned, so there is nothing to release.
    madeSurface = nullptr;
}

void QVHighDynamicRange::SetGlareType(QV_HDRGlareType type) {
    if (type < 0 || type >= kGlareTypes) {
        return;
    }
    glareType = type;
    // This is a copy, so changes to glare don't reach the library.
    glare = GlareLibrary(type);
}

void QVHighDynamicRange::FreeRenderTargets() {
    for (Target* target :
         {&main, &scaled, &brightPass, &starSource, &bloomSource, &adaptedCurrent, &adaptedLast}) {
        target->reset();
    }
    // The two arrays differ in length, 4 and 3, so they are walked by pointer with the matching
    // size.
    for (auto* group : {toneMap.data(), bloom.data()}) {
        const size_t n = group == toneMap.data() ? toneMap.size() : bloom.size();
        for (size_t i = 0; i < n; ++i) {
            group[i].reset();
        }
    }
    for (Target& target : star) {
        target.reset();
    }
}

void QVHighDynamicRange::MakeRenderTargets() {
    FreeRenderTargets();
    IDirect3DSurface9* back = QV.backBuffer.surface.surface;
    D3DSURFACE_DESC desc{};
    // Without a readable back buffer no targets exist and Ready gives false.
    if (!back || FAILED(back->GetDesc(&desc))) {
        return;
    }
    const auto width = static_cast<int32_t>(desc.Width);
    const auto height = static_cast<int32_t>(desc.Height);
    // Cropping to a multiple of 8 makes the quarter and eighth sizes whole. A back buffer of 1366
    // by 768 is cropped to 1360 by 768, giving 340 by 192 and 170 by 96. The main target keeps the
    // full size.
    cropWidth = width - width % 8;
    cropHeight = height - height % 8;
    const int32_t w4 = cropWidth / 4, h4 = cropHeight / 4, w8 = cropWidth / 8, h8 = cropHeight / 8;
    main = MakeTarget(width, height, "RT_Main", D3DFMT_A16B16G16R16F);
    scaled = MakeTarget(w4, h4, "RT_Scaled", D3DFMT_A16B16G16R16F);
    // The 2 extra texels leave a border of one on each side, here 342 by 194.
    brightPass = MakeTarget(w4 + 2, h4 + 2, "RT_BrightPass", D3DFMT_A8R8G8B8);
    starSource = MakeTarget(w4 + 2, h4 + 2, "RT_TexStarSource", D3DFMT_A8R8G8B8);
    bloomSource = MakeTarget(w8 + 2, h8 + 2, "RT_TexBloomSource", D3DFMT_A8R8G8B8);
    adaptedCurrent = MakeTarget(1, 1, "RT_TexAdaptedLuminuanceCur", luminanceFormat);
    adaptedLast = MakeTarget(1, 1, "RT_TexAdaptedLuminuanceLast", luminanceFormat);
    for (size_t i = 0; i < toneMap.size(); ++i) {
        // The sides are 1, 4, 16 and 64, each a quarter of the next.
        const int32_t size = 1 << (2 * i);
        toneMap[i] = MakeTarget(size, size, "RT_ToneMap", luminanceFormat);
    }
    bloom[1] = MakeTarget(w8 + 2, h8 + 2, "RT_Bloom", D3DFMT_A8R8G8B8);
    bloom[2] = MakeTarget(w8 + 2, h8 + 2, "RT_Bloom", D3DFMT_A8R8G8B8);
    // The first bloom target has no border, unlike the two above.
    bloom[0] = MakeTarget(w8, h8, "RT_Bloom", D3DFMT_A8R8G8B8);
    for (Target& target : star) {
        target = MakeTarget(w4, h4, "RT_Star", D3DFMT_A16B16G16R16F);
    }
    ClearTargets();
    // The aspect ratio follows the cropped picture. A back buffer under 8 lines high crops to zero
    // and would divide by zero.
    if (QV.activeCamera && cropHeight > 0) {
        QV.activeCamera->aspectRatio =
            static_cast<float>(cropWidth) / static_cast<float>(cropHeight);
    }
    // The adaptation after new targets starts from a zero time step.
    QV.timer.GetTicks();
    zeroElapsed = 1;
    // Notes the uncropped size and the surface these targets were made for.
    madeWidth = width;
    madeHeight = height;
    madeSurface = back;
    if (viewport) {
        viewport->SetActive();
    }
}

void QVHighDynamicRange::BeginFrame() {
    if (!Ready()) {
        QV.NewFrame();
        return;
    }
    // The back buffer is saved before the main target takes its place.
    QVRenderTarget::SaveBackBuffer();
    main->SetActive();
    main->viewport.Clear();
    // The frame starts after the switch, so the scene lands in the main target.
    QV.NewFrame();
    ID3DXEffect* fx = effect->effect;
    // The switches are sent each frame, so a changed field takes effect at the next one.
    fx->SetBool("EnableToneMap", enableToneMap);
    fx->SetBool("EnableBlueShift", enableBlueShift);
    fx->SetBool("EnableManualExposure", enableManualExposure);
}

void QVHighDynamicRange::EndFrame() {
    if (Ready()) {
        // Alpha testing or blending left on by the scene would drop or mix texels in the
        // full-screen passes. Specular is turned on again afterwards, while the other two stay
        // off.
        QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        QV.SetRenderState(D3DRS_SPECULARENABLE, 0);
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        Render();
        QV.SetRenderState(D3DRS_SPECULARENABLE, 1);
    }
    // The frame is finished here with or without post-processing.
    QV.RenderFrame();
}

} // namespace Quorvane
