// Whatever the text, the compiler either refuses it with a message or gives
// code the device accepts and a table whose registers fit the profile; the
// assembler, given the same text, likewise.
#include "platform/d3d9/ShaderCode.h"
#include "platform/d3dx9/Shader.h"

#include <cstddef>
#include <cstdint>

namespace {

// Traps, which the fuzzer reports as a crash, when the assembler's result breaks its contract. The
// text has no terminator, so its length must be passed along.
void Assemble(const char* text, UINT length) {
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    if (FAILED(D3DXAssembleShader(text, length, nullptr, nullptr, 0, &code, &errors))) {
        // A buffer under 2 bytes has no room for a character and a terminator, so it counts as no
        // message. A refusal must also leave the code pointer null.
        if (!errors || errors->GetBufferSize() < 2 || code)
            __builtin_trap();
        errors->Release();
        return;
    }
    if (!plat::d3d9::DecodeShaderCode(static_cast<const DWORD*>(code->GetBufferPointer())))
        __builtin_trap();
    code->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the profile and the rest is the source, so one input reaches both the
    // assembler and the compiler. A single byte gives an empty text.
    Assemble(reinterpret_cast<const char*>(data + 1), static_cast<UINT>(size - 1));
    static const char* kProfiles[] = {"vs_2_0", "ps_2_0", "vs_3_0", "ps_3_0"};
    const char* profile = kProfiles[data[0] % 4];
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    ID3DXConstantTable* table = nullptr;
    const HRESULT result =
        D3DXCompileShader(reinterpret_cast<const char*>(data + 1), static_cast<UINT>(size - 1),
                          nullptr, nullptr, "main", profile, 0, &code, &errors, &table);
    if (FAILED(result)) {
        if (!errors || errors->GetBufferSize() < 2 || code || table)
            __builtin_trap();
        errors->Release();
        return 0;
    }
    const auto decoded =
        plat::d3d9::DecodeShaderCode(static_cast<const DWORD*>(code->GetBufferPointer()));
    if (!decoded || !table)
        __builtin_trap();
    // Both pixel profiles share the 224 limit and both vertex profiles 256. A constant at register
    // 220 spanning 5 would end at 225 and trap for a pixel shader.
    const UINT limit = decoded->IsPixel() ? 224 : 256;
    // The walk over top-level constants ends when GetConstant returns null.
    for (UINT i = 0; D3DXHANDLE constant = table->GetConstant(nullptr, i); ++i) {
        D3DXCONSTANT_DESC desc{};
        UINT count = 1;
        table->GetConstantDesc(constant, &desc, &count);
        if (desc.RegisterSet == D3DXRS_FLOAT4 && desc.RegisterIndex + desc.RegisterCount > limit)
            __builtin_trap();
    }
    code->Release();
    table->Release();
    // A successful compile may still hand back messages, so they are released here as well.
    if (errors)
        errors->Release();
    return 0;
}
