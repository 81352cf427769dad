// The hub's state caches and the engine's default device state: a state,
// texture or stream reaches the device only when it differs from the cache.
#include "engine/core/QVEngine.h"

#include <cmath>
#include <cstring>

namespace Quorvane {
namespace {

// Marks a cache entry whose device value is not known, so that the next set call differs from it
// and is sent.
constexpr DWORD kUnread = 0xDEADBEEF;
// The caches hold 16 stages, but the defaults, the filters and the reading back cover these eight.
constexpr int32_t kEngineStages = 8;

// Both ends belong to the range.
struct Range {
    DWORD first;
    DWORD last;
};

// The render, texture-stage and sampler states that Direct3D 9 defines.
constexpr Range kRenderStates[] = {
    {7, 9},     {14, 16},   {19, 20},   {22, 29},   {34, 38},   {48, 48},   {52, 60},   {128, 137},
    {139, 143}, {145, 148}, {151, 152}, {154, 163}, {165, 168}, {170, 176}, {178, 195}, {198, 209}};
constexpr Range kStageStates[] = {{1, 11}, {22, 24}, {26, 28}, {32, 32}};
constexpr Range kSamplerStates[] = {{1, 13}};

// Calls f once per state number, ends included: the range 7 to 9 gives 7, 8 and 9.
template <class F> void ForEachState(const Range* ranges, size_t count, F&& f) {
    for (size_t r = 0; r < count; ++r) {
        for (DWORD s = ranges[r].first; s <= ranges[r].last; ++s) {
            f(s);
        }
    }
}

// Mode 0 is point and mode 3 anisotropic; other numbers, negative ones too, mean linear.
DWORD FilterOf(int32_t mode) {
    switch (mode) {
    case 0:
        return D3DTEXF_POINT;
    case 3:
        return D3DTEXF_ANISOTROPIC;
    default:
        return D3DTEXF_LINEAR;
    }
}

// The low 8 bits of the component truncated toward zero: 300 gives 44, 256
// gives 0, -1 gives 255. Values beyond any integer keep only those bits too.
DWORD ColorByte(float value) {
    // Infinity and NaN have no integer value, and converting them would be undefined.
    if (!std::isfinite(value)) {
        return 0;
    }
    // The remainder is taken in floating point, so the value lies between -255 and 255 before the
    // conversion and cannot overflow. The mask then folds negative results: -300 leaves -44, which
    // becomes 212.
    const double wrapped = std::fmod(std::trunc(static_cast<double>(value)), 256.0);
    return static_cast<DWORD>(static_cast<int32_t>(wrapped) & 0xFF);
}

} // namespace

// Sends a state only when it differs from the cache. Code that sets a state on the device directly
// must write the cache as well, or a later call here may be dropped as unchanged.
void QVEngine::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (!device || state >= 512 || renderStateCache[state] == value) {
        return;
    }
    device->SetRenderState(state, value);
    renderStateCache[state] = value;
}

void QVEngine::SetTextureStageState(int32_t stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (!device || stage < 0 || stage >= 16 || type >= 64 ||
        textureStageCache[stage][type] == value) {
        return;
    }
    device->SetTextureStageState(static_cast<DWORD>(stage), type, value);
    textureStageCache[stage][type] = value;
}

// Samplers 8 to 15 are not read back by GetDeviceStates and keep the unread mark, so the first
// value set on them is sent.
void QVEngine::SetSamplerState(int32_t sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (!device || sampler < 0 || sampler >= 16 || type >= 64 ||
        samplerStateCache[sampler][type] == value) {
        return;
    }
    device->SetSamplerState(static_cast<DWORD>(sampler), type, value);
    samplerStateCache[sampler][type] = value;
}

// The comparison is by pointer, so new contents in the same texture need no new call. Null unbinds
// the stage and is cached like any other value.
void QVEngine::SetTexture(int32_t stage, IDirect3DBaseTexture9* texture) {
    if (!device || stage < 0 || stage >= 16 || currentTexture[stage] == texture) {
        return;
    }
    device->SetTexture(static_cast<DWORD>(stage), texture);
    currentTexture[stage] = texture;
}

void QVEngine::SetStreamSource(int32_t stream, IDirect3DVertexBuffer9* buffer, int32_t stride) {
    if (!device || stream < 0 || stream >= 16) {
        return;
    }
    // Always sent: a draw from caller memory unbinds stream 0 behind the cache.
    device->SetStreamSource(static_cast<UINT>(stream), buffer, 0, static_cast<UINT>(stride));
    // The entry is kept for RestoreStreams, which binds the streams again after a switch of vertex
    // processing.
    streamCache[stream] = QVStreamCacheEntry{buffer, stride};
}

