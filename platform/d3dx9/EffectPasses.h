// The techniques and passes of an effect: their shaders (compiled from the
// effect text, each with its constant table), whether the device can run
// them, and the running of a technique: Begin saves the device state its
// passes change, each pass applies its assignments, the samplers its shaders
// read and the parameter values into their constants; End restores.
#pragma once

#include "platform/d3dx9/ConstantTable.h"
#include "platform/d3dx9/EffectParameters.h"

#include <map>
#include <vector>

namespace plat::d3dx9 {

class EffectPasses {
public:
    EffectPasses(std::vector<EffectTechniqueInfo> techniques, EffectParameters& parameters);
    ~EffectPasses();
    EffectPasses(const EffectPasses&) = delete;
    EffectPasses& operator=(const EffectPasses&) = delete;

    // Compiles every pass's shaders from the effect's shader text, makes them
    // on the device and works out which techniques the device can run; false
    // with `errors` set when a shader cannot be made.
    bool Build(IDirect3DDevice9* device, const std::string& source, std::string& errors);

    const std::vector<EffectTechniqueInfo>& Techniques() const { return techniques_; }
    // By handle only (a handle is never read as a name here).
    const EffectTechniqueInfo* FindTechnique(D3DXHANDLE handle) const;
    const EffectPassInfo* FindPass(D3DXHANDLE handle) const;
    EffectVariable* FindAnnotation(D3DXHANDLE handle);
    const EffectTechniqueInfo* TechniqueByName(std::string_view name) const;
    bool Valid(const EffectTechniqueInfo& technique) const;

    HRESULT Begin(const EffectTechniqueInfo& technique, UINT* passes, DWORD flags);
    HRESULT BeginPass(UINT pass);
    HRESULT Commit();
    HRESULT EndPass();
    HRESULT End();
    bool Running() const { return running_ != nullptr; }

private:
    struct PassShaders {
        bool setsVertex = false;
        bool setsPixel = false;
        IDirect3DVertexShader9* vertex = nullptr;
        IDirect3DPixelShader9* pixel = nullptr;
        ConstantTable* vertexConstants = nullptr;
        ConstantTable* pixelConstants = nullptr;
    };
    // One device call a pass makes.
    struct Op {
        StateTarget target;
        UINT index = 0;
        DWORD id = 0;
        DWORD value = 0;
        IUnknown* object = nullptr;
    };

    bool BuildPass(const EffectPassInfo& pass, const std::string& source, std::string& errors);
    bool BuildShader(const StateAssignment& a, const std::string& source, PassShaders& shaders,
                     std::string& errors);
    std::vector<Op> Resolve(const EffectPassInfo& pass) const;
    void AddSampler(const EffectVariable& sampler, UINT reg, std::vector<Op>& ops) const;
    void AddShaderSamplers(const PassShaders& shaders, std::vector<Op>& ops) const;
    // The parameters' values into the constants of the pass's shaders.
    void SetConstants(const PassShaders& shaders);
    DWORD Evaluate(const StateAssignment& a) const;
    void Apply(const Op& op);
    bool Capture(const Op& op, DWORD flags, Op& saved);
    void ReleaseSaved();

    std::vector<EffectTechniqueInfo> techniques_;
    EffectParameters& parameters_;
    IDirect3DDevice9* device_ = nullptr;
    std::map<const EffectPassInfo*, PassShaders> shaders_;
    std::map<const EffectTechniqueInfo*, bool> valid_;
    const EffectTechniqueInfo* running_ = nullptr;
    int pass_ = -1;
    std::vector<Op> saved_;
};

} // namespace plat::d3dx9
