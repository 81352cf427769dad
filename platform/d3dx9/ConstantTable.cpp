/*
 * Describes a shader's constants to the caller and writes their values into the device's
 * registers. A handle is either the address of an entry in the table or a constant's name, and
 * Find accepts both, so entries must not move while handles are in use. The setters turn their
 * input into a flat list of floats, row by row, and pass it to Write, directly or through a
 * helper. Write then places the values according to the constant's layout and uploads them to the
 * pixel or vertex stage. The object is reference counted and deletes itself on the last Release.
 */
#include "platform/d3dx9/ConstantTable.h"

#include "platform/d3dx9/D3DXMath.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace plat::d3dx9 {

namespace {

// Register and component of value `index` of a constant.
void Locate(const ShaderConstantInfo& c, size_t index, size_t& reg, size_t& component) {
    // The input is always in row order, whatever the register layout. For a float4x3 stored by
    // columns, value 5 is row 1, column 2, and lands in register 2, component 1; stored by rows,
    // it lands in register 1, component 2. Rows and columns must not be zero, as both are divided
    // by.
    const size_t perElement = static_cast<size_t>(c.rows) * c.columns;
    const size_t element = index / perElement;
    const size_t row = (index % perElement) / c.columns;
    const size_t column = index % c.columns;
    // Elements start on their own registers, so an array of float3 skips the fourth component of
    // each.
    reg = element * c.elementRegisters;
    switch (c.cls) {
    case D3DXPC_MATRIX_COLUMNS:
        reg += column;
        component = row;
        break;
    case D3DXPC_MATRIX_ROWS:
        reg += row;
        component = column;
        break;
    // A struct is treated as plain values packed four to a register, with no regard to its
    // members.
    case D3DXPC_STRUCT:
        reg += (index % perElement) / 4;
        component = index % 4;
        break;
    default:
        component = column;
    }
}

} // namespace

ConstantTable::ConstantTable(std::vector<ShaderConstantInfo> constants, DWORD version)
    : constants_(std::move(constants)), version_(version) {}

// The count is kept in a local, so it can still be returned once the object is gone.
ULONG ConstantTable::Release() {
    ULONG left = 0;
    if (refs_.Decrement(&left)) {
        delete this;
    }
    return left;
}

const ShaderConstantInfo* ConstantTable::Find(D3DXHANDLE handle) const {
    if (!handle) {
        return nullptr;
    }
    // Addresses must be compared before names: a handle that points at an entry is not text, and
    // comparing it as a string would read the entry's raw bytes.
    for (const ShaderConstantInfo& c : constants_) {
        if (handle == reinterpret_cast<D3DXHANDLE>(&c)) {
            return &c;
        }
    }
    for (const ShaderConstantInfo& c : constants_) {
        if (c.name == handle) {
            return &c;
        }
    }
    return nullptr;
}

HRESULT ConstantTable::GetDesc(D3DXCONSTANTTABLE_DESC* desc) {
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {"Quorvane HLSL to GLSL", version_, static_cast<UINT>(constants_.size())};
    return D3D_OK;
}

// On input count is the room in descs, on output the number of matches, which is always 1. Passing
// no descs, or a count of 0, just asks for that number.
HRESULT ConstantTable::GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* descs, UINT* count) {
    const ShaderConstantInfo* c = Find(constant);
    if (!c || !count) {
        return D3DERR_INVALIDCALL;
    }
    // The name and defaults point into the table itself, so the caller may use them only while the
    // table lives. A sampler reports 4 bytes, other constants 4 per value.
    if (descs && *count >= 1) {
        *descs = {c->name.c_str(),
                  c->set,
                  c->reg,
                  c->count,
                  c->cls,
                  c->type,
                  c->rows,
                  c->columns,
                  c->elements,
                  0,
                  c->set == D3DXRS_SAMPLER ? 4u : c->Values() * 4u,
                  c->defaults.empty() ? nullptr : c->defaults.data()};
    }
    *count = 1;
    return D3D_OK;
}

UINT ConstantTable::GetSamplerIndex(D3DXHANDLE constant) {
    const ShaderConstantInfo* c = Find(constant);
    // All bits set means there is no such sampler; 0 is a valid index.
    return c && c->set == D3DXRS_SAMPLER ? c->reg : static_cast<UINT>(-1);
}