// Brings the caches into line with a device. Each cache is first filled with the unread mark and
// then overwritten where Direct3D defines a state, so numbers outside the ranges keep the mark.
// The stream cache is left alone; InitializeStreams clears that one.
void QVEngine::GetDeviceStates(IDirect3DDevice9* target) {
    std::fill(std::begin(renderStateCache), std::end(renderStateCache), kUnread);
    ForEachState(kRenderStates, std::size(kRenderStates), [&](DWORD s) {
        target->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s), &renderStateCache[s]);
    });
    for (auto& stage : textureStageCache) {
        std::fill(std::begin(stage), std::end(stage), kUnread);
    }
    for (int32_t stage = 0; stage < kEngineStages; ++stage) {
        ForEachState(kStageStates, std::size(kStageStates), [&](DWORD s) {
            target->GetTextureStageState(static_cast<DWORD>(stage),
                                         static_cast<D3DTEXTURESTAGESTATETYPE>(s),
                                         &textureStageCache[stage][s]);
        });
    }
    for (auto& sampler : samplerStateCache) {
        std::fill(std::begin(sampler), std::end(sampler), kUnread);
    }
    for (auto& texture : currentTexture) {
        // Textures are not read back. They get an address that no texture has, so the next
        // SetTexture is sent even if it passes null.
        texture = reinterpret_cast<IDirect3DBaseTexture9*>(uintptr_t{kUnread});
    }
    // The value -1 is neither on nor off, so it matches neither setting of a light.
    std::fill(lightEnableCache, lightEnableCache + 8, -1);
    for (int32_t sampler = 0; sampler < kEngineStages; ++sampler) {
        ForEachState(kSamplerStates, std::size(kSamplerStates), [&](DWORD s) {
            target->GetSamplerState(static_cast<DWORD>(sampler),
                                    static_cast<D3DSAMPLERSTATETYPE>(s),
                                    &samplerStateCache[sampler][s]);
        });
    }
}

// Puts the device into the engine's starting state. Most settings pass through the caches, so
// these must match the device beforehand, as GetDeviceStates makes them; a stale entry that equals
// a default would keep it from being sent. The device must exist.
void QVEngine::SetDefaultRenderState() {
    InitializeDefaultRenderStyle();
    if (devices[selectedDevice].hardware) {
        SetRenderState(D3DRS_DITHERENABLE, 1);
    }
    SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    SetRenderState(D3DRS_CLIPPING, 1);
    SetRenderState(D3DRS_LIGHTING, 0);
    SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    SetRenderState(D3DRS_ZWRITEENABLE, 1);
    SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    SetRenderState(D3DRS_AMBIENT, 0);
    // The eight wrap states have consecutive numbers, which is what lets a loop visit them.
    for (DWORD wrap = D3DRS_WRAP0; wrap <= D3DRS_WRAP7; ++wrap) {
        SetRenderState(static_cast<D3DRENDERSTATETYPE>(wrap), 0);
    }
    if (config.multiSampleType != 0) {
        SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, 1);
    }
    device->SetSoftwareVertexProcessing(capabilities.hardwareTransform ? FALSE : TRUE);
    DWORD minMag = D3DTEXF_POINT;
    DWORD mip = D3DTEXF_POINT;
    // Trilinear needs both the card and the configuration. If either is missing, a bilinear card
    // filters linearly within a mip level and picks the nearest level; otherwise point filtering
    // stays.
    if (capabilities.trilinearFilter && config.trilinearWanted) {
        minMag = mip = D3DTEXF_LINEAR;
    } else if (capabilities.bilinearFilter) {
        minMag = D3DTEXF_LINEAR;
    }
    for (int32_t stage = 0; stage < kEngineStages; ++stage) {
        // Stage n reads texture coordinate set n.
        SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, static_cast<DWORD>(stage));
        SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        SetSamplerState(stage, D3DSAMP_MINFILTER, minMag);
        SetSamplerState(stage, D3DSAMP_MAGFILTER, minMag);
        SetSamplerState(stage, D3DSAMP_MIPFILTER, mip);
    }
}

// Acts only on a change of mode. Any mode but 0 culls counterclockwise faces; mode 0 turns culling
// and normal scaling off and gives each stage its own coordinate set again, as
// SetDefaultRenderState does.
void QVEngine::SetD3DPipeline(int32_t mode) {
    if (mode == settings.pipelineMode) {
        return;
    }
    renderMethodCache[0] = 0;
    renderMethodCache[1] = -1;
    settings.pipelineMode = mode;
    if (mode != 0) {
        SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        return;
    }
    SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    SetRenderState(D3DRS_NORMALIZENORMALS, 0);
    for (int32_t stage = 0; stage < kEngineStages; ++stage) {
        SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, static_cast<DWORD>(stage));
    }
}

// Components run from 0 to 255. The floats are stored blue first and unrounded, while the device
// gets a packed colour with full alpha: red 255, green 128 and blue 0 give 0xFFFF8000.
void QVEngine::SetAmbientLight(float red, float green, float blue) {
    ambientLight[0] = blue;
    ambientLight[1] = green;
    ambientLight[2] = red;
    SetRenderState(D3DRS_AMBIENT,
                   0xFF000000u | ColorByte(red) << 16 | ColorByte(green) << 8 | ColorByte(blue));
}

