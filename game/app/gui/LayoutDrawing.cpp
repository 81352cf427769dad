// Drawing the GUI at the end of an engine frame, with the device state that
// the GUI changes saved before and set back after, through the hub's caches.
#include "engine/core/QVEngine.h"
#include "engine/core/QVViewport.h"
#include "game/app/core/GameApp.h"
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/gui/LayoutRegistry.h"
#include "game/app/gui/MsgBoxMgr.h"
#include "game/app/gui/SLayout.h"

namespace {

Quorvane::QVViewport* menuViewport = nullptr;

DWORD RenderState(D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    QV.device->GetRenderState(state, &value);
    return value;
}

DWORD StageState(D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0;
    QV.device->GetTextureStageState(0, type, &value);
    return value;
}

DWORD SamplerState(D3DSAMPLERSTATETYPE type) {
    DWORD value = 0;
    QV.device->GetSamplerState(0, type, &value);
    return value;
}

} // namespace

void SetMenuFrameViewport(Quorvane::QVViewport* viewport) {
    menuViewport = viewport;
}

void RegisterGuiDrawing() {
    QV.world.endOfRender = [] {
        if (App.layoutRegistry) {
            App.layoutRegistry->DrawGui();
        }
    };
}

void LayoutRegistry::SaveDeviceState() {
    SavedDeviceState& s = saved;
    s.alphaBlend = RenderState(D3DRS_ALPHABLENDENABLE);
    s.colorOp = StageState(D3DTSS_COLOROP);
    s.colorArg0 = StageState(D3DTSS_COLORARG0);
    s.colorArg1 = StageState(D3DTSS_COLORARG1);
    s.colorArg2 = StageState(D3DTSS_COLORARG2);
    s.alphaOp = StageState(D3DTSS_ALPHAOP);
    s.alphaArg0 = StageState(D3DTSS_ALPHAARG0);
    s.alphaArg1 = StageState(D3DTSS_ALPHAARG1);
    s.alphaArg2 = StageState(D3DTSS_ALPHAARG2);
    s.minFilter = SamplerState(D3DSAMP_MINFILTER);
    s.magFilter = SamplerState(D3DSAMP_MAGFILTER);
    s.mipFilter = SamplerState(D3DSAMP_MIPFILTER);
    s.addressU = SamplerState(D3DSAMP_ADDRESSU);
    s.addressV = SamplerState(D3DSAMP_ADDRESSV);
    s.srcBlend = RenderState(D3DRS_SRCBLEND);
    s.destBlend = RenderState(D3DRS_DESTBLEND);
    s.zWrite = RenderState(D3DRS_ZWRITEENABLE);
    s.zEnable = RenderState(D3DRS_ZENABLE);
    s.lighting = RenderState(D3DRS_LIGHTING);
    s.cullMode = RenderState(D3DRS_CULLMODE);
    s.alphaTest = RenderState(D3DRS_ALPHATESTENABLE);
    QV.device->GetFVF(&s.fvf);
    QV.device->GetTransform(D3DTS_WORLD, &s.world);
    QV.device->GetTransform(D3DTS_VIEW, &s.view);
    QV.device->GetTransform(D3DTS_PROJECTION, &s.projection);
}

void LayoutRegistry::RestoreDeviceState() {
    const SavedDeviceState& s = saved;
    QV.SetRenderState(D3DRS_ALPHABLENDENABLE, s.alphaBlend);
    QV.SetTextureStageState(0, D3DTSS_COLOROP, s.colorOp);
    QV.SetTextureStageState(0, D3DTSS_COLORARG0, s.colorArg0);
    QV.SetTextureStageState(0, D3DTSS_COLORARG1, s.colorArg1);
    QV.SetTextureStageState(0, D3DTSS_COLORARG2, s.colorArg2);
    QV.SetTextureStageState(0, D3DTSS_ALPHAOP, s.alphaOp);
    QV.SetTextureStageState(0, D3DTSS_ALPHAARG0, s.alphaArg0);
    QV.SetTextureStageState(0, D3DTSS_ALPHAARG1, s.alphaArg1);
    QV.SetTextureStageState(0, D3DTSS_ALPHAARG2, s.alphaArg2);
    QV.SetSamplerState(0, D3DSAMP_MINFILTER, s.minFilter);
    QV.SetSamplerState(0, D3DSAMP_MAGFILTER, s.magFilter);
    QV.SetSamplerState(0, D3DSAMP_MIPFILTER, s.mipFilter);
    QV.SetSamplerState(0, D3DSAMP_ADDRESSU, s.addressU);
    QV.SetSamplerState(0, D3DSAMP_ADDRESSV, s.addressV);
    QV.SetRenderState(D3DRS_SRCBLEND, s.srcBlend);
    QV.SetRenderState(D3DRS_DESTBLEND, s.destBlend);
    QV.SetRenderState(D3DRS_ZWRITEENABLE, s.zWrite);
    QV.SetRenderState(D3DRS_ZENABLE, s.zEnable);
    QV.SetRenderState(D3DRS_LIGHTING, s.lighting);
    QV.SetRenderState(D3DRS_CULLMODE, s.cullMode);
    QV.SetRenderState(D3DRS_ALPHATESTENABLE, s.alphaTest);
    QV.device->SetFVF(s.fvf);
    QV.device->SetTransform(D3DTS_WORLD, &s.world);
    QV.device->SetTransform(D3DTS_VIEW, &s.view);
    QV.device->SetTransform(D3DTS_PROJECTION, &s.projection);
    // Stage 0 and stream 0 are left unbound in the device and the hub's
    // caches alike, so the next engine draw binds its own.
    QV.SetTexture(0, nullptr);
    QV.SetStreamSource(0, nullptr, 0);
}

void LayoutRegistry::DrawGui() {
    const bool boxOpen = OpenMessageBoxCount() > 0;
    if (!manager || !QV.device ||
        (manager->layouts.empty() && manager->toolBars.empty() && !boxOpen)) {
        return;
    }
    SaveDeviceState();
    manager->RenderGui();
    RestoreDeviceState();
}

void LayoutRegistry::DrawMenuFrame() {
    if (!manager || (manager->layouts.empty() && OpenMessageBoxCount() == 0)) {
        return;
    }
    QV.SetD3DPipeline(1);
    QV.NewFrame();
    QV.graphics.SetColor(Quorvane::QVGraphics::MakeColor(0, 0, 0));
    if (menuViewport) {
        menuViewport->Clear();
    }
    QV.RenderFrame();
    QV.Flip();
}
