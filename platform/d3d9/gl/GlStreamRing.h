// The buffers draws stream vertices or indices into: one is appended to
// until full, then the next is taken once the draws that read it last have
// finished (a fence, mostly passed by then). A write neither waits for
// queued drawing nor makes the driver copy or allocate a buffer. Where the
// driver lets buffers stay mapped while drawn from, a write is a plain copy.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct __GLsync;

namespace plat::gld3d {

class GlStreamRing {
public:
    // The most one write may hold.
    static constexpr size_t kBytes = 8u << 20;

    // `copyWriteBinding` is the buffer bound for copy-writes in the context,
    // shared by its rings.
    explicit GlStreamRing(unsigned& copyWriteBinding);
    GlStreamRing(const GlStreamRing&) = delete;
    GlStreamRing& operator=(const GlStreamRing&) = delete;
    ~GlStreamRing();

    struct Place {
        unsigned buffer = 0;
        size_t offset = 0; // a multiple of the write's alignment
    };
    // Copies `size` bytes (at most kBytes) into the ring.
    Place Write(const void* bytes, size_t size, size_t align);

private:
    static constexpr size_t kBuffers = 3;
    std::array<unsigned, kBuffers> buffers_{};
    std::array<__GLsync*, kBuffers> fences_{};
    std::array<uint8_t*, kBuffers> mapped_{}; // null where not kept mapped
    size_t current_ = 0;
    size_t cursor_ = 0;
    // The context's copy-write binding, which only its rings use.
    unsigned& bound_;
};

} // namespace plat::gld3d
