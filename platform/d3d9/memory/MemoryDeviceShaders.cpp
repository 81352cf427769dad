// Shaders and shader constants of the memory device. A shader keeps the code
// it was made from (our compiled form, see ShaderCode.h); constants are
// stored in the float, integer and boolean register files and recorded.
#include "platform/d3d9/memory/MemoryDevice.h"
#include "platform/d3d9/memory/MemoryShaders.h"

#include <algorithm>
#include <new>

namespace plat::memd3d {

namespace {

// A shader of the kind asked for; code of the other kind is refused.
template <class Shader> HRESULT NewShader(const DWORD* function, bool pixel, Shader** out) {
    // Tested before decoding, because the mismatch branch below writes through `out`.
    if (!out) {
        return D3DERR_INVALIDCALL;
    }
    auto code = plat::d3d9::DecodeShaderCode(function);
    if (!code) {
        return D3DERR_INVALIDCALL;
    }
    // The kind comes from the decoded code, not from the caller. On a mismatch the output is set
    // to null, so no stale pointer can pass for a shader.
    if (code->IsPixel() != pixel) {
        *out = nullptr;
        return D3DERR_INVALIDCALL;
    }
    // The exception is turned into a result code here, as Direct3D callers expect an HRESULT.
    try {
        *out = new MemoryShader<Shader>(std::move(*code));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

// Register files: `width` values a register, `count` registers from `start`.
template <class T> bool Fits(const std::vector<T>& store, UINT width, UINT start, UINT count) {
    // The sum is made in 64 bits, so a start near the UINT limit can't wrap round and seem to fit.
    // In a store of 1024 values at width 4, start 250 with count 6 ends at 1024 and fits; count 7
    // would need 1028.
    return (static_cast<uint64_t>(start) + count) * width <= store.size();
}

// The values as logged: only a run that fits the registers is read.
template <class T>
std::string Logged(const std::vector<T>& store, UINT width, UINT start, const T* data, UINT count) {
    // Store logs before it validates, so this has to repeat the test itself: `data` can be null
    // here, or the count far too large.
    if (!data || !Fits(store, width, start, count)) {
        return "invalid";
    }
    // Floats go through their own formatter; int and BOOL values are joined with commas, such as
    // 1,0,0,1.
    if constexpr (std::is_same_v<T, float>) {
        return FormatFloats(data, static_cast<size_t>(count) * width);
    } else {
        std::string text;
        for (size_t i = 0; i < static_cast<size_t>(count) * width; ++i) {
            text += (i ? "," : "") + std::to_string(data[i]);
        }
        return text;
    }
}

// Records the call with the values (formatted only while the log records),
// then writes them into the registers.
template <class T>
HRESULT Store(CallLog& log, const char* call, std::vector<T>& store, UINT width, UINT start,
              const T* data, UINT count) {
    // Constants may be set very often, so the text is built only when it will be kept. A refused
    // call is recorded as well, with "invalid" in place of its values.
    if (log.Recording()) {
        log.Add(call, start, Logged(store, width, start, data, count), count);
    }
    if (!data || !Fits(store, width, start, count)) {
        return D3DERR_INVALIDCALL;
    }
    // Registers are turned into elements: at width 4, start 2 and count 3 write 12 values from
    // element 8 on. The casts widen the operands before they are multiplied.
    std::copy(data, data + static_cast<size_t>(count) * width,
              store.begin() + static_cast<ptrdiff_t>(start) * width);
    return D3D_OK;
}

// Records the call, then reads the registers.
template <class T>
HRESULT Load(CallLog& log, const char* call, const std::vector<T>& store, UINT width, UINT start,
             T* data, UINT count) {
    // No values are formatted here, so there is no need to ask whether the log is recording.
    // Refused reads are logged too.
    log.Add(call, start, count);
    if (!data || !Fits(store, width, start, count)) {
        return D3DERR_INVALIDCALL;
    }
    // The iterator may be formed only after Fits has passed, as start could otherwise lie beyond
    // the store.
    const auto first = store.begin() + static_cast<ptrdiff_t>(start) * width;
    std::copy(first, first + static_cast<ptrdiff_t>(count) * width, data);
    return D3D_OK;
}

} // namespace

HRESULT MemoryDevice::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) {
    log_.Add("CreateVertexShader");
    // The flag says which kind is wanted, false for vertex code and true for pixel code; the
    // interface type is deduced from `shader`.
    return NewShader(function, false, shader);
}

HRESULT MemoryDevice::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) {
    log_.Add("CreatePixelShader");
    return NewShader(function, true, shader);
}

HRESULT MemoryDevice::SetVertexShader(IDirect3DVertexShader9* shader) {
    log_.Add("SetVertexShader", shader);
    return vertexShader_.Set(shader) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT MemoryDevice::GetVertexShader(IDirect3DVertexShader9** shader) {
    log_.Add("GetVertexShader");
    return vertexShader_.ShareTo(shader);
}

HRESULT MemoryDevice::SetPixelShader(IDirect3DPixelShader9* shader) {
    log_.Add("SetPixelShader", shader);
    return pixelShader_.Set(shader) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT MemoryDevice::GetPixelShader(IDirect3DPixelShader9** shader) {
    log_.Add("GetPixelShader");
    return pixelShader_.ShareTo(shader);
}

HRESULT MemoryDevice::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
    // A float register holds four values, so start 10 with count 2 covers elements 40 to 47.
    // Vertex and pixel constants live in separate stores and don't affect each other.
    return Store(log_, "SetVertexShaderConstantF", state_.vertexConstants, 4, start, data, count);
}

HRESULT MemoryDevice::GetVertexShaderConstantF(UINT start, float* data, UINT count) {
    return Load(log_, "GetVertexShaderConstantF", state_.vertexConstants, 4, start, data, count);
}

HRESULT MemoryDevice::SetVertexShaderConstantI(UINT start, const int* data, UINT count) {
    // Integer registers are four values wide like the float ones, so `data` must hold count * 4
    // ints.
    return Store(log_, "SetVertexShaderConstantI", state_.vertexIntConstants, 4, start, data,
                 count);
}

HRESULT MemoryDevice::GetVertexShaderConstantI(UINT start, int* data, UINT count) {
    return Load(log_, "GetVertexShaderConstantI", state_.vertexIntConstants, 4, start, data, count);
}

HRESULT MemoryDevice::SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) {
    // A boolean register is a single BOOL, hence width 1: here `count` is also the number of
    // values read from `data`.
    return Store(log_, "SetVertexShaderConstantB", state_.vertexBoolConstants, 1, start, data,
                 count);
}

HRESULT MemoryDevice::GetVertexShaderConstantB(UINT start, BOOL* data, UINT count) {
    return Load(log_, "GetVertexShaderConstantB", state_.vertexBoolConstants, 1, start, data,
                count);
}

HRESULT MemoryDevice::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
    return Store(log_, "SetPixelShaderConstantF", state_.pixelConstants, 4, start, data, count);
}

