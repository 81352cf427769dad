/*
 * Keeps the pixels of a surface or volume in one byte array and lends them out through locks.
 * MemorySurface and MemoryVolume translate Direct3D calls for their PixelStore, which checks the
 * region, carries out a postponed fill, tells the observer and returns an address inside the
 * array. A store has at most one lock open at a time. Its revision number rises on fills, on
 * writable access and on the unlock that ends a lock.
 */
#include "platform/d3d9/memory/MemorySurface.h"

#include "platform/d3d9/FormatLayout.h"

#include <algorithm>
#include <cstring>

namespace plat::memd3d {

using plat::d3d9::LayoutOf;

bool IsCreatable(const SurfaceShape& shape) {
    return LayoutOf(shape.format).blockBytes > 0 && shape.width > 0 && shape.height > 0 &&
           shape.depth > 0;
}

PixelStore::PixelStore(const SurfaceShape& shape)
    : shape_(shape),
      bytes_(plat::d3d9::SurfaceBytes(shape.format, shape.width, shape.height) * shape.depth) {}

UINT PixelStore::Pitch() const {
    return plat::d3d9::RowPitch(shape_.format, shape_.width);
}

UINT PixelStore::SlicePitch() const {
    return Pitch() * plat::d3d9::RowCount(shape_.format, shape_.height);
}

D3DBOX PixelStore::Whole() const {
    return {0, 0, shape_.width, shape_.height, 0, shape_.depth};
}

bool PixelStore::Fits(const D3DBOX& r) const {
    // Right, Bottom and Back are exclusive, so an empty or reversed box is refused and an edge
    // equal to the size still fits.
    if (r.Left >= r.Right || r.Top >= r.Bottom || r.Front >= r.Back || r.Right > shape_.width ||
        r.Bottom > shape_.height || r.Back > shape_.depth) {
        return false;
    }
    if (!LayoutOf(shape_.format).compressed) {
        return true;
    }
    // Compressed regions start on a block and end on a block or at the edge.
    const bool rightOk = r.Right % 4 == 0 || r.Right == shape_.width;
    // With a height of 10, a bottom of 8 or 10 passes but 9 does not, as it would cut through a
    // block.
    const bool bottomOk = r.Bottom % 4 == 0 || r.Bottom == shape_.height;
    return r.Left % 4 == 0 && r.Top % 4 == 0 && rightOk && bottomOk;
}

void PixelStore::Fill(const D3DRECT& area, const std::array<uint8_t, 4>& pixel, UINT size) {
    if (area.x1 >= area.x2 || area.y1 >= area.y2) {
        return;
    }
    // The revision rises here even when the fill is postponed, because Settle does not raise it
    // when the bytes finally change.
    ++revision_;
    const bool whole = area.x1 == 0 && area.y1 == 0 && area.x2 == static_cast<LONG>(shape_.width) &&
                       area.y2 == static_cast<LONG>(shape_.height);
    // Pixels handed out by a lock are written at once.
    if (whole && !locked_) {
        pending_ = PendingFill{pixel, size};
        return;
    }
    // An older postponed fill must land first, or it would later wipe out this one.
    Settle();
    FillNow(area, pixel, size);
}

void PixelStore::Settle() const {
    if (pending_) {
        // The fill is copied out because the reset destroys the stored one. Settle is const so
        // that read access can trigger it too, which is why the bytes and the pending fill are
        // mutable.
        const PendingFill fill = *pending_;
        pending_.reset();
        const D3DRECT whole{0, 0, static_cast<LONG>(shape_.width),
                            static_cast<LONG>(shape_.height)};
        FillNow(whole, fill.pixel, fill.size);
    }
}

// The first row's span gets the pixel and then copies of its filled part,
// doubling each step; the other rows are copies of it.
void PixelStore::FillNow(const D3DRECT& area, const std::array<uint8_t, 4>& pixel,
                         UINT size) const {
    // The area must be non-empty and inside the surface, and size at most the 4 bytes of pixel;
    // callers see to that.
    const size_t span = static_cast<size_t>(area.x2 - area.x1) * size;
    uint8_t* first = bytes_.data() + static_cast<size_t>(area.y1) * Pitch() +
                     static_cast<size_t>(area.x1) * size;
    std::memcpy(first, pixel.data(), size);
    // For 5 pixels of 4 bytes the filled part grows from 4 to 8, 16 and then 20 bytes. Taking the
    // minimum stops the last copy at the end of the span, and source and target never overlap.
    for (size_t filled = size; filled < span;) {
        const size_t more = std::min(filled, span - filled);
        std::memcpy(first + filled, first, more);
        filled += more;
    }
    for (LONG y = area.y1 + 1; y < area.y2; ++y) {
        std::memcpy(first + static_cast<size_t>(y - area.y1) * Pitch(), first, span);
    }
}

uint8_t* PixelStore::Lock(const D3DBOX& region) {
    if (locked_ || !shape_.lockable || !Fits(region)) {
        return nullptr;
    }
    // The caller will read through a raw pointer, which cannot trigger a postponed fill later.
    Settle();
    const auto layout = LayoutOf(shape_.format);
    // Compressed formats are addressed in blocks: a left edge of 8 is column 2. Fits has already
    // made sure that the division leaves no remainder.
    const size_t column = layout.compressed ? region.Left / 4 : region.Left;
    const size_t row = layout.compressed ? region.Top / 4 : region.Top;
    // The observer runs before the address is returned, so it can bring the pixels up to date
    // first.
    if (const auto observer = observer_.lock()) {
        observer->BeforeLock(*this);
    }
    locked_ = true;
    return bytes_.data() + static_cast<size_t>(region.Front) * SlicePitch() + row * Pitch() +
           column * layout.blockBytes;
}

bool PixelStore::Unlock() {
    const bool was = locked_;
    locked_ = false;
    // An unlock counts as a change whether or not anything was written. It is counted before
    // AfterUnlock, so the observer sees the new revision; an unlock without a lock changes
    // nothing.
    revision_ += was ? 1 : 0;
    const auto observer = observer_.lock();
    if (was && observer) {
        observer->AfterUnlock(*this);
    }
    return was;
}

MemorySurface::MemorySurface(std::shared_ptr<DeviceCore> core, const SurfaceShape& shape)
    : PooledObject(std::move(core), shape.pool), store_(shape) {}

HRESULT MemorySurface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    const SurfaceShape& s = store_.Shape();
    *desc = {s.format,      D3DRTYPE_SURFACE,     s.usage, s.pool,
             s.multiSample, s.multiSampleQuality, s.width, s.height};
    return D3D_OK;
}

