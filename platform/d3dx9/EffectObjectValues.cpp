// Parameter values of the effect object: typed reads and writes, converted
// between the parameter's kind and the caller's.
#include "platform/d3dx9/EffectObject.h"

#include <algorithm>
#include <cstring>

namespace plat::d3dx9 {

namespace {

// Relies on the D3DXPT texture kinds, from the plain texture to the cube texture, being
// consecutive enum values.
bool IsTexture(const EffectVariable& v) {
    return v.type >= D3DXPT_TEXTURE && v.type <= D3DXPT_TEXTURECUBE;
}

constexpr size_t kVectorFloats = 4;
constexpr size_t kMatrixFloats = 16;

} // namespace

// The count is checked before the first write, so a refused call changes nothing: four floats for
// a float3, which has three words, fail as a whole. Fewer values than words are accepted and leave
// the rest as they were.
HRESULT EffectObject::WriteFloats(D3DXHANDLE parameter, const float* values, size_t count) {
    EffectVariable* v = Numeric(parameter);
    if (!v || !values || count > v->data.size()) {
        return D3DERR_INVALIDCALL;
    }
    for (size_t i = 0; i < count; ++i) {
        WriteFloat(*v, i, values[i]);
    }
    return D3D_OK;
}

// Writes `count` 4x4 matrices into a matrix parameter, each cut to the
// parameter's rows and columns; nothing is read before the count is checked.
HRESULT EffectObject::WriteMatrices(D3DXHANDLE parameter, const void* matrices, UINT count,
                                    bool transpose) {
    EffectVariable* v = Numeric(parameter);
    // A parameter that is no array has elements 0 and still takes one matrix, hence the max with
    // 1.
    if (!v || !matrices || v->cls != D3DXPC_MATRIX_ROWS || count > std::max(v->elements, 1u)) {
        return D3DERR_INVALIDCALL;
    }
    // Words per matrix as stored, without padding: a 4x3 matrix takes 12, so matrix 1 of an array
    // starts at word 12.
    const size_t per = static_cast<size_t>(v->rows) * v->columns;
    const auto* bytes = static_cast<const unsigned char*>(matrices);
    for (size_t m = 0; m < count; ++m) {
        float values[kMatrixFloats];
        // The caller's matrices are always 16 floats apart, whatever the parameter's size. Copying
        // into a local array also avoids reading another type's memory through a float pointer.
        std::memcpy(values, bytes + m * sizeof values, sizeof values);
        for (UINT r = 0; r < v->rows; ++r) {
            for (UINT c = 0; c < v->columns; ++c) {
                // The source has four columns per row, the parameter v->columns. For row 1, column
                // 3 the value comes from index 7, or from 13 when transposed.
                const size_t from = transpose ? c * 4 + r : r * 4 + c;
                WriteFloat(*v, m * per + r * v->columns + c, values[from]);
            }
        }
    }
    return D3D_OK;
}

// Copies raw bytes with no conversion, unlike the typed setters: the data must already have the
// parameter's own kind, so float bits written to an int parameter are later read as an integer.
HRESULT EffectObject::SetValue(D3DXHANDLE parameter, const void* data, UINT bytes) {
    EffectVariable* v = Variable(parameter);
    if (!v || !data) {
        return D3DERR_INVALIDCALL;
    }
    // Texture parameters take the pointer itself as data. It goes through SetTexture so that the
    // reference counts are kept; a plain copy of the bytes would hold no reference.
    if (IsTexture(*v) && bytes == sizeof(IDirect3DBaseTexture9*)) {
        IDirect3DBaseTexture9* texture = nullptr;
        std::memcpy(&texture, data, sizeof texture);
        return SetTexture(parameter, texture);
    }
    // Each stored word is four bytes, so a float4 accepts up to 16. A smaller size is allowed and
    // changes only the leading bytes.
    if (!v->IsNumeric() || bytes > v->data.size() * 4) {
        return D3DERR_INVALIDCALL;
    }
    std::memcpy(v->data.data(), data, bytes);
    return D3D_OK;
}

// Returns the stored words unconverted, at most as many bytes as there are. Textures are refused
// here, since Numeric rejects them; GetTexture serves those.
HRESULT EffectObject::GetValue(D3DXHANDLE parameter, void* data, UINT bytes) {
    EffectVariable* v = Numeric(parameter);
    if (!v || !data || bytes > v->data.size() * 4) {
        return D3DERR_INVALIDCALL;
    }
    std::memcpy(data, v->data.data(), bytes);
    return D3D_OK;
}

// Any non-zero value is reduced to 1 first, so an int parameter receives 1 and a float parameter
// 1.0.
HRESULT EffectObject::SetBool(D3DXHANDLE parameter, BOOL value) {
    return SetInt(parameter, value ? TRUE : FALSE);
}

HRESULT EffectObject::GetBool(D3DXHANDLE parameter, BOOL* value) {
    INT read = 0;
    const HRESULT hr = GetInt(parameter, &read);
    if (SUCCEEDED(hr)) {
        *value = read != 0 ? TRUE : FALSE;
    }
    return hr;
}

HRESULT EffectObject::SetInt(D3DXHANDLE parameter, INT value) {
    EffectVariable* v = Numeric(parameter);
    if (!v) {
        return D3DERR_INVALIDCALL;
    }
    WriteInt(*v, 0, value);
    return D3D_OK;
}

// Reads the first word only, so an array or vector gives its first component. A float is cut
// toward zero: 2.9 reads as 2.
HRESULT EffectObject::GetInt(D3DXHANDLE parameter, INT* value) {
    const EffectVariable* v = Numeric(parameter);
    if (!v || !value) {
        return D3DERR_INVALIDCALL;
    }
    *value = ReadInt(*v, 0);
    return D3D_OK;
}

// Passes the argument's address as an array of one, which leaves the checks and the conversion to
// WriteFloats.
HRESULT EffectObject::SetFloat(D3DXHANDLE parameter, float value) {
    return WriteFloats(parameter, &value, 1);
}

HRESULT EffectObject::GetFloat(D3DXHANDLE parameter, float* value) {
    return GetFloatArray(parameter, value, 1);
}

HRESULT EffectObject::SetFloatArray(D3DXHANDLE parameter, const float* values, UINT count) {
    return WriteFloats(parameter, values, count);
}

// The index runs over words, not elements: six floats read two whole elements of a float3 array.
// Asking for more words than exist fails before anything is written to the caller's buffer.
HRESULT EffectObject::GetFloatArray(D3DXHANDLE parameter, float* values, UINT count) {
    const EffectVariable* v = Numeric(parameter);
    if (!v || !values || count > v->data.size()) {
        return D3DERR_INVALIDCALL;
    }
    for (UINT i = 0; i < count; ++i) {
        values[i] = ReadFloat(*v, i);
    }
    return D3D_OK;
}

// A vector is four floats; a shorter parameter takes the leading ones.
HRESULT EffectObject::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) {
    const EffectVariable* v = Numeric(parameter);
    if (!v || !vector) {
        return D3DERR_INVALIDCALL;
    }
    float values[kVectorFloats];
    std::memcpy(values, static_cast<const void*>(vector), sizeof values);
    // Cut to the parameter's size because WriteFloats refuses a count that is too large; a float2
    // takes x and y and ignores z and w.
    return WriteFloats(parameter, values, std::min(kVectorFloats, v->data.size()));
}

