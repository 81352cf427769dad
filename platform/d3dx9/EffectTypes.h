// The records and enumerations of D3DX effects: handles, parameter, technique
// and pass descriptions, the error buffer and the creation flags.
#pragma once

#include "platform/d3d9/D3D9.h"

// A handle names a parameter, technique, pass or annotation; a name given in
// its place is looked up as a name.
using D3DXHANDLE = const char*;

struct D3DXVECTOR4;
struct D3DXMATRIX;
class ID3DXInclude;

struct D3DXMACRO {
    const char* Name;
    const char* Definition;
};

enum D3DXPARAMETER_CLASS : uint32_t {
    D3DXPC_SCALAR = 0,
    D3DXPC_VECTOR = 1,
    D3DXPC_MATRIX_ROWS = 2,
    D3DXPC_MATRIX_COLUMNS = 3,
    D3DXPC_OBJECT = 4,
    D3DXPC_STRUCT = 5,
};

enum D3DXPARAMETER_TYPE : uint32_t {
    D3DXPT_VOID = 0,
    D3DXPT_BOOL = 1,
    D3DXPT_INT = 2,
    D3DXPT_FLOAT = 3,
    D3DXPT_STRING = 4,
    D3DXPT_TEXTURE = 5,
    D3DXPT_TEXTURE1D = 6,
    D3DXPT_TEXTURE2D = 7,
    D3DXPT_TEXTURE3D = 8,
    D3DXPT_TEXTURECUBE = 9,
    D3DXPT_SAMPLER = 10,
    D3DXPT_SAMPLER1D = 11,
    D3DXPT_SAMPLER2D = 12,
    D3DXPT_SAMPLER3D = 13,
    D3DXPT_SAMPLERCUBE = 14,
    D3DXPT_PIXELSHADER = 15,
    D3DXPT_VERTEXSHADER = 16,
};

struct D3DXPARAMETER_DESC {
    const char* Name;
    const char* Semantic; // null when the parameter has none
    D3DXPARAMETER_CLASS Class;
    D3DXPARAMETER_TYPE Type;
    UINT Rows;
    UINT Columns;
    UINT Elements; // 0 for a parameter that is not an array
    UINT Annotations;
    UINT StructMembers;
    DWORD Flags;
    UINT Bytes;
};

struct D3DXTECHNIQUE_DESC {
    const char* Name;
    UINT Passes;
    UINT Annotations;
};

struct D3DXPASS_DESC {
    const char* Name;
    UINT Annotations;
    const DWORD* pVertexShaderFunction; // null: the code is handed to the device only
    const DWORD* pPixelShaderFunction;
};

struct D3DXEFFECT_DESC {
    const char* Creator;
    UINT Parameters;
    UINT Techniques;
    UINT Functions;
};

// Begin flags: which device state the effect leaves alone at End.
constexpr DWORD D3DXFX_DONOTSAVESTATE = 1u << 0;
constexpr DWORD D3DXFX_DONOTSAVESHADERSTATE = 1u << 1;
constexpr DWORD D3DXFX_DONOTSAVESAMPLERSTATE = 1u << 2;

enum D3DXINCLUDE_TYPE : uint32_t {
    D3DXINC_LOCAL = 0,  // #include "name"
    D3DXINC_SYSTEM = 1, // #include <name>
};

// The caller's reader of the files that effect and shader text include. Open
// hands back the file's bytes (kept until Close); `parentData` is the data of
// the including file, null for the text given to the call.
class ID3DXInclude {
public:
    virtual ~ID3DXInclude() = default;
    virtual HRESULT Open(D3DXINCLUDE_TYPE type, const char* fileName, const void* parentData,
                         const void** data, UINT* bytes) = 0;
    virtual HRESULT Close(const void* data) = 0;
};

// A block of bytes handed to the caller, such as a compiler's error text.
class ID3DXBuffer : public IUnknown {
public:
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

// Holds the parameters declared `shared` by the effects created with it, so
// a value set through one effect is the value the others read and draw with.
class ID3DXEffectPool : public IUnknown {};