HRESULT MemorySurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
    if (!locked) {
        return D3DERR_INVALIDCALL;
    }
    D3DBOX region = store_.Whole();
    if (rect) {
        // RECT is signed and D3DBOX is not, so a negative edge would turn into a huge number in
        // the casts below.
        if (rect->left < 0 || rect->top < 0 || rect->right < 0 || rect->bottom < 0) {
            return D3DERR_INVALIDCALL;
        }
        region = {static_cast<UINT>(rect->left),
                  static_cast<UINT>(rect->top),
                  static_cast<UINT>(rect->right),
                  static_cast<UINT>(rect->bottom),
                  0,
                  1};
    }
    // Null stands for a lock already open, a store that is not lockable or a region that does not
    // fit; locked is then left untouched.
    uint8_t* bits = store_.Lock(region);
    if (!bits) {
        return D3DERR_INVALIDCALL;
    }
    locked->Pitch = static_cast<INT>(store_.Pitch());
    locked->pBits = bits;
    return D3D_OK;
}

HRESULT MemorySurface::UnlockRect() {
    return store_.Unlock() ? D3D_OK : D3DERR_INVALIDCALL;
}

MemoryVolume::MemoryVolume(std::shared_ptr<DeviceCore> core, const SurfaceShape& shape)
    : PooledObject(std::move(core), shape.pool), store_(shape) {}

HRESULT MemoryVolume::GetDesc(D3DVOLUME_DESC* desc) {
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    const SurfaceShape& s = store_.Shape();
    *desc = {s.format, D3DRTYPE_VOLUME, s.usage, s.pool, s.width, s.height, s.depth};
    return D3D_OK;
}

HRESULT MemoryVolume::LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD) {
    if (!locked) {
        return D3DERR_INVALIDCALL;
    }
    // No sign check is needed as for surfaces, since the box is already unsigned.
    uint8_t* bits = store_.Lock(box ? *box : store_.Whole());
    if (!bits) {
        return D3DERR_INVALIDCALL;
    }
    locked->RowPitch = static_cast<INT>(store_.Pitch());
    locked->SlicePitch = static_cast<INT>(store_.SlicePitch());
    locked->pBits = bits;
    return D3D_OK;
}

HRESULT MemoryVolume::UnlockBox() {
    return store_.Unlock() ? D3D_OK : D3DERR_INVALIDCALL;
}

} // namespace plat::memd3d
