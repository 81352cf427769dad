/*
 * Runs an effect's techniques on a Direct3D 9 device. Build makes the shaders once; after that the
 * calls go Begin, then BeginPass, optional Commits and EndPass for each pass, then End. Resolve
 * turns a pass and the current parameter values into a flat list of Ops, which Apply sends to the
 * device. Begin uses the same list to capture what the technique will change, and End puts it
 * back. running_ and pass_ hold the position in that sequence, and calls out of order get
 * D3DERR_INVALIDCALL.
 */
#include "platform/d3dx9/EffectPasses.h"

#include "platform/d3dx9/ShaderProfile.h"

#include <algorithm>
#include <bit>

namespace plat::d3dx9 {

EffectPasses::EffectPasses(std::vector<EffectTechniqueInfo> techniques,
                           EffectParameters& parameters)
    : techniques_(std::move(techniques)), parameters_(parameters) {}

// If End was never called, the captured objects are released but the device state is not put back.
// device_ is null when Build has not run.
EffectPasses::~EffectPasses() {
    ReleaseSaved();
    for (auto& [pass, shaders] : shaders_) {
        if (shaders.vertex) {
            shaders.vertex->Release();
        }
        if (shaders.pixel) {
            shaders.pixel->Release();
        }
        for (ConstantTable* table : {shaders.vertexConstants, shaders.pixelConstants}) {
            if (table) {
                table->Release();
            }
        }
    }
    if (device_) {
        device_->Release();
    }
}

// Takes one device reference, which the destructor gives back, so call it once. A shader that
// cannot be compiled or created ends the build, whereas a profile above the device's version only
// marks its technique as not valid.
bool EffectPasses::Build(IDirect3DDevice9* device, const std::string& source, std::string& errors) {
    device_ = device;
    device_->AddRef();
    D3DCAPS9 caps{};
    device_->GetDeviceCaps(&caps);
    for (const EffectTechniqueInfo& technique : techniques_) {
        bool valid = true;
        for (const EffectPassInfo& pass : technique.passes) {
            if (!BuildPass(pass, source, errors)) {
                return false;
            }
            for (const StateAssignment& a : pass.states) {
                if (a.value.kind != StateValue::Shader) {
                    continue;
                }
                const bool vertex = a.state.target == StateTarget::VertexShader;
                // The low 16 bits hold major and minor version; the high bits mark the shader type
                // and are masked off. A 3.0 profile (0x0300) on a 2.0 device (0x0200) makes the
                // technique invalid.
                const DWORD have =
                    (vertex ? caps.VertexShaderVersion : caps.PixelShaderVersion) & 0xFFFF;
                valid = valid && (ShaderVersionToken(a.value.profile) & 0xFFFF) <= have;
            }
        }
        valid_[&technique] = valid;
    }
    return true;
}

const EffectTechniqueInfo* EffectPasses::FindTechnique(D3DXHANDLE handle) const {
    for (const EffectTechniqueInfo& t : techniques_) {
        if (Names(handle, t)) {
            return &t;
        }
    }
    return nullptr;
}

// Looks through every technique, not just the running one, and returns the first match.
const EffectPassInfo* EffectPasses::FindPass(D3DXHANDLE handle) const {
    for (const EffectTechniqueInfo& t : techniques_) {
        for (const EffectPassInfo& p : t.passes) {
            if (Names(handle, p)) {
                return &p;
            }
        }
    }
    return nullptr;
}

// Covers technique and pass annotations, not those of parameters. Each technique's own list is
// searched before its passes. The result points into techniques_, so the caller can change it in
// place.
EffectVariable* EffectPasses::FindAnnotation(D3DXHANDLE handle) {
    auto search = [handle](std::vector<EffectVariable>& list) -> EffectVariable* {
        for (EffectVariable& a : list) {
            if (Names(handle, a)) {
                return &a;
            }
        }
        return nullptr;
    };
    for (EffectTechniqueInfo& t : techniques_) {
        if (EffectVariable* found = search(t.annotations)) {
            return found;
        }
        for (EffectPassInfo& p : t.passes) {
            if (EffectVariable* found = search(p.annotations)) {
                return found;
            }
        }
    }
    return nullptr;
}

const EffectTechniqueInfo* EffectPasses::TechniqueByName(std::string_view name) const {
    for (const EffectTechniqueInfo& t : techniques_) {
        if (t.name == name) {
            return &t;
        }
    }
    return nullptr;
}

// Looks up by address: a copy of a technique, or any technique before Build, counts as not valid.
bool EffectPasses::Valid(const EffectTechniqueInfo& technique) const {
    const auto found = valid_.find(&technique);
    return found != valid_.end() && found->second;
}

// Gives the word to send for a state, worked out anew on each call so that it follows the
// parameters.
DWORD EffectPasses::Evaluate(const StateAssignment& a) const {
    if (a.value.kind == StateValue::Expression) {
        const double value =
            EvaluateExpression(a.value.expression, [this](const std::string& name, UINT word) {
                const EffectVariable* p = parameters_.ByName(name);
                // An unknown parameter or a word past its data reads as 0 instead of stopping the
                // pass.
                return p && word < p->data.size() ? ReadFloat(*p, word) : 0.0f;
            });
        return StateWord(value, a.state.kind == ValueKind::Float);
    }
    if (a.value.kind != StateValue::ParameterRef) {
        return a.value.constant;
    }
    const EffectVariable* p = parameters_.ByName(a.value.parameter);
    if (!p || p->data.empty()) {
        return 0;
    }
    // Only the parameter's first word is used. A float state gets the bits, so 0.5 becomes
    // 0x3F000000; other states get the integer.
    return a.state.kind == ValueKind::Float ? std::bit_cast<DWORD>(ReadFloat(*p, 0))
                                            : static_cast<DWORD>(ReadInt(*p, 0));
}

// Spreads a sampler's block over register `reg`. The texture is looked up at each call, so one set
// since the last pass is picked up.
void EffectPasses::AddSampler(const EffectVariable& sampler, UINT reg, std::vector<Op>& ops) const {
    for (const StateAssignment& s : sampler.samplerStates) {
        if (s.state.target == StateTarget::Texture) {
            const EffectVariable* texture = parameters_.ByName(s.value.parameter);
            ops.push_back({StateTarget::Texture, reg, 0, 0,
                           texture ? parameters_.Texture(*texture) : nullptr});
        } else {
            ops.push_back({StateTarget::Sampler, reg, s.state.id, Evaluate(s)});
        }
    }
}

// The order of the Ops matters, as a later one overrides an earlier one for the same state. Throws
// if Build has not made an entry for this pass.
std::vector<EffectPasses::Op> EffectPasses::Resolve(const EffectPassInfo& pass) const {
    std::vector<Op> ops;
    const PassShaders& shaders = shaders_.at(&pass);
    for (const StateAssignment& a : pass.states) {
        // Stays null for `NULL`, so a texture stage is then cleared, while a sampler binding adds
        // nothing.
        const EffectVariable* named = a.value.kind == StateValue::ParameterRef
                                          ? parameters_.ByName(a.value.parameter)
                                          : nullptr;
        switch (a.state.target) {
        case StateTarget::VertexShader:
            ops.push_back({a.state.target, 0, 0, 0, shaders.vertex});
            break;
        case StateTarget::PixelShader:
            ops.push_back({a.state.target, 0, 0, 0, shaders.pixel});
            break;
        case StateTarget::Texture:
            ops.push_back(
                {a.state.target, a.index, 0, 0, named ? parameters_.Texture(*named) : nullptr});
            break;
        case StateTarget::SamplerBinding:
            if (named) {
                AddSampler(*named, a.index, ops);
            }
            break;
        default:
            ops.push_back({a.state.target, a.index, a.state.id, Evaluate(a)});
        }
    }
    // Added last, so the samplers the shaders read win over the pass's own settings for the same
    // stage.
    AddShaderSamplers(shaders, ops);
    return ops;
}

// Used both for a pass's Ops and for the captured ones in End. A null object unbinds the texture
// or shader.
void EffectPasses::Apply(const Op& op) {
    switch (op.target) {
    case StateTarget::Render:
        device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(op.id), op.value);
        break;
    case StateTarget::Sampler:
        device_->SetSamplerState(op.index, static_cast<D3DSAMPLERSTATETYPE>(op.id), op.value);
        break;
    case StateTarget::Stage:
        device_->SetTextureStageState(op.index, static_cast<D3DTEXTURESTAGESTATETYPE>(op.id),
                                      op.value);
        break;
    case StateTarget::LightEnable:
        device_->LightEnable(op.index, op.value ? TRUE : FALSE);
        break;
    case StateTarget::Texture:
    case StateTarget::SamplerBinding:
        device_->SetTexture(op.index, static_cast<IDirect3DBaseTexture9*>(op.object));
        break;
    case StateTarget::VertexShader:
        device_->SetVertexShader(static_cast<IDirect3DVertexShader9*>(op.object));
        break;
    case StateTarget::PixelShader:
        device_->SetPixelShader(static_cast<IDirect3DPixelShader9*>(op.object));
        break;
    }
}

