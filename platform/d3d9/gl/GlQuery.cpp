/*
 * Counts passed samples with one OpenGL query object, driven by Issue and polled by GetData. Begin
 * sets active_, end turns it into ended_, and only then does GetData ask for a result. The methods
 * that call OpenGL first make the shared context current.
 */
#include "platform/d3d9/gl/GlQuery.h"

#include "platform/d3d9/gl/GlApi.h"

#include <cstring>

namespace plat::gld3d {

GlOcclusionQuery::GlOcclusionQuery(std::shared_ptr<GlContext> context)
    : context_(std::move(context)) {
    context_->MakeCurrent();
    glGenQueries(1, &id_);
}

GlOcclusionQuery::~GlOcclusionQuery() {
    context_->MakeCurrent();
    if (active_) {
        glEndQuery(GL_SAMPLES_PASSED);
    }
    glDeleteQueries(1, &id_);
}

HRESULT GlOcclusionQuery::Issue(DWORD flags) {
    context_->MakeCurrent();
    if (flags & D3DISSUE_BEGIN) {
        // Beginning again while active ends the running count and restarts the same query object,
        // dropping the earlier samples.
        if (active_) {
            glEndQuery(GL_SAMPLES_PASSED);
        }
        glBeginQuery(GL_SAMPLES_PASSED, id_);
        active_ = true;
        ended_ = false;
    } else if (flags & D3DISSUE_END) {
        if (!active_) {
            return D3DERR_INVALIDCALL;
        }
        glEndQuery(GL_SAMPLES_PASSED);
        active_ = false;
        ended_ = true;
    }
    return D3D_OK;
}

HRESULT GlOcclusionQuery::GetData(void* data, DWORD size, DWORD flags) {
    if (!ended_) {
        return S_FALSE;
    }
    // Null data is allowed and just polls for completion.
    if (data && size < GetDataSize()) {
        return D3DERR_INVALIDCALL;
    }
    context_->MakeCurrent();
    GLuint available = 0;
    glGetQueryObjectuiv(id_, GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available) {
        // Without a flush the commands could stay queued, and a caller that loops on S_FALSE might
        // wait indefinitely.
        if (flags & D3DGETDATA_FLUSH) {
            glFlush();
        }
        return S_FALSE;
    }
    GLuint samples = 0;
    glGetQueryObjectuiv(id_, GL_QUERY_RESULT, &samples);
    if (data) {
        const DWORD count = samples;
        std::memcpy(data, &count, sizeof count);
    }
    return S_OK;
}

} // namespace plat::gld3d
