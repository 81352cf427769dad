// Resource creation, render-target read-back and clearing of the memory device.
#include "platform/d3d9/FormatLayout.h"
#include "platform/d3d9/memory/MemoryBuffer.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "platform/d3d9/memory/MemoryDirect3D.h"
#include "platform/d3d9/memory/MemoryShaders.h"
#include "platform/d3d9/memory/MemoryTexture.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace plat::memd3d {

namespace {

// These usage bits matter in two places: PoolAllowsUsage ties them to the default pool, and
// Supports passes them to the format lookup. Other usage bits influence neither.
constexpr DWORD kCheckedUsage = D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC;
// An upper bound on top of the scripted caps; CheckSurfaceSize applies whichever is smaller.
constexpr UINT kMaxSurfaceExtent = 16384;

// Hands a new object to the caller, or reports that memory ran out.
template <class Interface, class Factory> HRESULT Make(Interface** out, Factory make) {
    // The factory runs inside the try block, so running out of memory in the object's constructor
    // is caught as well as in new itself. `out` must not be null; the callers test it first.
    try {
        *out = make();
    } catch (const std::bad_alloc&) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

// Clear asks this of the bound depth surface before it accepts a stencil clear. Depth formats
// without stencil bits give false.
bool HasStencil(D3DFORMAT format) {
    return format == D3DFMT_D24S8 || format == D3DFMT_D15S1 || format == D3DFMT_D24X4S4 ||
           format == D3DFMT_D24FS8;
}

bool PoolAllowsUsage(D3DPOOL pool, DWORD usage) {
    // Usage with none of the checked bits is accepted in any pool. A render target in the managed
    // pool, for example, is refused.
    const bool special = (usage & kCheckedUsage) != 0;
    return !special || pool == D3DPOOL_DEFAULT;
}

WORD Pack565(D3DCOLOR c) {
    // Keeps the top 5, 6 and 5 bits of red, green and blue and drops alpha. 0xFFFF8040 becomes
    // 0xF800 | 0x0400 | 0x0008 = 0xFC08.
    return static_cast<WORD>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
}

WORD Pack555(D3DCOLOR c) {
    // The top alpha bit moves from bit 31 to bit 15, followed by the top five bits of each colour.
    // 0xFFFF8040 becomes 0x8000 | 0x7C00 | 0x0200 | 0x0008 = 0xFE08.
    return static_cast<WORD>(((c >> 16) & 0x8000) | ((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) |
                             ((c >> 3) & 0x001F));
}

std::string FormatRects(DWORD count, const D3DRECT* rects) {
    // Clear formats its rectangles before it validates them, so a null pointer with a non-zero
    // count can arrive here and must not be read.
    if (!rects) {
        return "null";
    }
    std::string text = "{";
    for (DWORD i = 0; i < count; ++i) {
        const D3DRECT& r = rects[i];
        // Two rectangles come out as {{0,0,4,4},{8,8,16,16}}; a non-null pointer with a count of
        // zero gives {}.
        text += (i ? ",{" : "{") + std::to_string(r.x1) + "," + std::to_string(r.y1) + "," +
                std::to_string(r.x2) + "," + std::to_string(r.y2) + "}";
    }
    return text + "}";
}

} // namespace

HRESULT MemoryDevice::CheckSurfaceSize(UINT width, UINT height) const {
    // With a cap of 4096 the limit is 4096; with a cap of 32768 it is 16384. Zero sizes are
    // refused below, and the limit itself is still allowed.
    const UINT maxWidth = std::min(script_.caps.MaxTextureWidth, kMaxSurfaceExtent);
    const UINT maxHeight = std::min(script_.caps.MaxTextureHeight, kMaxSurfaceExtent);
    return width == 0 || height == 0 || width > maxWidth || height > maxHeight ? D3DERR_INVALIDCALL
                                                                               : D3D_OK;
}

bool MemoryDevice::Supports(D3DFORMAT format, D3DRESOURCETYPE type, DWORD usage) const {
    // Masking the usage keeps bits such as D3DUSAGE_WRITEONLY from changing the answer of the
    // format lookup.
    return SupportsFormat(script_, format, type, usage & kCheckedUsage);
}

HRESULT MemoryDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                    D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture,
                                    HANDLE* shared) {
    log_.Add("CreateTexture", width, height, levels, usage, format, pool);
    // Block-compressed formats store 4x4 blocks, so the top level must be a multiple of 4 both
    // ways: 8x12 passes and 6x8 is refused.
    const bool compressed = plat::d3d9::LayoutOf(format).compressed;
    // Shared handles aren't offered, so a non-null `shared` is refused throughout these methods.
    // Scratch textures skip the device's format lookup, because the device never uses them
    // directly, but they must still pass IsCreatable below.
    if (!texture || shared || FAILED(CheckSurfaceSize(width, height)) ||
        !PoolAllowsUsage(pool, usage) || (compressed && (width % 4 || height % 4)) ||
        (pool != D3DPOOL_SCRATCH && !Supports(format, D3DRTYPE_TEXTURE, usage))) {
        return D3DERR_INVALIDCALL;
    }
    const SurfaceShape top{width, height, 1, format, usage, pool};
    if (!IsCreatable(top)) {
        return D3DERR_INVALIDCALL;
    }
    // LevelsFor turns the requested level count into the one the texture is built with, working
    // from the shape of the top level.
    return Make(texture, [&] { return new MemoryTexture(core_, top, LevelsFor(top, levels)); });
}

HRESULT MemoryDevice::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels,
                                          DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                          IDirect3DVolumeTexture9** texture, HANDLE* shared) {
    log_.Add("CreateVolumeTexture", width, height, depth, levels, usage, format, pool);
    // One cap bounds all three dimensions, so CheckSurfaceSize, which knows only width and height,
    // isn't used here.
    const UINT extent = script_.caps.MaxVolumeExtent;
    const SurfaceShape top{width, height, depth, format, usage, pool};
    // Render-target and depth-stencil usage is refused for volumes whatever the pool.
    if (!texture || shared || (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) ||
        width > extent || height > extent || depth > extent || !IsCreatable(top) ||
        (pool != D3DPOOL_SCRATCH && !Supports(format, D3DRTYPE_VOLUMETEXTURE, usage))) {
        return D3DERR_INVALIDCALL;
    }
    return Make(texture,
                [&] { return new MemoryVolumeTexture(core_, top, LevelsFor(top, levels)); });
}

