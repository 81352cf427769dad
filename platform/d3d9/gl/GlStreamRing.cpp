#include "platform/d3d9/gl/GlStreamRing.h"

#include "platform/d3d9/gl/GlApi.h"

namespace plat::gld3d {

GlStreamRing::GlStreamRing(unsigned& copyWriteBinding) : bound_(copyWriteBinding) {
    glGenBuffers(static_cast<GLsizei>(kBuffers), buffers_.data());
    for (const unsigned buffer : buffers_) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(kBytes), nullptr,
                     GL_STREAM_DRAW);
    }
    bound_ = buffers_.back();
}

GlStreamRing::~GlStreamRing() {
    for (GLsync fence : fences_) {
        if (fence) {
            glDeleteSync(fence);
        }
    }
    glDeleteBuffers(static_cast<GLsizei>(kBuffers), buffers_.data());
}

GlStreamRing::Place GlStreamRing::Write(const void* bytes, size_t size, size_t align) {
    cursor_ = (cursor_ + align - 1) / align * align;
    if (cursor_ + size > kBytes) {
        fences_[current_] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        current_ = (current_ + 1) % kBuffers;
        if (GLsync fence = fences_[current_]) {
            glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
            glDeleteSync(fence);
            fences_[current_] = nullptr;
        }
        cursor_ = 0;
    }
    const Place place{buffers_[current_], cursor_};
    if (bound_ != place.buffer) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, place.buffer);
        bound_ = place.buffer;
    }
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(place.offset),
                    static_cast<GLsizeiptr>(size), bytes);
    cursor_ += size;
    return place;
}

} // namespace plat::gld3d
