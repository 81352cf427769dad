// Drawing the GUI at the end of an engine frame, with the device state that
// the GUI changes saved before and set back after, through the hub's caches.
#include "engine/core/QVEngine.h"
#include "engine/core/QVViewport.h"
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/gui/MsgBoxMgr.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/gui/SLayout.h"

namespace {

// Selects which pair of device getter and hub setter a slot goes through.
enum class StateKind { Render, Stage, Sampler };

// The type is kept as a plain DWORD because the three kinds use different Direct3D enums;
// ReadState and WriteState cast it back according to the kind.
struct SavedSlot {
    StateKind kind;
    DWORD type;
};

// The position in this table is also the index into saved.states, so saving and restoring must use
// the same order. A new entry needs kSavedStates raised with it; a constant larger than the list
// would leave zero-filled render slots at the end.
constexpr SavedSlot kSlots[kSavedStates] = {
    {StateKind::Render, D3DRS_ALPHABLENDENABLE}, {StateKind::Stage, D3DTSS_COLOROP},
    {StateKind::Stage, D3DTSS_COLORARG0},        {StateKind::Stage, D3DTSS_COLORARG1},
    {StateKind::Stage, D3DTSS_COLORARG2},        {StateKind::Stage, D3DTSS_ALPHAOP},
    {StateKind::Stage, D3DTSS_ALPHAARG0},        {StateKind::Stage, D3DTSS_ALPHAARG1},
    {StateKind::Stage, D3DTSS_ALPHAARG2},        {StateKind::Sampler, D3DSAMP_MINFILTER},
    {StateKind::Sampler, D3DSAMP_MAGFILTER},     {StateKind::Sampler, D3DSAMP_MIPFILTER},
    {StateKind::Sampler, D3DSAMP_ADDRESSU},      {StateKind::Sampler, D3DSAMP_ADDRESSV},
    {StateKind::Render, D3DRS_SRCBLEND},         {StateKind::Render, D3DRS_DESTBLEND},
    {StateKind::Render, D3DRS_ZWRITEENABLE},     {StateKind::Render, D3DRS_ZENABLE},
    {StateKind::Render, D3DRS_LIGHTING},         {StateKind::Render, D3DRS_CULLMODE},
    {StateKind::Render, D3DRS_ALPHATESTENABLE}};

// Asks the device itself rather than the hub's caches. Stage and sampler slots concern stage 0
// alone. The value stays 0 if the device does not fill it in.
DWORD ReadState(const SavedSlot& slot) {
    DWORD value = 0;
    switch (slot.kind) {
    case StateKind::Render:
        QV.device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(slot.type), &value);
        break;
    case StateKind::Stage:
        QV.device->GetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(slot.type),
                                        &value);
        break;
    case StateKind::Sampler:
        QV.device->GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(slot.type), &value);
        break;
    }
    return value;
}

// Through the hub's caches, so that they and the device agree.
void WriteState(const SavedSlot& slot, DWORD value) {
    switch (slot.kind) {
    case StateKind::Render:
        QV.SetRenderState(static_cast<D3DRENDERSTATETYPE>(slot.type), value);
        break;
    case StateKind::Stage:
        QV.SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(slot.type), value);
        break;
    case StateKind::Sampler:
        QV.SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(slot.type), value);
        break;
    }
}

} // namespace

void RegisterGuiDrawing() {
    QV.gameEngine.RegisterEndRenderFunction([] {
        // The registry is looked up on each call instead of being captured, so drawing goes on
        // with the new object after RestartGui has replaced it.
        if (App.layoutRegistry) {
            App.layoutRegistry->DrawGui();
        }
    });
}

// Needs a device, which DrawGui checks first. The vertex format and the three transforms have no
// slot in the table and are saved separately.
void LayoutRegistry::SaveDeviceState() {
    for (int i = 0; i < kSavedStates; ++i) {
        saved.states[i] = ReadState(kSlots[i]);
    }
    QV.device->GetFVF(&saved.fvf);
    QV.device->GetTransform(D3DTS_WORLD, &saved.world);
    QV.device->GetTransform(D3DTS_VIEW, &saved.view);
    QV.device->GetTransform(D3DTS_PROJECTION, &saved.projection);
}

// Must follow a SaveDeviceState of the same frame, since it writes back whatever saved holds.
void LayoutRegistry::RestoreDeviceState() {
    for (int i = 0; i < kSavedStates; ++i) {
        WriteState(kSlots[i], saved.states[i]);
    }
    QV.device->SetFVF(saved.fvf);
    QV.device->SetTransform(D3DTS_WORLD, &saved.world);
    QV.device->SetTransform(D3DTS_VIEW, &saved.view);
    QV.device->SetTransform(D3DTS_PROJECTION, &saved.projection);
    // Stage 0 and stream 0 are left unbound in the device and the hub's
    // caches alike, so the next engine draw binds its own.
    QV.SetTexture(0, nullptr);
    QV.SetStreamSource(0, nullptr, 0);
}

void LayoutRegistry::DrawGui() {
    // A message box needs drawing even when no window or tool bar is open, so it is counted on its
    // own.
    const bool boxOpen = OpenMessageBoxCount() > 0;
    if (!manager || !QV.device ||
        (manager->layouts.empty() && manager->toolBars.empty() && !boxOpen)) {
        return;
    }
    // The save and restore enclose the whole GUI pass, so the engine's next draw does not inherit
    // the GUI's blending, filters or transforms.
    SaveDeviceState();
    manager->RenderGui();
    RestoreDeviceState();
}

void LayoutRegistry::DrawMenuFrame() {
    // Tool bars alone do not cause a menu frame, though DrawGui would draw them.
    if (!manager || (manager->layouts.empty() && OpenMessageBoxCount() == 0)) {
        return;
    }
    QV.SetD3DPipeline(1);
    QV.NewFrame();
    // The clear colour must be set before the viewport is cleared; here it is black. The GUI is
    // not drawn by a call here but by the function that RegisterGuiDrawing hooks to the end of the
    // engine's frame.
    QV.graphics.SetColor(Quorvane::QVGraphics::MakeColor(0, 0, 0));
    QV.gameEngine.viewport.Clear();
    QV.RenderFrame();
    QV.Flip();
}