HRESULT MemoryDevice::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DCubeTexture9** texture,
                                        HANDLE* shared) {
    log_.Add("CreateCubeTexture", edge, levels, usage, format, pool);
    // Cube faces are square, so the one edge serves as both width and height, here and in the size
    // check.
    const SurfaceShape top{edge, edge, 1, format, usage, pool};
    if (!texture || shared || FAILED(CheckSurfaceSize(edge, edge)) ||
        !PoolAllowsUsage(pool, usage) || !IsCreatable(top) ||
        (pool != D3DPOOL_SCRATCH && !Supports(format, D3DRTYPE_CUBETEXTURE, usage))) {
        return D3DERR_INVALIDCALL;
    }
    return Make(texture, [&] { return new MemoryCubeTexture(core_, top, LevelsFor(top, levels)); });
}

HRESULT MemoryDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                         IDirect3DVertexBuffer9** buffer, HANDLE* shared) {
    log_.Add("CreateVertexBuffer", length, usage, fvf, pool);
    // Buffers can't live in the scratch pool, and an empty buffer is refused.
    if (!buffer || shared || length == 0 || pool == D3DPOOL_SCRATCH) {
        return D3DERR_INVALIDCALL;
    }
    return Make(buffer, [&] { return new MemoryVertexBuffer(core_, length, usage, fvf, pool); });
}

HRESULT MemoryDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DIndexBuffer9** buffer, HANDLE* shared) {
    log_.Add("CreateIndexBuffer", length, usage, format, pool);
    // Restricting the format to these two is what lets DrawIndexedPrimitive take any format but
    // INDEX32 as two bytes per index.
    if (!buffer || shared || length == 0 || pool == D3DPOOL_SCRATCH ||
        (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) {
        return D3DERR_INVALIDCALL;
    }
    return Make(buffer, [&] { return new MemoryIndexBuffer(core_, length, usage, format, pool); });
}

HRESULT MemoryDevice::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                         D3DMULTISAMPLE_TYPE multiSample, DWORD quality,
                                         BOOL lockable, IDirect3DSurface9** surface,
                                         HANDLE* shared) {
    log_.Add("CreateRenderTarget", width, height, format, multiSample, quality, lockable);
    // The script maps each supported sample type to its number of quality levels. With an entry of
    // 2, qualities 0 and 1 pass and 2 is refused.
    const auto levels = script_.multiSample.find(multiSample);
    // The end test must stay first, because the quality test dereferences the iterator. A lockable
    // target is accepted only without multisampling.
    const bool sampleOk = levels != script_.multiSample.end() && quality < levels->second &&
                          (multiSample == D3DMULTISAMPLE_NONE || !lockable);
    const SurfaceShape shape{
        width,           height,      1,       format,           D3DUSAGE_RENDERTARGET,
        D3DPOOL_DEFAULT, multiSample, quality, lockable != FALSE};
    if (!surface || shared || !sampleOk || FAILED(CheckSurfaceSize(width, height)) ||
        !IsCreatable(shape) || !Supports(format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET)) {
        return D3DERR_INVALIDCALL;
    }
    return Make(surface, [&] { return new MemorySurface(core_, shape); });
}

