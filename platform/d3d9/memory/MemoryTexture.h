// Textures of the memory backend: plain, cube and volume textures, each a
// chain of levels held as memory surfaces (or volumes) that lock for real.
#pragma once

#include "platform/d3d9/memory/MemorySurface.h"

#include <vector>

namespace plat::memd3d {

// Children held by their container through the device count, so that a
// surface handed out by GetSurfaceLevel keeps working after the container goes.
template <class Child> class ChildList {
public:
    ChildList() = default;
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;
    ~ChildList() {
        for (Child* child : children_) {
            child->DropInternal();
        }
    }
    void Adopt(Child* child) {
        child->HoldInternal();
        child->Release();
        children_.push_back(child);
    }
    Child* At(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    size_t Size() const { return children_.size(); }

private:
    std::vector<Child*> children_;
};

// The shape of a texture's level: halved per level; lockable unless the
// texture lives in the default pool without the dynamic usage.
SurfaceShape LevelShape(const SurfaceShape& top, UINT level);
// Levels asked for (0 = the full chain), bounded by the full chain.
UINT LevelsFor(const SurfaceShape& top, UINT requested);

class MemoryTexture : public PooledObject<IDirect3DTexture9> {
public:
    MemoryTexture(std::shared_ptr<DeviceCore> core, const SurfaceShape& top, UINT levels);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.Size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    MemorySurface* Level(UINT level) const { return levels_.At(level); }

private:
    ChildList<MemorySurface> levels_;
};

class MemoryCubeTexture : public PooledObject<IDirect3DCubeTexture9> {
public:
    MemoryCubeTexture(std::shared_ptr<DeviceCore> core, const SurfaceShape& top, UINT levels);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return levelCount_; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level,
                              IDirect3DSurface9** surface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                     DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;

    MemorySurface* Face(D3DCUBEMAP_FACES face, UINT level) const;

private:
    UINT levelCount_;
    ChildList<MemorySurface> faces_; // face-major: face * levelCount_ + level
};

class MemoryVolumeTexture : public PooledObject<IDirect3DVolumeTexture9> {
public:
    MemoryVolumeTexture(std::shared_ptr<DeviceCore> core, const SurfaceShape& top, UINT levels);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.Size()); }
    HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override;
    HRESULT GetVolumeLevel(UINT level, IDirect3DVolume9** volume) override;
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override;
    HRESULT UnlockBox(UINT level) override;

    MemoryVolume* Level(UINT level) const { return levels_.At(level); }

private:
    ChildList<MemoryVolume> levels_;
};

} // namespace plat::memd3d
