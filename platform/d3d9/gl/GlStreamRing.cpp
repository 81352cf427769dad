/*
 * Appends streamed data to one of three fixed-size buffers and moves round to the next when a
 * write does not fit. A fence is set on the buffer being left, and the buffer being entered is
 * waited for if it still carries one, so bytes that queued draws may read are not overwritten.
 * Data reaches a buffer through its persistent mapping when there is one, otherwise through the
 * copy-write binding, whose current value is shared with other rings by reference.
 */
#include "platform/d3d9/gl/GlStreamRing.h"

#include "platform/d3d9/gl/GlApi.h"

#include <cstring>
#include <string_view>

namespace plat::gld3d {

namespace {

// Persistent lets draws run while the mapping exists, and coherent makes the copied bytes visible
// without a flush, which Write does not do.
constexpr GLbitfield kMapped = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;

// Whether buffers can stay mapped while drawn from.
bool CanStayMapped() {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
        if (name && std::string_view(name) == "GL_ARB_buffer_storage") {
            return true;
        }
    }
    return false;
}

} // namespace

GlStreamRing::GlStreamRing(unsigned& copyWriteBinding) : bound_(copyWriteBinding) {
    glGenBuffers(static_cast<GLsizei>(kBuffers), buffers_.data());
    const bool stayMapped = CanStayMapped();
    for (size_t i = 0; i < kBuffers; ++i) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, buffers_[i]);
        if (stayMapped) {
            // Still writable by calls should the mapping fail.
            glBufferStorage(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(kBytes), nullptr,
                            kMapped | GL_DYNAMIC_STORAGE_BIT);
            mapped_[i] = static_cast<uint8_t*>(glMapBufferRange(
                GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(kBytes), kMapped));
        } else {
            glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(kBytes), nullptr,
                         GL_STREAM_DRAW);
        }
    }
    bound_ = buffers_.back();
}

GlStreamRing::~GlStreamRing() {
    for (size_t i = 0; i < kBuffers; ++i) {
        if (mapped_[i]) {
            glBindBuffer(GL_COPY_WRITE_BUFFER, buffers_[i]);
            glUnmapBuffer(GL_COPY_WRITE_BUFFER);
            bound_ = buffers_[i];
        }
    }
    for (GLsync fence : fences_) {
        if (fence) {
            glDeleteSync(fence);
        }
    }
    glDeleteBuffers(static_cast<GLsizei>(kBuffers), buffers_.data());
}

GlStreamRing::Place GlStreamRing::Write(const void* bytes, size_t size, size_t align) {
    // Rounds up to a multiple of align, which must not be 0 but need not be a power of two: cursor
    // 20 with align 12 gives 31 / 12 * 12 = 24.
    cursor_ = (cursor_ + align - 1) / align * align;
    if (cursor_ + size > kBytes) {
        // The fence covers commands issued up to here, so draws from this buffer must be issued
        // before the write that leaves it.
        fences_[current_] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        current_ = (current_ + 1) % kBuffers;
        if (GLsync fence = fences_[current_]) {
            // Flushing matters because the timeout is unlimited: a fence still sitting in the
            // unsent command queue would not be reached.
            glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
            glDeleteSync(fence);
            fences_[current_] = nullptr;
        }
        cursor_ = 0;
    }
    const Place place{buffers_[current_], cursor_};
    cursor_ += size;
    if (uint8_t* to = mapped_[current_]) {
        std::memcpy(to + place.offset, bytes, size);
        return place;
    }
    if (bound_ != place.buffer) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, place.buffer);
        bound_ = place.buffer;
    }
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(place.offset),
                    static_cast<GLsizeiptr>(size), bytes);
    return place;
}

} // namespace plat::gld3d
