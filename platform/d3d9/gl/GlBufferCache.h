// OpenGL copies of the memory vertex and index buffers that draws read
// unchanged: a buffer drawn a second time with the same contents is copied
// whole, and later draws read the copy while the buffer stays unchanged.
// Dynamic buffers, and buffers that keep changing after being copied, are
// not copied: their draws stream the range they read. Copies unused for a
// while are dropped.
#pragma once

#include "platform/d3d9/memory/MemoryBuffer.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace plat::gld3d {

// A memory buffer a draw reads: its serial number, contents and usage.
struct BufferSource {
    uint32_t id = 0;
    const plat::memd3d::BufferStore* store = nullptr;
    bool dynamic = false;
};

class GlBufferCache {
public:
    GlBufferCache() = default;
    GlBufferCache(const GlBufferCache&) = delete;
    GlBufferCache& operator=(const GlBufferCache&) = delete;
    ~GlBufferCache();

    // The OpenGL buffer holding the source's current contents; 0 when the
    // draw is to stream what it reads instead.
    unsigned Find(const BufferSource& source);
    // Called once per presented frame; true when copies were dropped (which
    // unbinds them wherever they were bound).
    bool EndFrame();

private:
    struct Entry {
        unsigned id = 0;
        uint64_t copied = 0;   // revision the copy holds
        uint64_t seen = ~0ull; // revision last drawn
        uint32_t changes = 0;  // times the buffer changed after being copied
        uint64_t lastFrame = 0;
    };
    // The entry of buffer `id`, made when missing; the last few found are
    // kept at hand (a draw reads vertices and indices) until entries are
    // dropped.
    Entry& EntryOf(uint32_t id);

    std::unordered_map<uint32_t, Entry> entries_;
    std::array<std::pair<uint32_t, Entry*>, 2> recent_{};
    size_t nextRecent_ = 0;
    uint64_t frame_ = 1;
};

} // namespace plat::gld3d
