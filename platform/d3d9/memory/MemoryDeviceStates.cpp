// State setters and getters of the memory device.
#include "platform/d3d9/memory/MemoryDevice.h"

#include <algorithm>

namespace plat::memd3d {

namespace {

// Shared tail of the getters. The value is copied only after the null test, so a null destination
// yields D3DERR_INVALIDCALL and nothing is written.
template <class T> HRESULT Write(T* out, const T& value) {
    if (!out) {
        return D3DERR_INVALIDCALL;
    }
    *out = value;
    return D3D_OK;
}

} // namespace

HRESULT MemoryDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    // The call is logged before its arguments are checked, as in the other setters and getters
    // here, so refused calls appear in the log too.
    log_.Add("SetTransform", state, matrix);
    // D3DTS_WORLDMATRIX(255) is 256 + 255 = 511, and the bound is inclusive: state 511 is stored
    // and 512 is refused.
    if (!matrix || state > D3DTS_WORLDMATRIX(255)) {
        return D3DERR_INVALIDCALL;
    }
    state_.transforms[state] = *matrix;
    return D3D_OK;
}

HRESULT MemoryDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    log_.Add("GetTransform", state);
    // Looking up with find instead of operator[] keeps a read from adding an entry. A transform
    // that was never set reads back as the identity matrix.
    const auto found = state_.transforms.find(state);
    return Write(matrix, found == state_.transforms.end() ? IdentityMatrix() : found->second);
}

HRESULT MemoryDevice::SetViewport(const D3DVIEWPORT9* viewport) {
    log_.Add("SetViewport", viewport);
    D3DSURFACE_DESC target{};
    // The order of the tests matters: the null test guards the reads of viewport, and GetDesc must
    // fill target before the edges are compared with it. The viewport may touch the target's edge
    // but not cross it. On a target 1024 wide, X = 24 with Width = 1000 ends at 1024 and passes,
    // while X = 25 ends at 1025 and is refused. An empty viewport is refused as well, and a
    // refusal leaves the stored one unchanged.
    if (!viewport || FAILED(renderTargets_[0].Get()->GetDesc(&target)) ||
        viewport->X + viewport->Width > target.Width ||
        viewport->Y + viewport->Height > target.Height || viewport->Width == 0 ||
        viewport->Height == 0) {
        return D3DERR_INVALIDCALL;
    }
    state_.viewport = *viewport;
    return D3D_OK;
}

HRESULT MemoryDevice::GetViewport(D3DVIEWPORT9* viewport) {
    log_.Add("GetViewport");
    return Write(viewport, state_.viewport);
}

HRESULT MemoryDevice::SetMaterial(const D3DMATERIAL9* material) {
    log_.Add("SetMaterial", material);
    if (!material) {
        return D3DERR_INVALIDCALL;
    }
    state_.material = *material;
    return D3D_OK;
}

HRESULT MemoryDevice::GetMaterial(D3DMATERIAL9* material) {
    log_.Add("GetMaterial");
    return Write(material, state_.material);
}

HRESULT MemoryDevice::SetLight(DWORD index, const D3DLIGHT9* light) {
    log_.Add("SetLight", index, light);
    // The accepted types run from D3DLIGHT_POINT (1) to D3DLIGHT_DIRECTIONAL (3), so a zero-filled
    // light, whose type is 0, is refused. The index has no upper limit, because lights are looked
    // up by key rather than by position.
    if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) {
        return D3DERR_INVALIDCALL;
    }
    state_.lights[index] = *light;
    return D3D_OK;
}

HRESULT MemoryDevice::GetLight(DWORD index, D3DLIGHT9* light) {
    log_.Add("GetLight", index);
    const auto found = state_.lights.find(index);
    // Unlike an unset transform, an unset light has no default to report, so the lookup must
    // succeed before Write tests the destination.
    return found == state_.lights.end() ? D3DERR_INVALIDCALL : Write(light, found->second);
}

// Enabling a light that was never set gives it the default directional light,
// as on the real platform.
HRESULT MemoryDevice::LightEnable(DWORD index, BOOL enable) {
    log_.Add("LightEnable", index, enable);
    // This runs for disabling too: LightEnable(5, FALSE) on an unknown light creates light 5, and
    // GetLight(5) then succeeds. A light that was set before keeps its values.
    if (!state_.lights.contains(index)) {
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        light.Direction = {0.0f, 0.0f, 1.0f};
        state_.lights[index] = light;
    }
    // Any nonzero argument is stored as TRUE, so enabling with 5 reads back as 1.
    state_.lightEnabled[index] = enable ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT MemoryDevice::GetLightEnable(DWORD index, BOOL* enable) {
    log_.Add("GetLightEnable", index);
    const auto found = state_.lightEnabled.find(index);
    return found == state_.lightEnabled.end() ? D3DERR_INVALIDCALL : Write(enable, found->second);
}

HRESULT MemoryDevice::SetClipPlane(DWORD index, const float* plane) {
    log_.Add("SetClipPlane", index, FormatFloats(plane, 4));
    if (index >= DeviceState::kClipPlanes || !plane) {
        return D3DERR_INVALIDCALL;
    }
    // The caller must supply four floats. The index was checked above because it selects the
    // stored plane directly.
    std::copy(plane, plane + 4, state_.clipPlanes[index].begin());
    return D3D_OK;
}

HRESULT MemoryDevice::GetClipPlane(DWORD index, float* plane) {
    log_.Add("GetClipPlane", index);
    if (index >= DeviceState::kClipPlanes || !plane) {
        return D3DERR_INVALIDCALL;
    }
    // The whole stored plane is copied, so the caller's array needs room for as many floats as
    // SetClipPlane takes.
    std::copy(state_.clipPlanes[index].begin(), state_.clipPlanes[index].end(), plane);
    return D3D_OK;
}

HRESULT MemoryDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    log_.Add("SetRenderState", state, value);
    // The state is used as an index below, so it must be checked first. The value itself is stored
    // as given, without a check of its meaning for that state.
    if (state >= D3DRS_STATE_LIMIT) {
        return D3DERR_INVALIDCALL;
    }
    state_.render[state] = value;
    return D3D_OK;
}

