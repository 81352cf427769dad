// D3DXCompileShader and D3DXAssembleShader.
#include "platform/d3dx9/AsmToGlsl.h"
#include "platform/d3dx9/ConstantTable.h"
#include "platform/d3dx9/EffectBuffer.h"
#include "platform/d3dx9/HlslToSpirv.h"
#include "platform/d3dx9/Preprocessor.h"
#include "platform/d3dx9/Shader.h"
#include "platform/d3dx9/ShaderCompileCache.h"
#include "platform/d3dx9/ShaderProfile.h"
#include "platform/d3dx9/SpirvToGlsl.h"

#include <algorithm>
#include <optional>

namespace {

using plat::d3dx9::ReturnErrorText;

// The source up to its first zero within `length`.
std::string_view SourceText(const char* source, UINT length) {
    // A text without a zero is taken whole, because std::find then returns source + length. For
    // "ab\0cd" with a length of 5 the view holds only "ab". The view points into the caller's
    // buffer and copies nothing.
    return {source, static_cast<size_t>(std::find(source, source + length, '\0') - source)};
}

// Shared by the compiler and the assembler. An empty result means the preprocessor refused the
// source, and both callers then hand `errors` back as the error text.
std::optional<plat::d3dx9::PreprocessedText> Preprocessed(const char* source, UINT length,
                                                          const D3DXMACRO* defines,
                                                          ID3DXInclude* include, bool assembly,
                                                          std::string& errors) {
    plat::d3dx9::PreprocessOptions options;
    options.defines = defines;
    options.include = include;
    // A semicolon begins a comment in shader assembly but ends a statement in HLSL, so this must
    // stay off for high-level text.
    options.semicolonComments = assembly;
    return plat::d3dx9::Preprocess(SourceText(source, length), options, errors);
}

// High-level text compiled from `function` for the profile's version.
plat::d3dx9::CachedCompile Compiled(const plat::d3dx9::PreprocessedText& preprocessed,
                                    const std::string& marked, const char* function,
                                    DWORD version) {
    // Read as effect text when it can be: that names the registers the text
    // fixes and the constants' initial values. Constant buffers are then
    // unwrapped as an effect's are, so that their constants land in registers.
    plat::d3dx9::CachedCompile result;
    // Failing to read as effect text is not fatal: `declared` stays empty and the marked text is
    // compiled as it is.
    const auto declared = plat::d3dx9::ParseEffect(preprocessed.text, result.errors);
    const std::string unwrapped =
        declared && declared->constantBuffers
            ? plat::d3dx9::WithLineMarks(declared->shaderText, preprocessed)
            : std::string();
    // HlslSource holds views here, so `marked` and `unwrapped` must both outlive the compile
    // below.
    plat::d3dx9::HlslSource hlsl;
    hlsl.text = unwrapped.empty() ? std::string_view(marked) : std::string_view(unwrapped);
    hlsl.name = preprocessed.files[0];
    hlsl.entryPoint = function;
    // The high half of a version token tells the stage and the low half holds the version, so only
    // the high half is compared.
    hlsl.pixel = (version & 0xFFFF0000) == plat::d3d9::kPixelVersionTag;
    std::vector<uint32_t> spirv;
    plat::d3dx9::CompiledShader compiled;
    // Drops what ParseEffect reported, so that the messages kept with the result come only from
    // the compile and the translation.
    result.errors.clear();
    if (plat::d3dx9::CompileHlslToSpirv(hlsl, spirv, result.errors) &&
        plat::d3dx9::TranslateSpirv(spirv, version, declared ? &*declared : nullptr, compiled,
                                    result.errors)) {
        // Reached only when both steps succeed. Otherwise `compiled` stays empty, which is how
        // callers and the cache recognise a refusal, and `errors` says why.
        result.compiled = std::move(compiled);
    }
    return result;
}

// The compiled shader's code as the buffer a D3DX call hands back.
ID3DXBuffer* CodeBuffer(const plat::d3dx9::CompiledShader& compiled) {
    // EncodeShaderCode gives whole DWORDs while the buffer takes a size in bytes, hence the
    // multiplication.
    const std::vector<DWORD> code = plat::d3d9::EncodeShaderCode(compiled.code);
    return new plat::d3dx9::EffectBuffer(code.data(), code.size() * sizeof(DWORD));
}

} // namespace

// Checks the arguments and the profile, preprocesses, then takes the result from the cache or
// compiles and keeps it. Bad arguments give D3DERR_INVALIDCALL, an unknown profile or a
// preprocessing failure gives D3DXERR_INVALIDDATA, and a refused compile gives E_FAIL. The
// constant table is built only when the caller asks for one.
HRESULT D3DXCompileShader(const char* source, UINT length, const D3DXMACRO* defines,
                          ID3DXInclude* include, const char* function, const char* profile, DWORD,
                          ID3DXBuffer** shader, ID3DXBuffer** errors,
                          ID3DXConstantTable** constants) {
    // The optional outputs are cleared before any check, so that an early return never leaves a
    // stale pointer in them.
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
    std::string messages;
    const auto preprocessed = Preprocessed(source, length, defines, include, false, messages);
    if (!preprocessed) {
        return ReturnErrorText(D3DXERR_INVALIDDATA, messages, errors);
    }
    const std::string marked = plat::d3dx9::WithLineMarks(preprocessed->text, *preprocessed);
    // The key uses the version token and not the profile's spelling, so "vs_2_a" and "vs_2_sw",
    // which give the same token, share one result.
    auto result = plat::d3dx9::FindCompiled(marked, function, version);
    if (!result) {
        result = Compiled(*preprocessed, marked, function, version);
        plat::d3dx9::KeepCompiled(marked, function, version, *result);
    }
    if (!result->compiled) {
        return ReturnErrorText(E_FAIL, result->errors, errors);
    }
    // `result` is this call's own copy, so moving the constants out below leaves the cached entry
    // whole.
    plat::d3dx9::CompiledShader& compiled = *result->compiled;
    *shader = CodeBuffer(compiled);
    if (constants) {
        *constants = new plat::d3dx9::ConstantTable(std::move(compiled.constants), version);
    }
    return D3D_OK;
}

// Assembles in the same order of checks as D3DXCompileShader, but takes the version from the text
// instead of a profile, uses no cache and returns no constant table.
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
    std::string messages;
    const auto preprocessed = Preprocessed(source, length, defines, include, true, messages);
    if (!preprocessed) {
        return ReturnErrorText(D3DXERR_INVALIDDATA, messages, errors);
    }
    const auto program = plat::d3dx9::ParseAsmShader(preprocessed->text, messages);
    plat::d3dx9::CompiledShader compiled;
    if (!program || !plat::d3dx9::TranslateAsm(*program, compiled, messages)) {
        // The parser and the translator saw the preprocessed text, so their messages go through
        // Relocated with it; the preprocessor's own messages above do not.
        return ReturnErrorText(D3DXERR_INVALIDDATA, Relocated(*preprocessed, messages), errors);
    }
    *shader = CodeBuffer(compiled);
    return D3D_OK;
}
