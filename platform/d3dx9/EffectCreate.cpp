// The entry points that make effects from a file or from text in memory.
#include "platform/d3dx9/Effect.h"
#include "platform/d3dx9/EffectBuffer.h"
#include "platform/d3dx9/EffectObject.h"
#include "platform/d3dx9/Preprocessor.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

constexpr HRESULT kFileNotFound = MAKE_HRESULT_VALUE(0x80070002u);

// Runs the stages in order: preprocess, parse, join the pool, build. `effect` is written only on
// success, so the entry points set it to null beforehand.
HRESULT Create(IDirect3DDevice9* device, std::string_view text,
               const plat::d3dx9::PreprocessOptions& options, ID3DXEffectPool* pool,
               ID3DXEffect** effect, ID3DXBuffer** errors) {
    using plat::d3dx9::ReturnErrorText;
    std::string messages;
    const auto preprocessed = plat::d3dx9::Preprocess(text, options, messages);
    if (!preprocessed) {
        return ReturnErrorText(D3DXERR_INVALIDDATA, messages, errors);
    }
    auto description = plat::d3dx9::ParseEffect(preprocessed->text, messages);
    if (!description) {
        // The parser saw the preprocessed text, so its messages go through Relocated with the
        // preprocessing result; the preprocessor's own messages above do not.
        return ReturnErrorText(D3DXERR_INVALIDDATA, Relocated(*preprocessed, messages), errors);
    }
    // Has to happen before the description is moved into the effect object.
    description->shaderText = WithLineMarks(description->shaderText, *preprocessed);
    auto* made = new plat::d3dx9::EffectObject(std::move(*description));
    // A failed join skips Build. The cast is unchecked, so `pool` must really be an EffectPool.
    if ((pool && !made->JoinPool(static_cast<plat::d3dx9::EffectPool*>(pool), messages)) ||
        !made->Build(device, messages)) {
        made->Release();
        return ReturnErrorText(D3DXERR_INVALIDDATA, options.name + ": " + messages, errors);
    }
    *effect = made;
    return D3D_OK;
}

} // namespace

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, const char* path,
                                  const D3DXMACRO* defines, ID3DXInclude* include, DWORD,
                                  ID3DXEffectPool* pool, ID3DXEffect** effect,
                                  ID3DXBuffer** errors) {
    // Cleared before the arguments are checked, so `errors` is null even after D3DERR_INVALIDCALL;
    // `*effect` is left untouched in that case.
    if (errors) {
        *errors = nullptr;
    }
    if (!device || !path || !effect) {
        return D3DERR_INVALIDCALL;
    }
    *effect = nullptr;
    std::string text;
    if (!plat::d3dx9::ReadWholeFile(path, text)) {
        return plat::d3dx9::ReturnErrorText(
            kFileNotFound, std::string(path) + ": error: cannot open the file", errors);
    }
    plat::d3dx9::PreprocessOptions options;
    options.name = path;
    // The folder comes from the resolved path, while the name keeps the caller's spelling for
    // messages.
    options.folder = std::filesystem::path(plat::ResolvePath(path)).parent_path().string();
    options.defines = defines;
    options.include = include;
    return Create(device, text, options, pool, effect, errors);
}

HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT length,
                         const D3DXMACRO* defines, ID3DXInclude* include, DWORD,
                         ID3DXEffectPool* pool, ID3DXEffect** effect, ID3DXBuffer** errors) {
    if (errors) {
        *errors = nullptr;
    }
    if (!device || !data || !effect) {
        return D3DERR_INVALIDCALL;
    }
    *effect = nullptr;
    const char* chars = static_cast<const char*>(data);
    // Without a zero byte the search stops at chars + length, so the text needs no terminator. For
    // "ab", a zero and "cd" with length 5, `end` is 2.
    const size_t end = static_cast<size_t>(std::find(chars, chars + length, '\0') - chars);
    // Text in memory has no file, so name and folder keep their defaults.
    plat::d3dx9::PreprocessOptions options;
    options.defines = defines;
    options.include = include;
    return Create(device, std::string_view(chars, end), options, pool, effect, errors);
}
