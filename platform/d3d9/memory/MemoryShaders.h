// The small device objects of the memory backend: vertex declarations,
// shaders (which keep the code they were made from) and queries.
#pragma once

#include "platform/d3d9/ShaderCode.h"
#include "platform/d3d9/memory/MemoryObject.h"

#include <string>
#include <vector>

namespace plat::memd3d {

class MemoryVertexDeclaration : public ComObject<IDirect3DVertexDeclaration9> {
public:
    // The elements up to and including the end marker.
    explicit MemoryVertexDeclaration(std::vector<D3DVERTEXELEMENT9> elements)
        : elements_(std::move(elements)) {}
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;

private:
    std::vector<D3DVERTEXELEMENT9> elements_;
};

// Elements of a declaration up to its end marker, or nothing when no marker
// comes within MAXD3DDECLLENGTH elements.
bool ReadDeclaration(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>& out);

template <class Interface> class MemoryShader : public ComObject<Interface> {
public:
    explicit MemoryShader(plat::d3d9::ShaderCode code) : code_(std::move(code)) {}
    const plat::d3d9::ShaderCode& Code() const { return code_; }

private:
    plat::d3d9::ShaderCode code_;
};

using MemoryVertexShader = MemoryShader<IDirect3DVertexShader9>;
using MemoryPixelShader = MemoryShader<IDirect3DPixelShader9>;

class MemoryQuery : public ComObject<IDirect3DQuery9> {
public:
    MemoryQuery(D3DQUERYTYPE type, DWORD occlusionPixels)
        : type_(type), occlusionPixels_(occlusionPixels) {}
    D3DQUERYTYPE GetType() override { return type_; }
    DWORD GetDataSize() override;
    HRESULT Issue(DWORD flags) override;
    HRESULT GetData(void* data, DWORD size, DWORD flags) override;

private:
    D3DQUERYTYPE type_;
    DWORD occlusionPixels_;
    bool issued_ = false;
};

} // namespace plat::memd3d
