/*
 * Builds the level chains of plain, cube and volume textures and passes each call on to the
 * surface or volume of the level it names. Constructors derive every level's shape from the top
 * one and give the new child to a ChildList. Later calls look the child up by index, and a null
 * result becomes D3DERR_INVALIDCALL in the small helpers or in the volume methods. Locking itself,
 * with its checks, is left to the child.
 */
#include "platform/d3d9/memory/MemoryTexture.h"

#include "platform/d3d9/FormatLayout.h"

#include <algorithm>

namespace plat::memd3d {

using plat::d3d9::LevelExtent;

namespace {

// Hands a child to the caller with a reference of its own, which the caller must release. A null
// child means that the lookup found no such level or face.
template <class Child, class Out> HRESULT Share(Child* child, Out** out) {
    if (!out || !child) {
        return D3DERR_INVALIDCALL;
    }
    child->AddRef();
    *out = child;
    return D3D_OK;
}

HRESULT DescribeSurface(MemorySurface* surface, D3DSURFACE_DESC* desc) {
    return surface ? surface->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT LockSurface(MemorySurface* surface, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    return surface ? surface->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT UnlockSurface(MemorySurface* surface) {
    return surface ? surface->UnlockRect() : D3DERR_INVALIDCALL;
}

} // namespace

SurfaceShape LevelShape(const SurfaceShape& top, UINT level) {
    SurfaceShape shape = top;
    shape.width = LevelExtent(top.width, level);
    shape.height = LevelExtent(top.height, level);
    shape.depth = LevelExtent(top.depth, level);
    // This replaces whatever lockable value the top shape carried; format, usage, pool and
    // multisampling pass down unchanged.
    shape.lockable = top.pool != D3DPOOL_DEFAULT || (top.usage & D3DUSAGE_DYNAMIC) != 0;
    return shape;
}

UINT LevelsFor(const SurfaceShape& top, UINT requested) {
    const UINT full = plat::d3d9::FullMipCount(top.width, top.height, top.depth);
    // An automatically generated chain shows the caller a single level, whatever number was
    // requested.
    if (top.usage & D3DUSAGE_AUTOGENMIPMAP) {
        return 1;
    }
    // If the full chain has 9 levels, a request for 0 or 12 gives 9 and a request for 3 gives 3.
    return requested == 0 ? full : std::min(requested, full);
}

MemoryTexture::MemoryTexture(std::shared_ptr<DeviceCore> core, const SurfaceShape& top, UINT levels)
    : PooledObject(core, top.pool) {
    // The core is copied rather than moved into the base class because every level needs it as
    // well.
    for (UINT level = 0; level < levels; ++level) {
        // Adopt takes over the reference the new surface starts with: it adds the internal hold
        // first and releases second, so the surface is never without a holder. The list drops that
        // hold when the texture is destroyed.
        levels_.Adopt(new MemorySurface(core, LevelShape(top, level)));
    }
}

HRESULT MemoryTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    return DescribeSurface(levels_.At(level), desc);
}

HRESULT MemoryTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    return Share(levels_.At(level), surface);
}

HRESULT MemoryTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    return LockSurface(levels_.At(level), locked, rect, flags);
}

HRESULT MemoryTexture::UnlockRect(UINT level) {
    return UnlockSurface(levels_.At(level));
}

MemoryCubeTexture::MemoryCubeTexture(std::shared_ptr<DeviceCore> core, const SurfaceShape& top,
                                     UINT levels)
    : PooledObject(core, top.pool), levelCount_(levels) {
    // Faces form the outer loop because Face computes its index from this order.
    for (UINT face = 0; face < 6; ++face) {
        for (UINT level = 0; level < levels; ++level) {
            faces_.Adopt(new MemorySurface(core, LevelShape(top, level)));
        }
    }
}

MemorySurface* MemoryCubeTexture::Face(D3DCUBEMAP_FACES face, UINT level) const {
    // The level needs its own check, since the list's bounds check would miss it: with 3 levels,
    // face 1 level 3 would give index 6, which is level 0 of face 2.
    if (face > D3DCUBEMAP_FACE_NEGATIVE_Z || level >= levelCount_) {
        return nullptr;
    }
    // With 3 levels, face 2 level 1 is at index 2 * 3 + 1 = 7.
    return faces_.At(static_cast<size_t>(face) * levelCount_ + level);
}

HRESULT MemoryCubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    // All six faces are built from the same level shapes, so the first can answer for any of them.
    return DescribeSurface(Face(D3DCUBEMAP_FACE_POSITIVE_X, level), desc);
}

HRESULT MemoryCubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level,
                                             IDirect3DSurface9** surface) {
    return Share(Face(face, level), surface);
}

HRESULT MemoryCubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked,
                                    const RECT* rect, DWORD flags) {
    return LockSurface(Face(face, level), locked, rect, flags);
}

HRESULT MemoryCubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level) {
    return UnlockSurface(Face(face, level));
}

MemoryVolumeTexture::MemoryVolumeTexture(std::shared_ptr<DeviceCore> core, const SurfaceShape& top,
                                         UINT levels)
    : PooledObject(core, top.pool) {
    for (UINT level = 0; level < levels; ++level) {
        // LevelShape reduces the depth along with width and height, so deeper levels hold fewer
        // slices.
        levels_.Adopt(new MemoryVolume(core, LevelShape(top, level)));
    }
}

HRESULT MemoryVolumeTexture::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) {
    // At returns null for a level past the end of the chain.
    MemoryVolume* volume = levels_.At(level);
    return volume ? volume->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT MemoryVolumeTexture::GetVolumeLevel(UINT level, IDirect3DVolume9** volume) {
    return Share(levels_.At(level), volume);
}

HRESULT MemoryVolumeTexture::LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box,
                                     DWORD flags) {
    MemoryVolume* volume = levels_.At(level);
    return volume ? volume->LockBox(locked, box, flags) : D3DERR_INVALIDCALL;
}

HRESULT MemoryVolumeTexture::UnlockBox(UINT level) {
    MemoryVolume* volume = levels_.At(level);
    return volume ? volume->UnlockBox() : D3DERR_INVALIDCALL;
}

} // namespace plat::memd3d
