// The effect object behind ID3DXEffect: the parsed effect, its parameter
// values and its techniques, bound to one device. Like a D3DX effect it holds
// a default-pool resource of its own from creation to OnLostDevice (and again
// from OnResetDevice), so a device reset fails until every effect has been
// told of the loss.
#pragma once

#include "platform/d3dx9/Effect.h"
#include "platform/d3dx9/EffectPasses.h"
#include "platform/d3dx9/EffectPool.h"

#include <string>

namespace plat::d3dx9 {

class EffectObject : public ID3DXEffect {
public:
    explicit EffectObject(EffectDescription description);

    // Makes the shaders on the device; false with `errors` set on failure.
    bool Build(IDirect3DDevice9* device, std::string& errors);
    // Joins the shared parameters to the pool; false with `errors` set when
    // the pool holds one of their names with another type.
    bool JoinPool(EffectPool* pool, std::string& errors);

    HRESULT QueryInterface(REFIID riid, void** object) override {
        return QueryUnknownOnly(this, riid, object);
    }
    ULONG AddRef() override { return refs_.Increment(); }
    ULONG Release() override;

    HRESULT GetDesc(D3DXEFFECT_DESC* desc) override;
    HRESULT GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) override;
    HRESULT GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) override;
    HRESULT GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) override;
    D3DXHANDLE GetParameter(D3DXHANDLE parent, UINT index) override;
    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) override;
    D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, const char* semantic) override;
    D3DXHANDLE GetTechnique(UINT index) override;
    D3DXHANDLE GetTechniqueByName(const char* name) override;
    D3DXHANDLE GetPass(D3DXHANDLE technique, UINT index) override;
    D3DXHANDLE GetPassByName(D3DXHANDLE technique, const char* name) override;
    D3DXHANDLE GetAnnotation(D3DXHANDLE object, UINT index) override;
    D3DXHANDLE GetAnnotationByName(D3DXHANDLE object, const char* name) override;

    HRESULT SetValue(D3DXHANDLE parameter, const void* data, UINT bytes) override;
    HRESULT GetValue(D3DXHANDLE parameter, void* data, UINT bytes) override;
    HRESULT SetBool(D3DXHANDLE parameter, BOOL value) override;
    HRESULT GetBool(D3DXHANDLE parameter, BOOL* value) override;
    HRESULT SetInt(D3DXHANDLE parameter, INT value) override;
    HRESULT GetInt(D3DXHANDLE parameter, INT* value) override;
    HRESULT SetFloat(D3DXHANDLE parameter, float value) override;
    HRESULT GetFloat(D3DXHANDLE parameter, float* value) override;
    HRESULT SetFloatArray(D3DXHANDLE parameter, const float* values, UINT count) override;
    HRESULT GetFloatArray(D3DXHANDLE parameter, float* values, UINT count) override;
    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override;
    HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) override;
    HRESULT SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vectors, UINT count) override;
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
    HRESULT GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) override;
    HRESULT SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, UINT count) override;
    HRESULT SetMatrixTranspose(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
    HRESULT SetString(D3DXHANDLE parameter, const char* text) override;
    HRESULT GetString(D3DXHANDLE parameter, const char** text) override;
    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) override;

    HRESULT SetTechnique(D3DXHANDLE technique) override;
    D3DXHANDLE GetCurrentTechnique() override;
    HRESULT ValidateTechnique(D3DXHANDLE technique) override;
    HRESULT FindNextValidTechnique(D3DXHANDLE start, D3DXHANDLE* next) override;
    HRESULT Begin(UINT* passes, DWORD flags) override;
    HRESULT BeginPass(UINT pass) override;
    HRESULT CommitChanges() override;
    HRESULT EndPass() override;
    HRESULT End() override;

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT OnLostDevice() override;
    HRESULT OnResetDevice() override;

private:
    ~EffectObject() override;
    // A numeric parameter or annotation by handle or name.
    EffectVariable* Numeric(D3DXHANDLE handle);
    EffectVariable* Variable(D3DXHANDLE handle);
    const EffectTechniqueInfo* Technique(D3DXHANDLE handle);
    const std::vector<EffectVariable>* AnnotationsOf(D3DXHANDLE object);
    void HoldDefaultPool();
    // The shared parameters brought up to the pool's values before a draw.
    void TouchShared();
    HRESULT WriteFloats(D3DXHANDLE parameter, const float* values, size_t count);
    HRESULT WriteMatrices(D3DXHANDLE parameter, const void* matrices, UINT count, bool transpose);

    std::string source_;
    std::vector<std::string> functions_;
    EffectParameters parameters_;
    EffectPasses passes_;
    IDirect3DDevice9* device_ = nullptr;
    IDirect3DVertexBuffer9* defaultPoolHold_ = nullptr;
    EffectPool* pool_ = nullptr;
    const EffectTechniqueInfo* current_ = nullptr;
    plat::ComRefCount refs_;
};

} // namespace plat::d3dx9