D3DXHANDLE ConstantTable::GetConstant(D3DXHANDLE parent, UINT index) {
    // Constants are offered as a flat list, so asking for a child of another constant finds
    // nothing.
    if (parent || index >= constants_.size()) {
        return nullptr;
    }
    return reinterpret_cast<D3DXHANDLE>(&constants_[index]);
}

D3DXHANDLE ConstantTable::GetConstantByName(D3DXHANDLE parent, const char* name) {
    const ShaderConstantInfo* c = parent || !name ? nullptr : Find(name);
    // Returns the entry's address and not the name, so later calls with this handle match in
    // Find's first pass.
    return reinterpret_cast<D3DXHANDLE>(c);
}

// Common end of the setters. Surplus values are ignored and having nothing to write is a success,
// but a constant outside the float registers, such as a sampler, is refused.
HRESULT ConstantTable::Write(IDirect3DDevice9* device, D3DXHANDLE constant, const float* values,
                             size_t count) {
    const ShaderConstantInfo* c = Find(constant);
    if (!device || !c || c->set != D3DXRS_FLOAT4 || (!values && count)) {
        return D3DERR_INVALIDCALL;
    }
    count = std::min<size_t>(count, c->Values());
    if (count == 0) {
        return D3D_OK;
    }
    // Starts at zero, so components of an uploaded register that receive no value are sent as 0.
    // Setting one float of a float4 therefore clears the other three.
    std::vector<float> staged(static_cast<size_t>(c->count) * 4, 0.0f);
    size_t registers = 0;
    for (size_t i = 0; i < count; ++i) {
        size_t reg = 0;
        size_t component = 0;
        Locate(*c, i, reg, component);
        if (reg >= c->count) {
            break;
        }
        staged[reg * 4 + component] = values[i];
        // Tracks the highest register touched, so only the range up to it is uploaded. Eight
        // values for an array of float4 send two registers and leave the rest of the array as it
        // was.
        registers = std::max(registers, reg + 1);
    }
    // The upper half of a shader version word is 0xFFFF for pixel shaders and 0xFFFE for vertex
    // shaders, so 0xFFFF0300 goes to the pixel stage.
    const bool pixel = (version_ >> 16) == 0xFFFF;
    const auto n = static_cast<UINT>(registers);
    return pixel ? device->SetPixelShaderConstantF(c->reg, staged.data(), n)
                 : device->SetVertexShaderConstantF(c->reg, staged.data(), n);
}

// Stops at the first failure, with the defaults before it already set on the device.
HRESULT ConstantTable::SetDefaults(IDirect3DDevice9* device) {
    if (!device) {
        return D3DERR_INVALIDCALL;
    }
    for (const ShaderConstantInfo& c : constants_) {
        if (!c.defaults.empty()) {
            const HRESULT hr = Write(device, reinterpret_cast<D3DXHANDLE>(&c), c.defaults.data(),
                                     c.defaults.size());
            if (FAILED(hr)) {
                return hr;
            }
        }
    }
    return D3D_OK;
}

// Bytes in the constant's own type: floats, or integers and booleans.
HRESULT ConstantTable::SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, const void* data,
                                UINT bytes) {
    const ShaderConstantInfo* c = Find(constant);
    if (!c || !data) {
        return D3DERR_INVALIDCALL;
    }
    // Bytes that do not fill a whole value are dropped: 10 bytes give two values.
    std::vector<float> values(bytes / 4);
    for (size_t i = 0; i < values.size(); ++i) {
        int32_t word = 0;
        // Copied with memcpy because the caller's data need not be aligned; the same four bytes
        // are then also read as a float.
        std::memcpy(&word, static_cast<const char*>(data) + i * 4, 4);
        float f = 0.0f;
        std::memcpy(&f, &word, 4);
        // The registers hold floats, so an integer 3 becomes 3.0 and any nonzero boolean becomes
        // 1.0. The choice follows the constant's declared type, not the caller's.
        values[i] = c->type == D3DXPT_FLOAT  ? f
                    : c->type == D3DXPT_BOOL ? (word ? 1.0f : 0.0f)
                                             : static_cast<float>(word);
    }
    return Write(device, constant, values.data(), values.size());
}

