/*
 * Decides for each draw whether a buffer is read from an OpenGL copy or streamed. Find compares
 * the source's revision with the ones its entry remembers and copies only on a repeat draw;
 * EndFrame advances the frame count that Find stamps on entries and drops idle ones. The OpenGL
 * context must be current throughout, the destructor included.
 */
#include "platform/d3d9/gl/GlBufferCache.h"

#include "platform/d3d9/gl/GlApi.h"

namespace plat::gld3d {

namespace {

// Frames a copy survives without being drawn from.
constexpr uint64_t kIdleFrames = 300;
// Changes after being copied that mark a buffer as one to stream.
constexpr uint32_t kVolatileChanges = 4;

} // namespace

GlBufferCache::~GlBufferCache() {
    for (const auto& [serial, entry] : entries_) {
        glDeleteBuffers(1, &entry.id);
    }
}

unsigned GlBufferCache::Find(const BufferSource& source) {
    if (!source.store || source.dynamic || source.store->Length() == 0) {
        return 0;
    }
    Entry& entry = EntryOf(source.id);
    entry.lastFrame = frame_;
    const uint64_t revision = source.store->Revision();
    // An entry starts with copied at 0, so the id test keeps one without a copy from matching
    // revision 0.
    if (entry.id && entry.copied == revision) {
        return entry.id;
    }
    // Revision 5 streams on its first draw and is copied on its second; a change to 6 streams once
    // and counts one change. The count is not reset, so from 4 on the entry streams until dropped.
    if (entry.seen != revision) {
        entry.changes += entry.id ? 1 : 0;
        entry.seen = revision;
        return 0;
    }
    if (entry.changes >= kVolatileChanges) {
        return 0;
    }
    if (!entry.id) {
        glGenBuffers(1, &entry.id);
    }
    const auto& bytes = source.store->Bytes();
    // The copy-read binding: the stream rings keep the copy-write one.
    glBindBuffer(GL_COPY_READ_BUFFER, entry.id);
    glBufferData(GL_COPY_READ_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(),
                 GL_STATIC_DRAW);
    entry.copied = revision;
    return entry.id;
}

GlBufferCache::Entry& GlBufferCache::EntryOf(uint32_t id) {
    for (const auto& [recentId, recent] : recent_) {
        if (recent && recentId == id) {
            return *recent;
        }
    }
    Entry& entry = entries_[id];
    // Map entries keep their address when the table grows, so these pointers go stale only on
    // erasure, after which EndFrame clears them.
    recent_[nextRecent_] = {id, &entry};
    nextRecent_ = (nextRecent_ + 1) % recent_.size();
    return entry;
}

bool GlBufferCache::EndFrame() {
    ++frame_;
    const size_t before = entries_.size();
    std::erase_if(entries_, [&](const auto& item) {
        // An entry last drawn in frame 10 goes when frame_ reaches 311. One that was never copied
        // has id 0, which glDeleteBuffers ignores.
        const bool idle = item.second.lastFrame + kIdleFrames < frame_;
        if (idle) {
            glDeleteBuffers(1, &item.second.id);
        }
        return idle;
    });
    if (entries_.size() == before) {
        return false;
    }
    recent_.fill({0, nullptr});
    return true;
}

} // namespace plat::gld3d