HRESULT EffectObject::GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) {
    const EffectVariable* v = Numeric(parameter);
    if (!v || !vector) {
        return D3DERR_INVALIDCALL;
    }
    // Starts as zeros so that components the parameter lacks are defined: a float2 holding 3 and 4
    // reads as 3, 4, 0, 0.
    float values[kVectorFloats] = {};
    for (size_t i = 0; i < std::min(kVectorFloats, v->data.size()); ++i) {
        values[i] = ReadFloat(*v, i);
    }
    std::memcpy(static_cast<void*>(vector), values, sizeof values);
    return D3D_OK;
}

// Each vector fills one element of an array parameter (its leading columns).
HRESULT EffectObject::SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vectors, UINT count) {
    EffectVariable* v = Numeric(parameter);
    if (!v || !vectors || count > std::max(v->elements, 1u)) {
        return D3DERR_INVALIDCALL;
    }
    // Elements are packed, while the caller's vectors are four floats apart. In a float3 array
    // vector 1 is read from float 4 onward and written to words 3 to 5, its w being dropped.
    const size_t per = static_cast<size_t>(v->rows) * v->columns;
    const auto* bytes = reinterpret_cast<const unsigned char*>(vectors);
    for (size_t e = 0; e < count; ++e) {
        float values[kVectorFloats];
        std::memcpy(values, bytes + e * sizeof values, sizeof values);
        // The smaller bound keeps a short element from spilling into the next one and a long one
        // from reading past the four floats.
        for (size_t i = 0; i < std::min(per, kVectorFloats); ++i) {
            WriteFloat(*v, e * per + i, values[i]);
        }
    }
    return D3D_OK;
}