HRESULT ConstantTable::SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value) {
    const float f = value ? 1.0f : 0.0f;
    return Write(device, constant, &f, 1);
}

HRESULT ConstantTable::SetBoolArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                    const BOOL* values, UINT count) {
    // Checked here because the conversion reads the array before Write could refuse it. A null
    // array thus fails even with a count of 0, which SetFloatArray lets through.
    if (!values) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<float> f(count);
    std::transform(values, values + count, f.begin(), [](BOOL b) { return b ? 1.0f : 0.0f; });
    return Write(device, constant, f.data(), f.size());
}

HRESULT ConstantTable::SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, INT value) {
    // Integers beyond 16777216 in size may be rounded, since a float has 24 bits of precision.
    const auto f = static_cast<float>(value);
    return Write(device, constant, &f, 1);
}

HRESULT ConstantTable::SetIntArray(IDirect3DDevice9* device, D3DXHANDLE constant, const INT* values,
                                   UINT count) {
    if (!values) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<float> f(values, values + count);
    return Write(device, constant, f.data(), f.size());
}

HRESULT ConstantTable::SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, float value) {
    return Write(device, constant, &value, 1);
}

HRESULT ConstantTable::SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                     const float* values, UINT count) {
    return Write(device, constant, values, count);
}

HRESULT ConstantTable::SetVector(IDirect3DDevice9* device, D3DXHANDLE constant,
                                 const D3DXVECTOR4* vector) {
    return SetVectorArray(device, constant, vector, 1);
}

HRESULT ConstantTable::SetVectorArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                      const D3DXVECTOR4* vectors, UINT count) {
    const ShaderConstantInfo* c = Find(constant);
    if (!c || !vectors) {
        return D3DERR_INVALIDCALL;
    }
    // Each vector fills one element (or row) of the constant.
    const UINT width = c->columns;
    std::vector<float> values;
    for (UINT i = 0; i < count; ++i) {
        // Reads x, y, z and w as four floats in a row.
        const float* v = &vectors[i].x;
        // Components beyond the constant's width are left out, so for an array of float3 each
        // vector adds three values and the fourth value starts the next element in Locate.
        values.insert(values.end(), v, v + std::min<UINT>(width, 4));
        // A row wider than four is filled up with zeros, so the next vector still begins on a new
        // row.
        values.resize(values.size() + (width > 4 ? width - 4 : 0), 0.0f);
    }
    return Write(device, constant, values.data(), values.size());
}

// Flattens the matrices by rows in the constant's own shape, and leaves it to Locate to store them
// by rows or columns. A float4x3 takes 12 values from each matrix, and a count beyond the array's
// length is cut off in Write.
HRESULT ConstantTable::WriteMatrices(IDirect3DDevice9* device, D3DXHANDLE constant,
                                     const D3DXMATRIX* matrices, UINT count, bool transpose) {
    const ShaderConstantInfo* c = Find(constant);
    if (!c || !matrices) {
        return D3DERR_INVALIDCALL;
    }
    // Each matrix fills one element: its top-left rows × columns.
    const UINT rows = std::min<UINT>(c->rows, 4);
    const UINT columns = std::min<UINT>(c->columns, 4);
    std::vector<float> values;
    for (UINT i = 0; i < count; ++i) {
        for (UINT r = 0; r < rows; ++r) {
            for (UINT col = 0; col < columns; ++col) {
                // When transposing, the value for row 0, column 1 comes from m[1][0]. This swap is
                // separate from the register layout and applies to both matrix classes.
                values.push_back(transpose ? matrices[i].m[col][r] : matrices[i].m[r][col]);
            }
        }
    }
    return Write(device, constant, values.data(), values.size());
}

HRESULT ConstantTable::SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant,
                                 const D3DXMATRIX* matrix) {
    return WriteMatrices(device, constant, matrix, 1, false);
}

HRESULT ConstantTable::SetMatrixArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                      const D3DXMATRIX* matrices, UINT count) {
    return WriteMatrices(device, constant, matrices, count, false);
}

HRESULT ConstantTable::SetMatrixTranspose(IDirect3DDevice9* device, D3DXHANDLE constant,
                                          const D3DXMATRIX* matrix) {
    return WriteMatrices(device, constant, matrix, 1, true);
}

} // namespace plat::d3dx9