// Sets the same filters on the eight engine stages. A card without bilinear filtering keeps the
// filters it has.
void QVEngine::TexFilterMode(int32_t minMode, int32_t magMode) {
    if (!device || !capabilities.bilinearFilter) {
        return;
    }
    const DWORD minFilter = FilterOf(minMode);
    const DWORD magFilter = FilterOf(magMode);
    // The mip filter does not follow minMode: card and configuration decide between blending two
    // levels and taking the nearest.
    DWORD mip =
        capabilities.trilinearFilter && config.trilinearWanted ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    if (magFilter == D3DTEXF_ANISOTROPIC) {
        mip = D3DTEXF_ANISOTROPIC;
    }
    for (int32_t stage = 0; stage < kEngineStages; ++stage) {
        SetSamplerState(stage, D3DSAMP_MINFILTER, minFilter);
        SetSamplerState(stage, D3DSAMP_MAGFILTER, magFilter);
        SetSamplerState(stage, D3DSAMP_MIPFILTER, mip);
    }
}

float QVEngine::GetMaxAnisotropy() const {
    return static_cast<float>(devices[deviceIndex].caps.MaxAnisotropy);
}

// Limits the level to the card's maximum and sends it as a whole number, so 4.7 goes out as 4.
void QVEngine::SetMaxAnisotropy(float level) {
    const float maximum = GetMaxAnisotropy();
    if (level > maximum) {
        level = maximum;
    }
    const DWORD value = static_cast<DWORD>(static_cast<int32_t>(level));
    for (int32_t stage = 0; stage < kEngineStages; ++stage) {
        DWORD& cached = samplerStateCache[stage][D3DSAMP_MAXANISOTROPY];
        if (static_cast<float>(cached) != level) {
            // The device is called directly here, so the cache is written by hand on the next line
            // to stay in step with SetSamplerState.
            device->SetSamplerState(static_cast<DWORD>(stage), D3DSAMP_MAXANISOTROPY, value);
            cached = value;
        }
    }
}

// The rectangle is not cached and goes to the device at each call. It has an effect once
// SetScissorState has turned the test on.
void QVEngine::SetScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (device && capabilities.scissorTest) {
        const RECT rect{left, top, right, bottom};
        device->SetScissorRect(&rect);
    }
}

void QVEngine::SetScissorState(int32_t on) {
    if (capabilities.scissorTest) {
        SetRenderState(D3DRS_SCISSORTESTENABLE, static_cast<DWORD>(on));
    }
}

// The monitors share the device of adapter 0, and the monitor number selects the swap chain whose
// back buffer is fetched. The viewport is changed first because SetRenderTarget applies it. The
// index is not checked.
void QVEngine::SetMonitor(int32_t monitor) {
    d3d = adapters[0].d3d;
    device = adapters[0].device;
    viewport = adapters[monitor].viewport;
    // The old surface is let go before the pointer is overwritten; otherwise its reference would
    // be lost.
    backBuffer.surface.Release();
    if (device) {
        device->GetBackBuffer(static_cast<UINT>(monitor), 0, D3DBACKBUFFER_TYPE_MONO,
                              &backBuffer.surface.surface);
    }
    SetRenderTarget(&backBuffer.surface);
}

// Makes the surface the device's first render target and tells the 2D graphics object of it. A
// null or empty surface leaves the current target in place.
void QVEngine::SetRenderTarget(QVSurface* surface) {
    if (!surface || !surface->surface) {
        return;
    }
    D3DSURFACE_DESC desc{};
    if (FAILED(surface->surface->GetDesc(&desc))) {
        // The size serves the log alone, so a failed query is logged as 0 by 0 and does not stop
        // the switch.
        desc.Width = desc.Height = 0;
    }
    if (settings.verboseLog) {
        LogMessage(QV_LOG_INFO, "Switching Render Target: w: %i h: %i",
                   static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height));
    }
    renderTarget = surface;
    const HRESULT result = device->SetRenderTarget(0, surface->surface);
    if (FAILED(result)) {
        LogDeviceError(__FILE__, __LINE__, result);
    }
    // Direct3D 9 resets the viewport to the full target whenever target 0 changes, so the engine's
    // own is set again. A height of 0 means there is none to set.
    if (viewport.Height != 0) {
        const HRESULT viewportResult = device->SetViewport(&viewport);
        if (FAILED(viewportResult)) {
            LogDeviceError(__FILE__, __LINE__, viewportResult);
            FatalError("SetViewport Failed", "QV_SetMode");
        }
    }
    if (activeViewport) {
        activeViewport->ClearWithFlags(1);
    }
    graphics.SetTargetSurface(surface);
}

} // namespace Quorvane
