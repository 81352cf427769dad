// The constant table behind ID3DXConstantTable: a compiled shader's constants
// and the writing of their values into the device's float registers of the
// shader's kind.
#pragma once

#include "platform/d3dx9/ShaderConstants.h"

namespace plat::d3dx9 {

// Every setter is passed the device to write to, because the table itself holds only the
// constants, the version and a reference count.
class ConstantTable : public ID3DXConstantTable {
public:
    // The list is taken by value, so a caller that is finished with its own can move it in.
    ConstantTable(std::vector<ShaderConstantInfo> constants, DWORD version);

    HRESULT QueryInterface(REFIID riid, void** object) override {
        return QueryUnknownOnly(this, riid, object);
    }
    ULONG AddRef() override { return refs_.Increment(); }
    ULONG Release() override;

    HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) override;
    HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* descs, UINT* count) override;
    UINT GetSamplerIndex(D3DXHANDLE constant) override;
    D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) override;
    D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) override;

    HRESULT SetDefaults(IDirect3DDevice9* device) override;
    // `bytes` measures the data in bytes, while the array setters below count elements: four
    // floats are 16 here but 4 in SetFloatArray.
    HRESULT SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, const void* data,
                     UINT bytes) override;
    HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value) override;
    HRESULT SetBoolArray(IDirect3DDevice9* device, D3DXHANDLE constant, const BOOL* values,
                         UINT count) override;
    HRESULT SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, INT value) override;
    HRESULT SetIntArray(IDirect3DDevice9* device, D3DXHANDLE constant, const INT* values,
                        UINT count) override;
    HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, float value) override;
    HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant, const float* values,
                          UINT count) override;
    HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant,
                      const D3DXVECTOR4* vector) override;
    HRESULT SetVectorArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                           const D3DXVECTOR4* vectors, UINT count) override;
    HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant,
                      const D3DXMATRIX* matrix) override;
    // `count` is in whole matrices of 16 floats each, so two matrices are 32 floats of input.
    HRESULT SetMatrixArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                           const D3DXMATRIX* matrices, UINT count) override;
    HRESULT SetMatrixTranspose(IDirect3DDevice9* device, D3DXHANDLE constant,
                               const D3DXMATRIX* matrix) override;

    // The reference is into this object, so a caller must hold a reference count on the table for
    // as long as it uses the list.
    const std::vector<ShaderConstantInfo>& Constants() const { return constants_; }
    // By handle or name; null when unknown.
    const ShaderConstantInfo* Find(D3DXHANDLE handle) const;

private:
    // Private, so outside code can neither delete a table nor create one on the stack; its life
    // ends through Release.
    ~ConstantTable() = default;
    // Writes values in the constant's own order (a matrix row by row) into
    // its registers; at most the values it holds are written.
    HRESULT Write(IDirect3DDevice9* device, D3DXHANDLE constant, const float* values, size_t count);
    // Unlike Write, which counts single floats, this counts matrices.
    HRESULT WriteMatrices(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrices,
                          UINT count, bool transpose);

    // Constants() exposes this vector directly, so adding or removing entries later could
    // invalidate element pointers and iterators that callers hold.
    std::vector<ShaderConstantInfo> constants_;
    DWORD version_;
    plat::ComRefCount refs_;
};

} // namespace plat::d3dx9
