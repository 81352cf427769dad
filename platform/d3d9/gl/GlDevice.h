// The OpenGL backend's device. It keeps the memory device's bookkeeping
// (resources that lock in memory, states, bindings, presentation rules) and
// draws with OpenGL: clears and draws go to framebuffers (render targets with
// the depth surface set), Present shows the back buffer in the device window,
// and render-target read-back copies the drawn pixels into the memory surface
// first. Fixed-function states become GLSL programs generated per state
// combination; bound shaders draw with the GLSL their code carries. The call
// log does not record unless a caller turns it on.
#pragma once

#include "platform/d3d9/gl/GlContext.h"
#include "platform/d3d9/gl/GlCursor.h"
#include "platform/d3d9/gl/GlDepthTarget.h"
#include "platform/d3d9/gl/GlDrawer.h"
#include "platform/d3d9/gl/GlSurfaceTarget.h"
#include "platform/d3d9/memory/MemoryDevice.h"

#include <memory>
#include <unordered_map>

namespace plat::memd3d {
class MemoryCubeTexture;
}

namespace plat::gld3d {

class GlDevice : public plat::memd3d::MemoryDevice {
public:
    // Presents in the device window of `params`, else in `focusWindow`.
    GlDevice(plat::memd3d::MemoryDirect3D* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow,
             DWORD behavior, const D3DPRESENT_PARAMETERS& params);
    ~GlDevice() override;
    // False when no OpenGL context could be made; the device is then unusable.
    bool Ready() const { return drawer_ != nullptr; }
    const GlDrawer& Drawer() const { return *drawer_; }

    // What this device's OpenGL context offers.
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND window,
                    const void* dirtyRegion) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget,
                                IDirect3DSurface9* destination) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    // Occlusion queries count the samples OpenGL draws; other kinds are the
    // memory device's.
    HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;
    // The cursor picture becomes the window's cursor while it is shown.
    HRESULT SetCursorProperties(UINT hotX, UINT hotY, IDirect3DSurface9* image) override;
    BOOL ShowCursor(BOOL show) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                 UINT vertexCount, UINT startIndex, UINT count) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices,
                            UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                   UINT count, const void* indices, D3DFORMAT indexFormat,
                                   const void* vertices, UINT stride) override;

private:
    void MakeBackTarget();
    // The framebuffer that stands for a surface, made on first use and kept
    // in step with the surface's locks.
    GlSurfaceTarget& TargetFor(IDirect3DSurface9* surface);
    GlSurfaceTarget* FindTarget(IDirect3DSurface9* surface);
    // The buffer that stands for a depth surface, made on first use (`made`);
    // null for a surface of no depth format.
    const GlDepthTarget* DepthFor(IDirect3DSurface9* surface, bool& made);
    // Binds render target 0 with the other render targets and the depth
    // surface attached.
    void Compose();
    // Fills a fresh DrawInputs with the bound shaders and textures.
    void Inputs(DrawInputs& inputs);
    // The framebuffer texture standing for a texture drawn into, else 0.
    unsigned Rendered(IDirect3DBaseTexture9* texture);
    void ReadDrawnFaces(plat::memd3d::MemoryCubeTexture& cube);
    // The vertex layout of the bound declaration, else of the bound format;
    // false (logged) for one the generated programs cannot read.
    bool Layout(VertexLayout& layout);
    // The checks and inputs every draw shares: the vertex layout and, for
    // draws from buffers, the bound streams, into `inputs_`. `callsBefore` is
    // the call serial before the draw reached the memory device.
    HRESULT PrepareDraw(bool bufferStreams, uint64_t callsBefore);

    // Shared with the queries made on it.
    std::shared_ptr<GlContext> context_;
    uint32_t backBufferId_ = 0;
    std::unordered_map<uint32_t, std::shared_ptr<GlSurfaceTarget>> targets_;
    std::unordered_map<uint32_t, std::shared_ptr<GlDepthTarget>> depths_;
    GlTarget* current_ = nullptr;
    std::unique_ptr<GlDrawer> drawer_;
    // The layout last worked out and what it was worked out from.
    VertexLayout layout_;
    uint32_t layoutDeclaration_ = 0;
    DWORD layoutFvf_ = 0;
    bool layoutKnown_ = false;
    GlCursor cursor_;
    // The last draw's inputs, kept while no call comes between draws, and the
    // call serial after that draw.
    DrawInputs inputs_;
    bool inputsKept_ = false;
    bool streamsKept_ = false; // `inputs_` holds the bound streams
    uint64_t lastDrawCalls_ = ~uint64_t{0};
};

} // namespace plat::gld3d