HRESULT MemoryDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                D3DMULTISAMPLE_TYPE multiSample, DWORD quality,
                                                BOOL discard, IDirect3DSurface9** surface,
                                                HANDLE* shared) {
    log_.Add("CreateDepthStencilSurface", width, height, format, multiSample, quality, discard);
    // Whether the surface can be locked follows from its format, as the caller has no say in it.
    // `discard` isn't part of the shape and is merely logged.
    const SurfaceShape shape{width,
                             height,
                             1,
                             format,
                             D3DUSAGE_DEPTHSTENCIL,
                             D3DPOOL_DEFAULT,
                             multiSample,
                             quality,
                             plat::d3d9::IsLockableDepthFormat(format)};
    if (!surface || shared || !plat::d3d9::IsDepthFormat(format) ||
        !script_.multiSample.contains(multiSample) || FAILED(CheckSurfaceSize(width, height)) ||
        !Supports(format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL)) {
        return D3DERR_INVALIDCALL;
    }
    return Make(surface, [&] { return new MemorySurface(core_, shape); });
}

HRESULT MemoryDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format,
                                                  D3DPOOL pool, IDirect3DSurface9** surface,
                                                  HANDLE* shared) {
    log_.Add("CreateOffscreenPlainSurface", width, height, format, pool);
    // A plain surface carries no usage bits. Its format is judged by IsCreatable alone, without
    // the device's format lookup.
    const SurfaceShape shape{width, height, 1, format, 0, pool};
    // The managed pool is refused for plain surfaces, while the scratch pool is allowed.
    if (!surface || shared || pool == D3DPOOL_MANAGED || FAILED(CheckSurfaceSize(width, height)) ||
        !IsCreatable(shape)) {
        return D3DERR_INVALIDCALL;
    }
    return Make(surface, [&] { return new MemorySurface(core_, shape); });
}

HRESULT MemoryDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget,
                                          IDirect3DSurface9* destination) {
    log_.Add("GetRenderTargetData", renderTarget, destination);
    // Both surfaces must be of this implementation, as their pixel stores are accessed directly.
    // Null pointers fail the same casts.
    auto* from = dynamic_cast<MemorySurface*>(renderTarget);
    auto* to = dynamic_cast<MemorySurface*>(destination);
    if (!from || !to) {
        return D3DERR_INVALIDCALL;
    }
    const SurfaceShape& a = from->Store().Shape();
    const SurfaceShape& b = to->Store().Shape();
    // The read-back is a plain copy with no resolve, scaling or conversion. So the source must be
    // a single-sampled render target, and the destination a system-memory surface of the same size
    // and format.
    if (!(a.usage & D3DUSAGE_RENDERTARGET) || a.multiSample != D3DMULTISAMPLE_NONE ||
        b.pool != D3DPOOL_SYSTEMMEM || a.width != b.width || a.height != b.height ||
        a.format != b.format) {
        return D3DERR_INVALIDCALL;
    }
    // The whole store is copied at once, which relies on the equal size and format established
    // above.
    to->Store().Bytes() = from->Store().Bytes();
    return D3D_OK;
}

HRESULT MemoryDevice::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) {
    log_.Add("CreateQuery", type);
    const auto& types = script_.queries;
    // Support is tested before the output pointer, so an unsupported type reports
    // D3DERR_NOTAVAILABLE even when `query` is null.
    if (std::find(types.begin(), types.end(), type) == types.end()) {
        return D3DERR_NOTAVAILABLE;
    }
    // A null output asks only whether the type is supported, which is the usual Direct3D 9 way to
    // probe; no object is made.
    if (!query) {
        return D3D_OK;
    }
    return Make(query, [&] { return new MemoryQuery(type, script_.occlusionPixels); });
}