// The device's current value for what `op` changes, holding a reference to an
// object; false when the flags leave it alone or the device has no value.
bool EffectPasses::Capture(const Op& op, DWORD flags, Op& saved) {
    saved = op;
    // The object in `op` is not ours to release. Leaving it would make ReleaseSaved drop a
    // reference that was never taken.
    saved.object = nullptr;
    // This flag covers the bound textures as well as the sampler states.
    const bool samplers = !(flags & D3DXFX_DONOTSAVESAMPLERSTATE);
    const bool shaders = !(flags & D3DXFX_DONOTSAVESHADERSTATE);
    switch (op.target) {
    case StateTarget::Render:
        return SUCCEEDED(
            device_->GetRenderState(static_cast<D3DRENDERSTATETYPE>(op.id), &saved.value));
    case StateTarget::Sampler:
        return samplers && SUCCEEDED(device_->GetSamplerState(
                               op.index, static_cast<D3DSAMPLERSTATETYPE>(op.id), &saved.value));
    case StateTarget::Stage:
        return SUCCEEDED(device_->GetTextureStageState(
            op.index, static_cast<D3DTEXTURESTAGESTATETYPE>(op.id), &saved.value));
    case StateTarget::LightEnable: {
        BOOL on = FALSE;
        const bool ok = SUCCEEDED(device_->GetLightEnable(op.index, &on));
        saved.value = static_cast<DWORD>(on);
        return ok;
    }
    case StateTarget::Texture:
    case StateTarget::SamplerBinding: {
        IDirect3DBaseTexture9* texture = nullptr;
        const bool ok = samplers && SUCCEEDED(device_->GetTexture(op.index, &texture));
        saved.object = texture;
        return ok;
    }
    case StateTarget::VertexShader: {
        IDirect3DVertexShader9* shader = nullptr;
        // The getter adds a reference, which ReleaseSaved drops later. A null shader is a valid
        // result and is put back as null.
        const bool ok = shaders && SUCCEEDED(device_->GetVertexShader(&shader));
        saved.object = shader;
        return ok;
    }
    case StateTarget::PixelShader: {
        IDirect3DPixelShader9* shader = nullptr;
        const bool ok = shaders && SUCCEEDED(device_->GetPixelShader(&shader));
        saved.object = shader;
        return ok;
    }
    }
    return false;
}