HRESULT EffectObject::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) {
    return SetMatrixArray(parameter, matrix, 1);
}

HRESULT EffectObject::GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) {
    const EffectVariable* v = Numeric(parameter);
    if (!v || !matrix || v->cls != D3DXPC_MATRIX_ROWS) {
        return D3DERR_INVALIDCALL;
    }
    // Cells outside the parameter's rows and columns stay 0, not those of an identity matrix. For
    // an array, only the first matrix is read.
    float values[kMatrixFloats] = {};
    for (UINT r = 0; r < v->rows; ++r) {
        for (UINT c = 0; c < v->columns; ++c) {
            values[r * 4 + c] = ReadFloat(*v, r * v->columns + c);
        }
    }
    std::memcpy(static_cast<void*>(matrix), values, sizeof values);
    return D3D_OK;
}

HRESULT EffectObject::SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, UINT count) {
    return WriteMatrices(parameter, matrices, count, false);
}

HRESULT EffectObject::SetMatrixTranspose(D3DXHANDLE parameter, const D3DXMATRIX* matrix) {
    return WriteMatrices(parameter, matrix, 1, true);
}

HRESULT EffectObject::SetString(D3DXHANDLE parameter, const char* text) {
    EffectVariable* v = Variable(parameter);
    if (!v || !text || v->type != D3DXPT_STRING) {
        return D3DERR_INVALIDCALL;
    }
    // Replaces the text that GetString points into, so a pointer obtained earlier must not be used
    // after this.
    v->text = text;
    return D3D_OK;
}

HRESULT EffectObject::GetString(D3DXHANDLE parameter, const char** text) {
    const EffectVariable* v = Variable(parameter);
    if (!v || !text || v->type != D3DXPT_STRING) {
        return D3DERR_INVALIDCALL;
    }
    *text = v->text.c_str();
    return D3D_OK;
}

// A null texture is accepted and clears the slot. The texture is kept in parameters_, not among
// the variable's data words.
HRESULT EffectObject::SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) {
    const EffectVariable* v = Variable(parameter);
    if (!v || !IsTexture(*v)) {
        return D3DERR_INVALIDCALL;
    }
    parameters_.SetTexture(*v, texture);
    return D3D_OK;
}

HRESULT EffectObject::GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) {
    const EffectVariable* v = Variable(parameter);
    if (!v || !texture || !IsTexture(*v)) {
        return D3DERR_INVALIDCALL;
    }
    *texture = parameters_.Texture(*v);
    // The caller gets its own reference and must release it. A parameter with no texture set still
    // succeeds and gives null.
    if (*texture) {
        (*texture)->AddRef();
    }
    return D3D_OK;
}

} // namespace plat::d3dx9
