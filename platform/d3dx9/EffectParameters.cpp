#include "platform/d3dx9/EffectParameters.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>

namespace plat::d3dx9 {

namespace {

bool SameText(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

INT Truncate(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<INT>(std::clamp(value, -2147483648.0f, 2147483520.0f));
}

} // namespace

float ReadFloat(const EffectVariable& v, size_t index) {
    const DWORD word = v.data[index];
    switch (v.type) {
    case D3DXPT_FLOAT:
        return std::bit_cast<float>(word);
    case D3DXPT_BOOL:
        return word ? 1.0f : 0.0f;
    default:
        return static_cast<float>(static_cast<INT>(word));
    }
}

void WriteFloat(EffectVariable& v, size_t index, float value) {
    switch (v.type) {
    case D3DXPT_FLOAT:
        v.data[index] = std::bit_cast<DWORD>(value);
        break;
    case D3DXPT_BOOL:
        v.data[index] = value != 0.0f ? TRUE : FALSE;
        break;
    default:
        v.data[index] = static_cast<DWORD>(Truncate(value));
    }
}

INT ReadInt(const EffectVariable& v, size_t index) {
    return v.type == D3DXPT_FLOAT ? Truncate(ReadFloat(v, index)) : static_cast<INT>(v.data[index]);
}

void WriteInt(EffectVariable& v, size_t index, INT value) {
    if (v.type == D3DXPT_INT) {
        v.data[index] = static_cast<DWORD>(value);
    } else {
        WriteFloat(v, index, static_cast<float>(value));
    }
}

EffectParameters::~EffectParameters() {
    for (auto& [variable, texture] : textures_) {
        if (texture) {
            texture->Release();
        }
    }
}

EffectVariable* EffectParameters::Find(D3DXHANDLE handle) {
    for (EffectVariable& p : parameters_) {
        if (Names(handle, p)) {
            return &p;
        }
        for (EffectVariable& a : p.annotations) {
            if (Names(handle, a)) {
                return &a;
            }
        }
    }
    return nullptr;
}

EffectVariable* EffectParameters::ByName(std::string_view name) {
    for (EffectVariable& p : parameters_) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

const EffectVariable* EffectParameters::ByName(std::string_view name) const {
    return const_cast<EffectParameters*>(this)->ByName(name);
}

EffectVariable* EffectParameters::BySemantic(std::string_view semantic) {
    for (EffectVariable& p : parameters_) {
        if (!p.semantic.empty() && SameText(p.semantic, semantic)) {
            return &p;
        }
    }
    return nullptr;
}

IDirect3DBaseTexture9* EffectParameters::Texture(const EffectVariable& v) const {
    const auto found = textures_.find(&v);
    return found == textures_.end() ? nullptr : found->second;
}

void EffectParameters::SetTexture(const EffectVariable& v, IDirect3DBaseTexture9* texture) {
    if (texture) {
        texture->AddRef();
    }
    IDirect3DBaseTexture9*& slot = textures_[&v];
    if (slot) {
        slot->Release();
    }
    slot = texture;
}

} // namespace plat::d3dx9
