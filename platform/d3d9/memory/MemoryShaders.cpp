/*
 * Copies vertex declarations in and out and answers device queries from a value fixed at
 * construction. ReadDeclaration finds the end of an array that comes without a length, while
 * GetDeclaration returns a list already stored. A query reports S_FALSE until Issue has seen the
 * end flag.
 */
#include "platform/d3d9/memory/MemoryShaders.h"

#include <cstring>

namespace plat::memd3d {

HRESULT MemoryVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) {
    if (!count) {
        return D3DERR_INVALIDCALL;
    }
    *count = static_cast<UINT>(elements_.size());
    // A caller can pass null elements to learn the count, then call again with an array that
    // large.
    if (elements) {
        std::memcpy(elements, elements_.data(), elements_.size() * sizeof(D3DVERTEXELEMENT9));
    }
    return D3D_OK;
}

bool ReadDeclaration(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>& out) {
    out.clear();
    if (!elements) {
        return false;
    }
    // The marker may be at the latest the last of these elements; failing that, out is left empty.
    for (UINT i = 0; i < MAXD3DDECLLENGTH; ++i) {
        out.push_back(elements[i]);
        if (elements[i].Stream == 0xFF) {
            return true;
        }
    }
    out.clear();
    return false;
}

DWORD MemoryQuery::GetDataSize() {
    switch (type_) {
    case D3DQUERYTYPE_OCCLUSION:
        return sizeof(DWORD);
    case D3DQUERYTYPE_EVENT:
        return sizeof(BOOL);
    default:
        return 0;
    }
}

HRESULT MemoryQuery::Issue(DWORD flags) {
    if (flags & D3DISSUE_END) {
        issued_ = true;
    }
    return D3D_OK;
}

// Memory results are ready as soon as the query has ended.
HRESULT MemoryQuery::GetData(void* data, DWORD size, DWORD) {
    if (!issued_) {
        return S_FALSE;
    }
    // Without a buffer the call only tells whether the query has ended.
    if (!data || size == 0) {
        return S_OK;
    }
    if (size < GetDataSize()) {
        return D3DERR_INVALIDCALL;
    }
    if (type_ == D3DQUERYTYPE_OCCLUSION) {
        std::memcpy(data, &occlusionPixels_, sizeof occlusionPixels_);
    } else if (type_ == D3DQUERYTYPE_EVENT) {
        const BOOL done = TRUE;
        std::memcpy(data, &done, sizeof done);
    }
    return S_OK;
}

} // namespace plat::memd3d
