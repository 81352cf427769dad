// The entry points that make effects from a file or from text in memory.
#include "platform/d3dx9/Effect.h"
#include "platform/d3dx9/EffectBuffer.h"
#include "platform/d3dx9/EffectObject.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr HRESULT kFileNotFound = MAKE_HRESULT_VALUE(0x80070002u);

bool ReadWholeFile(const char* path, std::string& text) {
    FILE* file = plat::OpenFile(path, "rb");
    if (!file) {
        return false;
    }
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        text.append(chunk, got);
    }
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

HRESULT Create(IDirect3DDevice9* device, std::string text, const std::string& origin,
               const D3DXMACRO* defines, ID3DXEffectPool* pool, ID3DXEffect** effect,
               ID3DXBuffer** errors) {
    if ((defines && defines->Name) || pool) {
        return plat::d3dx9::ReturnErrorText(
            E_NOTIMPL, origin + ": error: macros and effect pools are not supported", errors);
    }
    std::string messages;
    auto description = plat::d3dx9::ParseEffect(text, messages);
    if (!description) {
        return plat::d3dx9::ReturnErrorText(D3DXERR_INVALIDDATA, origin + messages, errors);
    }
    auto* made = new plat::d3dx9::EffectObject(std::move(*description));
    if (!made->Build(device, messages)) {
        made->Release();
        return plat::d3dx9::ReturnErrorText(D3DXERR_INVALIDDATA, origin + ": " + messages, errors);
    }
    *effect = made;
    return D3D_OK;
}

} // namespace

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, const char* path,
                                  const D3DXMACRO* defines, ID3DXInclude*, DWORD,
                                  ID3DXEffectPool* pool, ID3DXEffect** effect,
                                  ID3DXBuffer** errors) {
    if (errors) {
        *errors = nullptr;
    }
    if (!device || !path || !effect) {
        return D3DERR_INVALIDCALL;
    }
    *effect = nullptr;
    std::string text;
    if (!ReadWholeFile(path, text)) {
        return plat::d3dx9::ReturnErrorText(
            kFileNotFound, std::string(path) + ": error: cannot open the file", errors);
    }
    return Create(device, std::move(text), path, defines, pool, effect, errors);
}

HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT length,
                         const D3DXMACRO* defines, ID3DXInclude*, DWORD, ID3DXEffectPool* pool,
                         ID3DXEffect** effect, ID3DXBuffer** errors) {
    if (errors) {
        *errors = nullptr;
    }
    if (!device || !data || !effect) {
        return D3DERR_INVALIDCALL;
    }
    *effect = nullptr;
    const char* chars = static_cast<const char*>(data);
    const size_t end = static_cast<size_t>(std::find(chars, chars + length, '\0') - chars);
    return Create(device, std::string(chars, end), "memory", defines, pool, effect, errors);
}