HRESULT MemoryDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                            DWORD stencil) {
    log_.Add("Clear", count, FormatRects(count, rects), flags, color, z, stencil);
    const DWORD all = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    // At least one known flag is needed and unknown bits are refused. A count without rectangles
    // is refused too, since the loop below would read through the null pointer.
    if ((count > 0 && !rects) || flags == 0 || (flags & ~all)) {
        return D3DERR_INVALIDCALL;
    }
    IDirect3DSurface9* depth = depthStencil_.Get();
    // Stays zeroed when no depth surface is bound; the check below then refuses depth and stencil
    // clears before the format matters.
    D3DSURFACE_DESC depthDesc{};
    if (depth) {
        depth->GetDesc(&depthDesc);
    }
    // Depth and stencil clears are checked against the bound surface but write nothing: z and
    // stencil end up in the log. All checks come before the colour fill, so a refused call changes
    // no pixels.
    if (((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth) ||
        ((flags & D3DCLEAR_STENCIL) && !HasStencil(depthDesc.Format))) {
        return D3DERR_INVALIDCALL;
    }
    // With clearsMemoryTargets_ off, a colour clear is still validated and logged, but the target
    // keeps its contents.
    if ((flags & D3DCLEAR_TARGET) && clearsMemoryTargets_) {
        const D3DVIEWPORT9& v = state_.viewport;
        // Right and bottom are exclusive: a viewport with X 10 and Width 100 covers x from 10 up
        // to, but not including, 110.
        const D3DRECT whole{static_cast<LONG>(v.X), static_cast<LONG>(v.Y),
                            static_cast<LONG>(v.X + v.Width), static_cast<LONG>(v.Y + v.Height)};
        // A count of zero means the whole viewport, so the loop must still run once.
        for (DWORD i = 0; i < std::max<DWORD>(count, 1); ++i) {
            const D3DRECT r = count ? rects[i] : whole;
            // Each rectangle is cut to the viewport. With a viewport from (10,10) to (110,110),
            // the rectangle {0,0,50,50} becomes {10,10,50,50}.
            ClearTarget({std::max(r.x1, whole.x1), std::max(r.y1, whole.y1),
                         std::min(r.x2, whole.x2), std::min(r.y2, whole.y2)},
                        color);
        }
    }
    return D3D_OK;
}

// Fills the rectangle of render target 0 with the colour, for the 32- and
// 16-bit colour formats; other formats keep their contents.
void MemoryDevice::ClearTarget(const D3DRECT& rect, D3DCOLOR color) {
    // Without a target 0 of this implementation there is nothing to fill, and Clear still reports
    // success.
    auto* target = dynamic_cast<MemorySurface*>(renderTargets_[0].Get());
    if (!target) {
        return;
    }
    PixelStore& store = target->Store();
    const SurfaceShape& shape = store.Shape();
    // The viewport may reach beyond the surface, so the rectangle is cut again to the target's own
    // size; the left and top edges are cut to zero at the fill.
    const LONG right = std::min(rect.x2, static_cast<LONG>(shape.width));
    const LONG bottom = std::min(rect.y2, static_cast<LONG>(shape.height));
    const UINT bytes = plat::d3d9::LayoutOf(shape.format).blockBytes;
    const bool wide = shape.format == D3DFMT_A8R8G8B8 || shape.format == D3DFMT_X8R8G8B8;
    const bool narrow = shape.format == D3DFMT_R5G6B5 || shape.format == D3DFMT_X1R5G5B5 ||
                        shape.format == D3DFMT_A1R5G5B5;
    if (!wide && !narrow) {
        return;
    }
    // For 32-bit targets this value is computed but not used. The two 555 formats share one
    // packing, in which X1R5G5B5 simply carries the alpha bit in its unused bit.
    const WORD packed = shape.format == D3DFMT_R5G6B5 ? Pack565(color) : Pack555(color);
    std::array<uint8_t, 4> pixel{};
    if (wide) {
        // D3DCOLOR has the same bit layout as A8R8G8B8, so its bytes can be copied as they are.
        std::memcpy(pixel.data(), &color, 4);
    } else {
        // Only the first two bytes matter for 16-bit formats; the rest of the array stays zero,
        // and `bytes` gives Fill the pixel size.
        std::memcpy(pixel.data(), &packed, 2);
    }
    store.Fill({std::max(rect.x1, LONG{0}), std::max(rect.y1, LONG{0}), right, bottom}, pixel,
               bytes);
}

} // namespace plat::memd3d
