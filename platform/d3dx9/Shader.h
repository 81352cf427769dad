// D3DX shader compilation: high-level shader text compiled to our shader code
// (see platform/d3d9/ShaderCode.h) with a constant table that sets the
// shader's constants on a device by name, and assembly shader text to the
// same code.
#pragma once

#include "platform/d3dx9/EffectTypes.h"

struct D3DXMATRIX;

enum D3DXREGISTER_SET : uint32_t {
    D3DXRS_BOOL = 0,
    D3DXRS_INT4 = 1,
    D3DXRS_FLOAT4 = 2,
    D3DXRS_SAMPLER = 3,
};

struct D3DXCONSTANT_DESC {
    const char* Name;
    D3DXREGISTER_SET RegisterSet;
    UINT RegisterIndex;
    UINT RegisterCount;
    D3DXPARAMETER_CLASS Class;
    D3DXPARAMETER_TYPE Type;
    UINT Rows;
    UINT Columns;
    UINT Elements; // 1 for a constant that is not an array
    UINT StructMembers;
    UINT Bytes;
    const void* DefaultValue; // the declared initial values as floats, or null
};

struct D3DXCONSTANTTABLE_DESC {
    const char* Creator;
    DWORD Version;
    UINT Constants;
};

// The constants of a compiled shader. A handle is one the table handed out or
// a constant's name. The setters write the device's constant registers of the
// shader's kind (vertex or pixel); values are given in the constant's own
// order (a matrix row by row) and placed in registers as the compiler packed
// them (column-major matrices take a register per column).
class ID3DXConstantTable : public IUnknown {
public:
    virtual HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) = 0;
    // `count` holds the room in `descs` and receives the number written (1).
    virtual HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* descs, UINT* count) = 0;
    // The sampler register of a sampler constant, -1 for anything else.
    virtual UINT GetSamplerIndex(D3DXHANDLE constant) = 0;
    // Top-level constants only: `parent` must be null.
    virtual D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) = 0;
    virtual D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) = 0;

    virtual HRESULT SetDefaults(IDirect3DDevice9* device) = 0;
    virtual HRESULT SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, const void* data,
                             UINT bytes) = 0;
    virtual HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value) = 0;
    virtual HRESULT SetBoolArray(IDirect3DDevice9* device, D3DXHANDLE constant, const BOOL* values,
                                 UINT count) = 0;
    virtual HRESULT SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, INT value) = 0;
    virtual HRESULT SetIntArray(IDirect3DDevice9* device, D3DXHANDLE constant, const INT* values,
                                UINT count) = 0;
    virtual HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, float value) = 0;
    virtual HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                  const float* values, UINT count) = 0;
    virtual HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant,
                              const D3DXVECTOR4* vector) = 0;
    virtual HRESULT SetVectorArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                   const D3DXVECTOR4* vectors, UINT count) = 0;
    virtual HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant,
                              const D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetMatrixArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                   const D3DXMATRIX* matrices, UINT count) = 0;
    virtual HRESULT SetMatrixTranspose(IDirect3DDevice9* device, D3DXHANDLE constant,
                                       const D3DXMATRIX* matrix) = 0;
};

// Compiles high-level shader text (`length` bytes, or up to its first zero
// byte) from the entry point `function` for `profile` ("vs_1_1" ... "vs_3_0",
// "ps_1_1" ... "ps_3_0"). On success `shader` receives the code for
// CreateVertexShader/CreatePixelShader and `constants`, when asked for, the
// constant table. On failure `errors`, when asked for, receives the
// compiler's messages as text. The text is preprocessed first with the
// defines and the include handler (see Preprocessor.h).
HRESULT D3DXCompileShader(const char* source, UINT length, const D3DXMACRO* defines,
                          ID3DXInclude* include, const char* function, const char* profile,
                          DWORD flags, ID3DXBuffer** shader, ID3DXBuffer** errors,
                          ID3DXConstantTable** constants);

// Assembles shader text (vs_1_1, vs_2_0, ps_1_1 to ps_1_4, ps_2_0) into our
// shader code, preprocessed first like high-level text (';' also starts a
// comment). Flow control and the texture-addressing instructions of ps_1_x
// (texbem, texm3x3 and the like) are not supported: the call then fails with
// an error text naming what it met.
HRESULT D3DXAssembleShader(const char* source, UINT length, const D3DXMACRO* defines,
                           ID3DXInclude* include, DWORD flags, ID3DXBuffer** shader,
                           ID3DXBuffer** errors);
