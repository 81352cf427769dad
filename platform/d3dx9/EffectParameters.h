// The parameters of an effect with their current values: lookup by handle,
// index, name or semantic, conversion between the stored kind (float, int,
// bool) and the kind a caller reads or writes, and the textures they hold.
#pragma once

#include "platform/d3dx9/EffectParser.h"

#include <map>
#include <vector>

namespace plat::d3dx9 {

// A variable's word `index` read or written as a float or an int, converted
// from or to the variable's own kind.
float ReadFloat(const EffectVariable& v, size_t index);
void WriteFloat(EffectVariable& v, size_t index, float value);
INT ReadInt(const EffectVariable& v, size_t index);
void WriteInt(EffectVariable& v, size_t index, INT value);

template <class T> D3DXHANDLE HandleOf(const T& object) {
    return reinterpret_cast<D3DXHANDLE>(&object);
}

// Whether a handle is the given object's, or else the name it stands for.
template <class T> bool Names(D3DXHANDLE handle, const T& object) {
    return handle == HandleOf(object);
}

// The values as the shader's constant registers hold them: a number
// parameter's words in order; a structure's fields one after another, each
// from a register of its own, a row or element per register.
std::vector<float> FlatValues(const EffectVariable& v);

class EffectParameters {
public:
    explicit EffectParameters(std::vector<EffectVariable> parameters)
        : parameters_(std::move(parameters)) {}
    ~EffectParameters();
    EffectParameters(const EffectParameters&) = delete;
    EffectParameters& operator=(const EffectParameters&) = delete;

    const std::vector<EffectVariable>& All() const { return parameters_; }
    std::vector<EffectVariable>& All() { return parameters_; }
    // A parameter or a parameter's annotation by its handle (never read as a
    // name: the handle may belong to a technique); null when unknown.
    EffectVariable* Find(D3DXHANDLE handle);
    // By name, or by a path into structures and their arrays: "a[1].b".
    EffectVariable* ByName(std::string_view name);
    const EffectVariable* ByName(std::string_view name) const;
    // Case-insensitive, as semantics are.
    EffectVariable* BySemantic(std::string_view semantic);

    IDirect3DBaseTexture9* Texture(const EffectVariable& v) const;
    // Holds a reference to the new texture and drops the old one.
    void SetTexture(const EffectVariable& v, IDirect3DBaseTexture9* texture);

private:
    static EffectVariable* FindIn(std::vector<EffectVariable>& list, D3DXHANDLE handle);
    static EffectVariable* Element(EffectVariable& v, std::string_view& rest);

    std::vector<EffectVariable> parameters_;
    std::map<const EffectVariable*, IDirect3DBaseTexture9*> textures_;
};

} // namespace plat::d3dx9
