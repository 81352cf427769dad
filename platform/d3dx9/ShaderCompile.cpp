// D3DXCompileShader and D3DXAssembleShader.
#include "platform/d3dx9/AsmToGlsl.h"
#include "platform/d3dx9/ConstantTable.h"
#include "platform/d3dx9/EffectBuffer.h"
#include "platform/d3dx9/HlslToSpirv.h"
#include "platform/d3dx9/Shader.h"
#include "platform/d3dx9/ShaderProfile.h"
#include "platform/d3dx9/SpirvToGlsl.h"

#include <algorithm>
#include <cctype>

namespace {

using plat::d3dx9::ReturnErrorText;

bool IsName(const char* text) {
    if (!text || !(std::isalpha(static_cast<unsigned char>(*text)) || *text == '_')) {
        return false;
    }
    return std::all_of(text, text + std::char_traits<char>::length(text), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// "#define NAME VALUE" lines for the macros; false for a macro that is not a
// name with a one-line value.
bool Preamble(const D3DXMACRO* defines, std::string& preamble) {
    for (const D3DXMACRO* d = defines; d && d->Name; ++d) {
        const std::string value = d->Definition ? d->Definition : "";
        if (!IsName(d->Name) || value.find_first_of("\r\n") != std::string::npos) {
            return false;
        }
        preamble += std::string("#define ") + d->Name + " " + value + "\n";
    }
    return true;
}

// The source up to its first zero within `length`.
std::string_view SourceText(const char* source, UINT length) {
    return {source, static_cast<size_t>(std::find(source, source + length, '\0') - source)};
}

// The compiled shader's code as the buffer a D3DX call hands back.
ID3DXBuffer* CodeBuffer(const plat::d3dx9::CompiledShader& compiled) {
    const std::vector<DWORD> code = plat::d3d9::EncodeShaderCode(compiled.code);
    return new plat::d3dx9::EffectBuffer(code.data(), code.size() * sizeof(DWORD));
}

} // namespace

HRESULT D3DXCompileShader(const char* source, UINT length, const D3DXMACRO* defines,
                          ID3DXInclude* include, const char* function, const char* profile, DWORD,
                          ID3DXBuffer** shader, ID3DXBuffer** errors,
                          ID3DXConstantTable** constants) {
    if (errors) {
        *errors = nullptr;
    }
    if (constants) {
        *constants = nullptr;
    }
    if (!source || !function || !profile || !shader) {
        return D3DERR_INVALIDCALL;
    }
    *shader = nullptr;
    const DWORD version = plat::d3dx9::ShaderVersionToken(profile);
    if (!version) {
        return ReturnErrorText(D3DXERR_INVALIDDATA,
                               std::string("error: unknown shader profile '") + profile + "'",
                               errors);
    }
    if (include) {
        return ReturnErrorText(E_NOTIMPL, "error: include handlers are not supported", errors);
    }
    plat::d3dx9::HlslSource hlsl;
    hlsl.text = SourceText(source, length);
    hlsl.name = "memory";
    hlsl.entryPoint = function;
    hlsl.pixel = (version & 0xFFFF0000) == plat::d3d9::kPixelVersionTag;
    if (!Preamble(defines, hlsl.preamble)) {
        return ReturnErrorText(D3DXERR_INVALIDDATA, "error: a macro is not a name with a value",
                               errors);
    }
    std::string messages;
    // Read as effect text when it can be: that names the registers the text
    // fixes and the constants' initial values.
    const auto declared = plat::d3dx9::ParseEffect(hlsl.text, messages);
    std::vector<uint32_t> spirv;
    plat::d3dx9::CompiledShader compiled;
    if (!plat::d3dx9::CompileHlslToSpirv(hlsl, spirv, messages) ||
        !plat::d3dx9::TranslateSpirv(spirv, version, declared ? &*declared : nullptr, compiled,
                                     messages)) {
        return ReturnErrorText(E_FAIL, messages, errors);
    }
    *shader = CodeBuffer(compiled);
    if (constants) {
        *constants = new plat::d3dx9::ConstantTable(std::move(compiled.constants), version);
    }
    return D3D_OK;
}

HRESULT D3DXAssembleShader(const char* source, UINT length, const D3DXMACRO* defines,
                           ID3DXInclude* include, DWORD, ID3DXBuffer** shader,
                           ID3DXBuffer** errors) {
    if (errors) {
        *errors = nullptr;
    }
    if (!source || !shader) {
        return D3DERR_INVALIDCALL;
    }
    *shader = nullptr;
    if ((defines && defines->Name) || include) {
        return ReturnErrorText(E_NOTIMPL,
                               "error: macros and include handlers are not supported for "
                               "assembly shaders",
                               errors);
    }
    std::string messages;
    const auto program = plat::d3dx9::ParseAsmShader(SourceText(source, length), messages);
    plat::d3dx9::CompiledShader compiled;
    if (!program || !plat::d3dx9::TranslateAsm(*program, compiled, messages)) {
        return ReturnErrorText(D3DXERR_INVALIDDATA, "memory" + messages, errors);
    }
    *shader = CodeBuffer(compiled);
    return D3D_OK;
}