HRESULT MemoryDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    log_.Add("GetRenderState", state);
    // The table is indexed only in the second branch, after the range test has passed.
    return state >= D3DRS_STATE_LIMIT ? D3DERR_INVALIDCALL : Write(value, state_.render[state]);
}

HRESULT MemoryDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    log_.Add("SetTexture", stage, texture);
    const UINT slot = SamplerSlot(stage);
    // The range test is on the slot, not on the caller's stage number, and it comes first so that
    // Set runs only on an existing slot. A texture that Set refuses gives the same error as a bad
    // stage.
    if (slot >= textures_.size() || !textures_[slot].Set(texture)) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT MemoryDevice::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
    log_.Add("GetTexture", stage);
    const UINT slot = SamplerSlot(stage);
    return slot >= textures_.size() ? D3DERR_INVALIDCALL : textures_[slot].ShareTo(texture);
}

HRESULT MemoryDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                           DWORD value) {
    log_.Add("SetTextureStageState", stage, type, value);
    // Stage numbers index the table directly here, without the SamplerSlot mapping that textures
    // and sampler states go through.
    if (stage >= DeviceState::kStages || type >= D3DTSS_STATE_LIMIT) {
        return D3DERR_INVALIDCALL;
    }
    state_.stage[stage][type] = value;
    return D3D_OK;
}

HRESULT MemoryDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                           DWORD* value) {
    log_.Add("GetTextureStageState", stage, type);
    if (stage >= DeviceState::kStages || type >= D3DTSS_STATE_LIMIT) {
        return D3DERR_INVALIDCALL;
    }
    return Write(value, state_.stage[stage][type]);
}

HRESULT MemoryDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    log_.Add("SetSamplerState", sampler, type, value);
    const UINT slot = SamplerSlot(sampler);
    // SamplerSlot is the mapping SetTexture uses too, so a texture and its sampler states share
    // one slot number. The limit therefore applies to the mapped slot.
    if (slot >= DeviceState::kSamplers || type >= D3DSAMP_STATE_LIMIT) {
        return D3DERR_INVALIDCALL;
    }
    state_.sampler[slot][type] = value;
    return D3D_OK;
}

HRESULT MemoryDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    log_.Add("GetSamplerState", sampler, type);
    const UINT slot = SamplerSlot(sampler);
    if (slot >= DeviceState::kSamplers || type >= D3DSAMP_STATE_LIMIT) {
        return D3DERR_INVALIDCALL;
    }
    return Write(value, state_.sampler[slot][type]);
}

HRESULT MemoryDevice::SetScissorRect(const RECT* rect) {
    log_.Add("SetScissorRect", rect);
    // An empty rectangle is accepted and an inverted one is not: left = 10 with right = 10 passes,
    // left = 11 with right = 10 fails. Unlike the viewport, the rectangle is not compared with the
    // render target.
    if (!rect || rect->left > rect->right || rect->top > rect->bottom) {
        return D3DERR_INVALIDCALL;
    }
    state_.scissor = *rect;
    return D3D_OK;
}

HRESULT MemoryDevice::GetScissorRect(RECT* rect) {
    log_.Add("GetScissorRect");
    return Write(rect, state_.scissor);
}

// Only a mixed-processing device may switch; a software device stays software.
HRESULT MemoryDevice::SetSoftwareVertexProcessing(BOOL software) {
    log_.Add("SetSoftwareVertexProcessing", software);
    if (behavior_ & D3DCREATE_MIXED_VERTEXPROCESSING) {
        state_.softwareVertexProcessing = software ? TRUE : FALSE;
        return D3D_OK;
    }
    const bool fixedSoftware = (behavior_ & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
    // Without mixed processing the call changes nothing and only reports whether the request
    // agrees with the creation flags. A software device accepts any nonzero value and refuses
    // FALSE; a hardware device does the reverse.
    return (software != FALSE) == fixedSoftware ? D3D_OK : D3DERR_INVALIDCALL;
}

BOOL MemoryDevice::GetSoftwareVertexProcessing() {
    log_.Add("GetSoftwareVertexProcessing");
    // This is the stored flag, not the creation flags. The setter writes it only on a mixed
    // device, so on another device a setter call leaves it as it was.
    return state_.softwareVertexProcessing;
}

HRESULT MemoryDevice::SetNPatchMode(float segments) {
    log_.Add("SetNPatchMode", segments);
    // Any number is accepted, zero and negative ones included.
    state_.nPatchSegments = segments;
    return D3D_OK;
}

} // namespace plat::memd3d