void EffectPasses::ReleaseSaved() {
    for (const Op& op : saved_) {
        if (op.object) {
            op.object->Release();
        }
    }
    saved_.clear();
}

// Captures for all passes up front, before any of them has changed the device. Shader constants
// are not captured. `technique` must be one of this object's own, since its passes are found by
// address.
HRESULT EffectPasses::Begin(const EffectTechniqueInfo& technique, UINT* passes, DWORD flags) {
    if (running_) {
        return D3DERR_INVALIDCALL;
    }
    running_ = &technique;
    pass_ = -1;
    if (passes) {
        *passes = static_cast<UINT>(technique.passes.size());
    }
    // saved_ stays empty in this case, so End restores nothing.
    if (flags & D3DXFX_DONOTSAVESTATE) {
        return D3D_OK;
    }
    for (const EffectPassInfo& pass : technique.passes) {
        for (const Op& op : Resolve(pass)) {
            // Each combination of target, index and id is captured once, even when several passes
            // set it.
            const bool seen = std::any_of(saved_.begin(), saved_.end(), [&](const Op& s) {
                return s.target == op.target && s.index == op.index && s.id == op.id;
            });
            Op saved;
            if (seen || !Capture(op, flags, saved)) {
                continue;
            }
            saved_.push_back(saved);
        }
    }
    return D3D_OK;
}

HRESULT EffectPasses::BeginPass(UINT pass) {
    // pass_ is -1 outside a pass, so a second BeginPass without EndPass is refused.
    if (!running_ || pass_ >= 0 || pass >= running_->passes.size()) {
        return D3DERR_INVALIDCALL;
    }
    pass_ = static_cast<int>(pass);
    for (const Op& op : Resolve(running_->passes[pass])) {
        Apply(op);
    }
    SetConstants(shaders_.at(&running_->passes[pass]));
    return D3D_OK;
}

// Parameter values changed inside a pass reach the device.
HRESULT EffectPasses::Commit() {
    if (!running_ || pass_ < 0) {
        return D3DERR_INVALIDCALL;
    }
    const EffectPassInfo& pass = running_->passes[static_cast<size_t>(pass_)];
    for (const Op& op : Resolve(pass)) {
        // The shaders were bound by BeginPass and do not depend on parameter values, so only the
        // other states are sent again.
        if (op.target != StateTarget::VertexShader && op.target != StateTarget::PixelShader) {
            Apply(op);
        }
    }
    SetConstants(shaders_.at(&pass));
    return D3D_OK;
}

// Leaves the device as the pass set it; states go back only in End.
HRESULT EffectPasses::EndPass() {
    if (!running_ || pass_ < 0) {
        return D3DERR_INVALIDCALL;
    }
    pass_ = -1;
    return D3D_OK;
}

HRESULT EffectPasses::End() {
    if (!running_ || pass_ >= 0) {
        return D3DERR_INVALIDCALL;
    }
    for (auto op = saved_.rbegin(); op != saved_.rend(); ++op) {
        Apply(*op);
    }
    // Must follow the loop above, which still hands the saved objects to the device.
    ReleaseSaved();
    running_ = nullptr;
    return D3D_OK;
}

} // namespace plat::d3dx9