HRESULT MemoryDevice::GetPixelShaderConstantF(UINT start, float* data, UINT count) {
    // Copies back what SetPixelShaderConstantF stored; `data` needs room for count * 4 floats.
    return Load(log_, "GetPixelShaderConstantF", state_.pixelConstants, 4, start, data, count);
}

HRESULT MemoryDevice::SetPixelShaderConstantI(UINT start, const int* data, UINT count) {
    return Store(log_, "SetPixelShaderConstantI", state_.pixelIntConstants, 4, start, data, count);
}

HRESULT MemoryDevice::GetPixelShaderConstantI(UINT start, int* data, UINT count) {
    return Load(log_, "GetPixelShaderConstantI", state_.pixelIntConstants, 4, start, data, count);
}

HRESULT MemoryDevice::SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) {
    // BOOL values are stored as given, not reduced to 0 or 1, so the matching Get returns the same
    // numbers.
    return Store(log_, "SetPixelShaderConstantB", state_.pixelBoolConstants, 1, start, data, count);
}

HRESULT MemoryDevice::GetPixelShaderConstantB(UINT start, BOOL* data, UINT count) {
    return Load(log_, "GetPixelShaderConstantB", state_.pixelBoolConstants, 1, start, data, count);
}

} // namespace plat::memd3d
