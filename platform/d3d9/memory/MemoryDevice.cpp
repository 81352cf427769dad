/*
 * Runs the life of an in-memory Direct3D 9 device: creation, loss, reset and presentation, along
 * with its render targets, cursor and scenes. The constructor and a successful Reset both go
 * through BuildSwapChain, which drops the old bindings, makes new surfaces and restores the
 * default state. The interface methods here log themselves before they check their arguments, so
 * refused calls appear in the log too. health_ links LoseDevice, TestCooperativeLevel, Reset and
 * Present, and queued results can stand in for the answers of the last three.
 */
#include "platform/d3d9/memory/MemoryDevice.h"

#include "platform/d3d9/FormatLayout.h"
#include "platform/d3d9/memory/MemoryDirect3D.h"
#include "platform/d3d9/memory/MemorySurface.h"
#include "platform/d3d9/memory/PresentRules.h"
#include "platform/win32/Log.h"

#include <algorithm>
#include <cstring>

namespace plat::memd3d {

MemoryDevice* AsMemoryDevice(IDirect3DDevice9* device) {
    return dynamic_cast<MemoryDevice*>(device);
}

// Takes params as they are, without the NormalisePresentParameters step that Reset applies, so
// zero sizes would reach the back buffer unchanged. d3d is dereferenced at once and must not be
// null.
MemoryDevice::MemoryDevice(MemoryDirect3D* d3d, UINT adapter, D3DDEVTYPE type, DWORD behavior,
                           const D3DPRESENT_PARAMETERS& params)
    : script_(d3d->Script()), adapter_(adapter), type_(type), behavior_(behavior), params_(params) {
    d3d_.Set(d3d);
    BuildSwapChain();
}

MemoryDevice::~MemoryDevice() {
    UnbindAll();
}

// Lets go of the device's holds on its swap chain and pipeline objects. The cursor image and the
// Direct3D object are left bound, so both survive a Reset.
void MemoryDevice::UnbindAll() {
    for (auto& target : renderTargets_) {
        target.Set(nullptr);
    }
    for (auto& texture : textures_) {
        texture.Set(nullptr);
    }
    for (auto& stream : streams_) {
        stream.buffer.Set(nullptr);
        stream.offset = stream.stride = 0;
    }
    depthStencil_.Set(nullptr);
    indices_.Set(nullptr);
    declaration_.Set(nullptr);
    vertexShader_.Set(nullptr);
    pixelShader_.Set(nullptr);
    backBuffer_.Set(nullptr);
    autoDepth_.Set(nullptr);
}

void MemoryDevice::BuildSwapChain() {
    // Old bindings go first, so the surfaces of the previous swap chain are let go before the new
    // ones are made.
    UnbindAll();
    SurfaceShape back;
    back.width = params_.BackBufferWidth;
    back.height = params_.BackBufferHeight;
    back.format = params_.BackBufferFormat;
    back.usage = D3DUSAGE_RENDERTARGET;
    back.multiSample = params_.MultiSampleType;
    back.multiSampleQuality = params_.MultiSampleQuality;
    back.lockable = (params_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
    auto* surface = new MemorySurface(core_, back);
    backBuffer_.Set(surface);
    // Set has taken the device's own hold, so dropping the creation reference leaves the surface
    // alive on that hold alone.
    surface->Release();
    if (params_.EnableAutoDepthStencil) {
        SurfaceShape depth = back;
        depth.format = params_.AutoDepthStencilFormat;
        depth.usage = D3DUSAGE_DEPTHSTENCIL;
        depth.lockable = plat::d3d9::IsLockableDepthFormat(depth.format);
        auto* depthSurface = new MemorySurface(core_, depth);
        autoDepth_.Set(depthSurface);
        depthSurface->Release();
    }
    renderTargets_[0].Set(backBuffer_.Get());
    depthStencil_.Set(autoDepth_.Get());
    state_.Reset(params_);
    // state_.Reset leaves this flag alone, so it is put back to the creation behaviour here.
    state_.softwareVertexProcessing = (behavior_ & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
    inScene_ = false;
}

HRESULT MemoryDevice::NextScripted(std::deque<HRESULT>& script, HRESULT otherwise) {
    if (script.empty()) {
        return otherwise;
    }
    const HRESULT next = script.front();
    script.pop_front();
    return next;
}

void MemoryDevice::LoseDevice(UINT lostPolls) {
    health_ = Health::Lost;
    lostPolls_ = lostPolls;
}

HRESULT MemoryDevice::TestCooperativeLevel() {
    log_.Add("TestCooperativeLevel");
    // A scripted answer returns before health_ is looked at, so it neither uses up a lost poll nor
    // moves the device to NotReset.
    if (!cooperativeScript_.empty()) {
        return NextScripted(cooperativeScript_, D3D_OK);
    }
    if (health_ == Health::Lost && lostPolls_ > 0) {
        --lostPolls_;
        return D3DERR_DEVICELOST;
    }
    // The lost polls are used up: after LoseDevice(2) two calls answer DEVICELOST and the third
    // gets here. Reset is refused until this step, so a caller has to poll before it can recover.
    if (health_ == Health::Lost) {
        health_ = Health::NotReset;
    }
    return health_ == Health::NotReset ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT MemoryDevice::GetDirect3D(IDirect3D9** d3d) {
    log_.Add("GetDirect3D");
    return d3d_.ShareTo(d3d);
}

HRESULT MemoryDevice::GetDeviceCaps(D3DCAPS9* caps) {
    log_.Add("GetDeviceCaps");
    if (!caps) {
        return D3DERR_INVALIDCALL;
    }
    *caps = script_.caps;
    caps->DeviceType = type_;
    caps->AdapterOrdinal = adapter_;
    return D3D_OK;
}

HRESULT MemoryDevice::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) {
    log_.Add("GetDisplayMode", swapChain);
    if (swapChain != 0 || !mode) {
        return D3DERR_INVALIDCALL;
    }
    *mode = script_.adapters[adapter_].desktop;
    if (!params_.Windowed) {
        *mode = {params_.BackBufferWidth, params_.BackBufferHeight,
                 params_.FullScreen_RefreshRateInHz, DisplayFormatFor(params_.BackBufferFormat)};
    }
    return D3D_OK;
}

HRESULT MemoryDevice::SetCursorProperties(UINT hotX, UINT hotY, IDirect3DSurface9* image) {
    log_.Add("SetCursorProperties", hotX, hotY, image);
    if (!image || !AsMemoryObject(image)) {
        return D3DERR_INVALIDCALL;
    }
    cursorImage_.Set(image);
    cursorHotSpot_ = POINT{static_cast<LONG>(hotX), static_cast<LONG>(hotY)};
    return D3D_OK;
}

BOOL MemoryDevice::ShowCursor(BOOL show) {
    log_.Add("ShowCursor", show);
    const BOOL was = cursorShown_;
    cursorShown_ = show;
    return was;
}

HRESULT MemoryDevice::Reset(D3DPRESENT_PARAMETERS* params) {
    // Logged before the null check, so null params are recorded as zeros.
    log_.Add("Reset", params ? params->BackBufferWidth : 0, params ? params->BackBufferHeight : 0,
             params ? params->BackBufferFormat : D3DFMT_UNKNOWN, params ? params->Windowed : 0);
    if (!params) {
        return D3DERR_INVALIDCALL;
    }
    if (health_ == Health::Lost) {
        return D3DERR_DEVICELOST;
    }
    // Null params and a lost device return earlier without using up a scripted result. A scripted
    // failure skips the checks below, while a scripted success still has to pass them.
    HRESULT result = NextScripted(resetScript_, D3D_OK);
    if (SUCCEEDED(result) && core_->liveDefaultObjects > 0) {
        plat::Log("Direct3D: Reset refused: " + std::to_string(core_->liveDefaultObjects) +
                  " default-pool resource(s) or swap-chain surface(s) still held");
        result = D3DERR_INVALIDCALL;
    }
    // Work on a copy, so a refused Reset changes neither the caller's structure nor params_.
    D3DPRESENT_PARAMETERS next = *params;
    if (SUCCEEDED(result)) {
        result = NormalisePresentParameters(script_, adapter_, next);
    }
    if (FAILED(result)) {
        // Even an operational device ends here after a failed Reset, and Present then fails until
        // one succeeds.
        health_ = Health::NotReset;
        return result;
    }
    *params = params_ = next;
    BuildSwapChain();
    health_ = Health::Operational;
    return D3D_OK;
}

HRESULT MemoryDevice::Present(const RECT* source, const RECT* dest, HWND, const void*) {
    log_.Add("Present", source, dest);
    // Checked before health and script, so a Present inside a scene takes no scripted result.
    if (inScene_) {
        return D3DERR_INVALIDCALL;
    }
    // NotReset reports DEVICELOST here too; TestCooperativeLevel is what tells the two apart.
    if (health_ != Health::Operational) {
        return D3DERR_DEVICELOST;
    }
    return NextScripted(presentScript_, D3D_OK);
}

HRESULT MemoryDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                    IDirect3DSurface9** surface) {
    log_.Add("GetBackBuffer", swapChain, index, type);
    if (swapChain != 0 || index != 0 || !surface) {
        return D3DERR_INVALIDCALL;
    }
    *surface = backBuffer_.Share();
    return D3D_OK;
}

HRESULT MemoryDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
    log_.Add("SetRenderTarget", index, surface);
    // Target 0 can be replaced but not emptied; the higher targets accept null.
    if (index >= renderTargets_.size() || (index == 0 && !surface)) {
        return D3DERR_INVALIDCALL;
    }
    if (!renderTargets_[index].Set(surface)) {
        return D3DERR_INVALIDCALL;
    }
    // Viewport and scissor follow a new target 0: binding a 256x128 surface makes both cover 256
    // by 128 from the origin. A viewport set earlier is lost, so callers set theirs afterwards.
    if (index == 0) {
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        state_.viewport = {0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
        state_.scissor = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    }
    return D3D_OK;
}

HRESULT MemoryDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
    log_.Add("GetRenderTarget", index);
    if (index >= renderTargets_.size() || !surface) {
        return D3DERR_INVALIDCALL;
    }
    *surface = renderTargets_[index].Share();
    return *surface ? D3D_OK : D3DERR_NOTFOUND;
}

HRESULT MemoryDevice::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    log_.Add("SetDepthStencilSurface", surface);
    D3DSURFACE_DESC desc{};
    // Null skips this check and unbinds the depth surface.
    if (surface && (FAILED(surface->GetDesc(&desc)) || !(desc.Usage & D3DUSAGE_DEPTHSTENCIL))) {
        return D3DERR_INVALIDCALL;
    }
    return depthStencil_.Set(surface) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT MemoryDevice::GetDepthStencilSurface(IDirect3DSurface9** surface) {
    log_.Add("GetDepthStencilSurface");
    if (!surface) {
        return D3DERR_INVALIDCALL;
    }
    *surface = depthStencil_.Share();
    return *surface ? D3D_OK : D3DERR_NOTFOUND;
}

HRESULT MemoryDevice::BeginScene() {
    log_.Add("BeginScene");
    if (inScene_) {
        return D3DERR_INVALIDCALL;
    }
    inScene_ = true;
    return D3D_OK;
}

HRESULT MemoryDevice::EndScene() {
    log_.Add("EndScene");
    if (!inScene_) {
        return D3DERR_INVALIDCALL;
    }
    inScene_ = false;
    return D3D_OK;
}

} // namespace plat::memd3d
