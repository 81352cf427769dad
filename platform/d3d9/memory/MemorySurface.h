// Surfaces and volumes of the memory backend: pixels kept in memory, locked
// for real with the pitch of their format (4x4 blocks for compressed formats).
#pragma once

#include "platform/d3d9/memory/PooledObject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace plat::memd3d {

struct SurfaceShape {
    UINT width = 0;
    UINT height = 0;
    UINT depth = 1; // volumes only
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    D3DMULTISAMPLE_TYPE multiSample = D3DMULTISAMPLE_NONE;
    DWORD multiSampleQuality = 0;
    bool lockable = true;
};

// Whether creating a resource of that shape may proceed: a known format with
// a memory layout and a non-zero size.
bool IsCreatable(const SurfaceShape& shape);

class PixelStore;

// Told when a lock hands the pixels out and when the unlock gives them back,
// so a device that keeps the pixels elsewhere can fetch and return them.
class PixelStoreObserver {
public:
    virtual ~PixelStoreObserver() = default;
    virtual void BeforeLock(PixelStore& store) = 0;
    virtual void AfterUnlock(PixelStore& store) = 0;
};

// Storage and the lock rule shared by surfaces and volumes.
class PixelStore {
public:
    explicit PixelStore(const SurfaceShape& shape);
    const SurfaceShape& Shape() const { return shape_; }
    // Writable pixels; every write access counts as a change.
    std::vector<uint8_t>& Bytes() {
        Settle();
        ++revision_;
        return bytes_;
    }
    const std::vector<uint8_t>& Bytes() const {
        Settle();
        return bytes_;
    }
    // Sets the pixels of the area (within the first slice) to the first
    // `size` bytes of `pixel`. A fill of the whole surface is put off until
    // the pixels are next used, and a later one replaces it: a frame's clear
    // is mostly followed by the next frame's clear unread.
    void Fill(const D3DRECT& area, const std::array<uint8_t, 4>& pixel, UINT size);
    // Grows whenever the pixels may have changed, so copies elsewhere know
    // when to refresh.
    uint64_t Revision() const { return revision_; }
    UINT Pitch() const;
    UINT SlicePitch() const;
    // The first byte of the region, or null when it cannot be locked.
    uint8_t* Lock(const D3DBOX& region);
    bool Unlock();
    D3DBOX Whole() const;
    // The observer is told of locks for as long as it lives.
    void Observe(std::weak_ptr<PixelStoreObserver> observer) { observer_ = std::move(observer); }

private:
    bool Fits(const D3DBOX& region) const;

    struct PendingFill {
        std::array<uint8_t, 4> pixel;
        UINT size;
    };
    // Does the fill put off, if any.
    void Settle() const;
    void FillNow(const D3DRECT& area, const std::array<uint8_t, 4>& pixel, UINT size) const;

    SurfaceShape shape_;
    mutable std::vector<uint8_t> bytes_;
    mutable std::optional<PendingFill> pending_;
    bool locked_ = false;
    uint64_t revision_ = 0;
    std::weak_ptr<PixelStoreObserver> observer_;
};

class MemorySurface : public PooledObject<IDirect3DSurface9> {
public:
    MemorySurface(std::shared_ptr<DeviceCore> core, const SurfaceShape& shape);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    PixelStore& Store() { return store_; }

private:
    PixelStore store_;
};

class MemoryVolume : public PooledObject<IDirect3DVolume9> {
public:
    MemoryVolume(std::shared_ptr<DeviceCore> core, const SurfaceShape& shape);
    HRESULT GetDesc(D3DVOLUME_DESC* desc) override;
    HRESULT LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override;
    HRESULT UnlockBox() override;

    PixelStore& Store() { return store_; }

private:
    PixelStore store_;
};

} // namespace plat::memd3d
