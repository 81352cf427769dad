// Occlusion queries of the OpenGL backend: the samples that passed between
// begin and end, read without waiting; events are done at once.
#pragma once

#include "platform/d3d9/gl/GlContext.h"
#include "platform/d3d9/memory/MemoryObject.h"

#include <memory>

namespace plat::gld3d {

class GlOcclusionQuery : public plat::memd3d::ComObject<IDirect3DQuery9> {
public:
    explicit GlOcclusionQuery(std::shared_ptr<GlContext> context);
    ~GlOcclusionQuery() override;

    D3DQUERYTYPE GetType() override { return D3DQUERYTYPE_OCCLUSION; }
    DWORD GetDataSize() override { return sizeof(DWORD); }
    HRESULT Issue(DWORD flags) override;
    // S_FALSE until the count is there (flushing first when asked).
    HRESULT GetData(void* data, DWORD size, DWORD flags) override;

private:
    std::shared_ptr<GlContext> context_;
    unsigned id_ = 0;
    bool active_ = false;
    bool ended_ = false;
};

} // namespace plat::gld3d
