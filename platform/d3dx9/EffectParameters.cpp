/*
 * Stores an effect's parameters, finds them by handle, path or semantic, and converts their words
 * between float, int and bool. Each value is a 32-bit word whose meaning depends on the variable's
 * type, so typed access goes through the Read and Write functions. Textures are held apart, in a
 * map keyed by the variable's address, which like the handles requires that variables never move.
 */
#include "platform/d3dx9/EffectParameters.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>

namespace plat::d3dx9 {

namespace {

bool SameText(std::string_view a, std::string_view b) {
    // The four-iterator form of equal makes texts of different length unequal. The casts are
    // needed because tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

INT Truncate(float value) {
    // NaN passes through clamp unchanged, and converting it to an integer is undefined, so it
    // becomes 0 here.
    if (std::isnan(value)) {
        return 0;
    }
    // The upper bound is the largest float below 2^31; 2147483647 has no exact float and would
    // round up to 2^31, which overflows INT. So 3e9 becomes 2147483520.
    return static_cast<INT>(std::clamp(value, -2147483648.0f, 2147483520.0f));
}

} // namespace

float ReadFloat(const EffectVariable& v, size_t index) {
    const DWORD word = v.data[index];
    switch (v.type) {
    case D3DXPT_FLOAT:
        return std::bit_cast<float>(word);
    // Any non-zero word counts as true, since SetValue can store words other than 0 and 1.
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
    // Integers are stored directly because a float holds only 24 significant bits: 16777217 sent
    // through WriteFloat would come back as 16777216.
    if (v.type == D3DXPT_INT) {
        v.data[index] = static_cast<DWORD>(value);
    } else {
        WriteFloat(v, index, static_cast<float>(value));
    }
}

namespace {

// Descends to the fields that hold data and pads each of their rows to four floats. A float3 field
// with 1, 2, 3 gives 1, 2, 3, 0, and the next field begins at a new group of four. A field with no
// data words adds nothing.
void AppendStructure(const EffectVariable& v, std::vector<float>& out) {
    for (const EffectVariable& m : v.members) {
        if (!m.members.empty()) {
            AppendStructure(m, out);
            continue;
        }
        for (size_t row = 0; row * m.columns < m.data.size(); ++row) {
            for (size_t column = 0; column < 4; ++column) {
                const size_t word = row * m.columns + column;
                out.push_back(column < m.columns ? ReadFloat(m, word) : 0.0f);
            }
        }
    }
}

} // namespace

std::vector<float> FlatValues(const EffectVariable& v) {
    std::vector<float> values;
    if (v.members.empty()) {
        for (size_t i = 0; i < v.data.size(); ++i) {
            values.push_back(ReadFloat(v, i));
        }
    } else {
        AppendStructure(v, values);
    }
    return values;
}

EffectParameters::~EffectParameters() {
    // Slots can hold null after a texture was cleared, hence the check.
    for (auto& [variable, texture] : textures_) {
        if (texture) {
            texture->Release();
        }
    }
}

EffectVariable* EffectParameters::Find(D3DXHANDLE handle) {
    return FindIn(parameters_, handle);
}

// Goes depth first: a variable, its annotations, then its members, so annotations of nested fields
// are found too.
EffectVariable* EffectParameters::FindIn(std::vector<EffectVariable>& list, D3DXHANDLE handle) {
    for (EffectVariable& p : list) {
        if (Names(handle, p)) {
            return &p;
        }
        for (EffectVariable& a : p.annotations) {
            if (Names(handle, a)) {
                return &a;
            }
        }
        if (EffectVariable* member = FindIn(p.members, handle)) {
            return member;
        }
    }
    return nullptr;
}

// A name, or a path into structures: "lights[1].colour".
EffectVariable* EffectParameters::ByName(std::string_view name) {
    std::vector<EffectVariable>* list = &parameters_;
    EffectVariable* found = nullptr;
    while (!name.empty()) {
        // Each round takes the text up to the next dot or bracket. For "lights[1].colour" it finds
        // "lights", lets Element use up "[1]", drops the dot, and looks for "colour" among that
        // element's members.
        const size_t cut = std::min(name.find('.'), name.find('['));
        const std::string_view part = name.substr(0, cut);
        found = nullptr;
        for (EffectVariable& p : *list) {
            // The loop runs on after a match, so of several equal names the last is kept.
            found = p.name == part ? &p : found;
        }
        name = cut == std::string_view::npos ? std::string_view() : name.substr(cut);
        if (found && name.starts_with('[')) {
            found = Element(*found, name);
        }
        // After an index only a dot or the end may follow, so a second index such as "[1][2]"
        // gives null.
        if (!found || (!name.empty() && !name.starts_with('.'))) {
            return nullptr;
        }
        name.remove_prefix(name.empty() ? 0 : 1);
        list = &found->members;
    }
    return found;
}

// The structure element that "[n]" at the front of `rest` picks; `rest` is
// left after the "]".
EffectVariable* EffectParameters::Element(EffectVariable& v, std::string_view& rest) {
    const size_t close = rest.find(']');
    // Rejects a missing bracket, an empty "[]" and variables whose members are not one per
    // element. An array of plain numbers has no members and so cannot be indexed.
    if (close == std::string_view::npos || close < 2 || v.elements == 0 ||
        v.members.size() != v.elements) {
        return nullptr;
    }
    size_t index = 0;
    for (const char c : rest.substr(1, close - 1)) {
        // Testing the index before each further digit stops long numbers early, before they can
        // overflow; the test after the loop covers the last digit.
        if (c < '0' || c > '9' || index >= v.elements) {
            return nullptr;
        }
        index = index * 10 + static_cast<size_t>(c - '0');
    }
    rest.remove_prefix(close + 1);
    return index < v.elements ? &v.members[index] : nullptr;
}

const EffectVariable* EffectParameters::ByName(std::string_view name) const {
    return const_cast<EffectParameters*>(this)->ByName(name);
}

EffectVariable* EffectParameters::BySemantic(std::string_view semantic) {
    for (EffectVariable& p : parameters_) {
        // A parameter without a semantic is skipped, so an empty search text matches nothing. The
        // first match wins.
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
    // The new reference is taken before the old one is dropped: if the same texture is set again
    // and this slot holds its last reference, releasing first would destroy it.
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
