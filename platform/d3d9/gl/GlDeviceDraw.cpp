/*
 * Gathers the bound shaders, textures, layout and streams into `inputs_` and hands them to the
 * drawer. Each draw method notes the call serial, lets the memory device check the call, and then
 * has PrepareDraw bring `inputs_` up to date. Draws from caller memory put their vertices into
 * stream 0 only after that, since PrepareDraw may clear the streams. If the serial shows no call
 * since the previous draw, what that draw gathered is used again.
 */
#include "platform/d3d9/gl/GlDevice.h"

#include "platform/d3d9/memory/MemoryBuffer.h"
#include "platform/d3d9/memory/MemoryShaders.h"
#include "platform/d3d9/memory/MemoryTexture.h"
#include "platform/win32/Log.h"

namespace plat::gld3d {

namespace {

bool ReadDeclaration(IDirect3DVertexDeclaration9* declaration, VertexLayout& layout) {
    D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH];
    UINT count = MAXD3DDECLLENGTH;
    declaration->GetDeclaration(elements, &count);
    return LayoutFromDeclaration(elements, layout);
}

// Describes the bound buffer from the stream's offset to its end: offset 240 in a buffer of 1000
// bytes leaves 760. The bytes are pointed to, not copied, and the id, store and offset go along to
// identify them. No buffer, or an offset past the end, gives an empty StreamInput; an offset equal
// to the size is accepted with zero bytes left.
StreamInput BufferStream(const plat::memd3d::MemoryDevice& device, UINT stream) {
    UINT offset = 0;
    UINT stride = 0;
    uint32_t id = 0;
    IDirect3DVertexBuffer9* buffer = device.BoundStream(stream, offset, stride, id);
    StreamInput input;
    if (auto* memory = buffer ? dynamic_cast<plat::memd3d::MemoryVertexBuffer*>(buffer) : nullptr) {
        const auto& bytes = memory->Store().Bytes();
        if (offset <= bytes.size()) {
            const BufferSource source{id, &memory->Store(),
                                      (memory->Usage() & D3DUSAGE_DYNAMIC) != 0};
            input = {bytes.data() + offset, bytes.size() - offset, stride, source, offset};
        }
    }
    return input;
}

// The result points at the shader's own code and holds no reference to the shader. A null shader
// gives an empty BoundShader, whose null code Inputs takes to mean that no vertex shader is bound.
template <class Shader> BoundShader Bound(Shader* shader) {
    const auto* memory =
        shader ? dynamic_cast<plat::memd3d::MemoryShader<Shader>*>(shader) : nullptr;
    return memory ? BoundShader{&memory->Code(), memory->Id()} : BoundShader{};
}

} // namespace

// Faces drawn into are read back into their memory, so that the cube's copy
// samples what was drawn.
void GlDevice::ReadDrawnFaces(plat::memd3d::MemoryCubeTexture& cube) {
    // Only level 0 of a face is looked up, and a face without a framebuffer costs no more than
    // that lookup.
    for (UINT face = 0; face < 6; ++face) {
        plat::memd3d::MemorySurface* surface = cube.Face(static_cast<D3DCUBEMAP_FACES>(face), 0);
        if (GlSurfaceTarget* drawn = FindTarget(surface)) {
            context_->MakeCurrent();
            drawn->Read(surface->Store());
        }
    }
}

// Expects a fresh `inputs`: without a vertex shader the vertex texture entries are not written, so
// old ones would stay. It can also cause GL work, as Rendered reads drawn cube faces back.
void GlDevice::Inputs(DrawInputs& inputs) {
    inputs.state = &State();
    inputs.vertexShader = Bound(BoundVertexShader());
    inputs.pixelShader = Bound(BoundPixelShader());
    for (UINT stage = 0; stage < kStages; ++stage) {
        inputs.textures[stage] = BoundTexture(stage, inputs.textureIds[stage]);
        inputs.rendered[stage] = Rendered(inputs.textures[stage]);
    }
    // Only vertex shaders read the vertex texture samplers.
    for (UINT n = 0; inputs.vertexShader.code && n < kVertexSamplers; ++n) {
        // Direct3D numbers the vertex samplers from 257, far above the pixel stages, so the number
        // is first turned into the slot that BoundTexture takes.
        const UINT slot = plat::memd3d::SamplerSlot(D3DVERTEXTEXTURESAMPLER0 + n);
        inputs.vertexTextures[n] = BoundTexture(slot, inputs.vertexTextureIds[n]);
        inputs.vertexRendered[n] = Rendered(inputs.vertexTextures[n]);
    }
}

// The framebuffer texture the device drew a texture's pixels into, else 0;
// drawn cube faces are read back into the cube instead.
unsigned GlDevice::Rendered(IDirect3DBaseTexture9* texture) {
    // Only the back buffer (and its depth) has a framebuffer until other
    // targets are set: no texture can have been drawn into before.
    if (!texture || (targets_.size() <= 1 && depths_.size() <= 1)) {
        return 0;
    }
    // A texture counts as drawn into only through its level 0; drawing into a lower level alone
    // leaves the result 0.
    if (auto* memory = dynamic_cast<plat::memd3d::MemoryTexture*>(texture)) {
        if (GlSurfaceTarget* drawn = FindTarget(memory->Level(0))) {
            return drawn->Target().ColourTexture();
        }
        // An entry whose depth format was refused has texture 0, so it reads as not drawn into.
        if (const auto depth = depths_.find(plat::memd3d::ObjectId(memory->Level(0)));
            depth != depths_.end()) {
            return depth->second->Texture();
        }
    } else if (auto* cube = dynamic_cast<plat::memd3d::MemoryCubeTexture*>(texture)) {
        ReadDrawnFaces(*cube);
    }
    return 0;
}

// Layouts are worked out once per format or declaration in a row.
bool GlDevice::Layout(VertexLayout& layout) {
    // A bound declaration wins over the vertex format. The format is then taken as 0, so that
    // changing it under a declaration does not force the layout to be worked out again. A failure
    // leaves `layoutKnown_` false: `layout` is not written, and the next call tries again even
    // with the same format or declaration.
    uint32_t id = 0;
    IDirect3DVertexDeclaration9* declaration = BoundDeclaration(id);
    const DWORD fvf = declaration ? 0 : State().fvf;
    if (!layoutKnown_ || id != layoutDeclaration_ || fvf != layoutFvf_) {
        layoutDeclaration_ = id;
        layoutFvf_ = fvf;
        layoutKnown_ =
            declaration ? ReadDeclaration(declaration, layout_) : LayoutFromFvf(fvf, layout_);
        if (!layoutKnown_) {
            return false;
        }
    }
    layout = layout_;
    return true;
}

// With no call between two draws, the second keeps the first's shaders,
// textures and layout and only reads its streams anew.
HRESULT GlDevice::PrepareDraw(bool bufferStreams, uint64_t callsBefore) {
    // `lastDrawCalls_` is the serial after the previous draw had passed the memory device. If that
    // was 11 and this draw also starts at 11, nothing came between; a start at 12 means some call
    // did, and everything is gathered again.
    const bool unchanged = inputsKept_ && callsBefore == lastDrawCalls_;
    lastDrawCalls_ = Log().Serial();
    if (!unchanged) {
        inputs_ = DrawInputs{};
        Inputs(inputs_);
        // When the layout fails, `inputsKept_` turns false and the next draw starts afresh, even
        // though `lastDrawCalls_` has already moved on.
        inputsKept_ = Layout(inputs_.layout);
        if (!inputsKept_) {
            return D3DERR_INVALIDCALL;
        }
    }
    inputs_.statesUnchanged = unchanged;
    // Bound streams too are as the last draw from buffers read them; after a
    // draw from caller memory they are still cleared, and the caller's
    // vertices take stream 0.
    if (unchanged && bufferStreams == streamsKept_) {
        return D3D_OK;
    }
    streamsKept_ = bufferStreams;
    // Only streams the layout names are touched; one that several attributes share is simply set
    // again to the same value. For draws from caller memory the clearing keeps an attribute of,
    // say, stream 1 from reading a buffer left by an earlier draw.
    for (uint8_t i = 0; i < inputs_.layout.count; ++i) {
        const UINT stream = inputs_.layout.attributes[i].stream;
        inputs_.streams[stream] = bufferStreams ? BufferStream(*this, stream) : StreamInput{};
    }
    return D3D_OK;
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) {
    // Taken before the memory device sees the draw. Read afterwards, it could include this draw's
    // own step and make two adjoining draws look separated.
    const uint64_t callsBefore = Log().Serial();
    const HRESULT hr = MemoryDevice::DrawPrimitive(type, startVertex, count);
    // A draw of no primitives returns the memory device's success without reaching OpenGL.
    if (FAILED(hr) || count == 0) {
        return hr;
    }
    if (const HRESULT ready = PrepareDraw(true, callsBefore); FAILED(ready)) {
        return ready;
    }
    context_->MakeCurrent();
    return drawer_->Draw(
        inputs_, {type, count, startVertex, ElementCount(type, count), nullptr, false, 0, {}, 0});
}

HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                       UINT vertexCount, UINT startIndex, UINT count) {
    const uint64_t callsBefore = Log().Serial();
    const HRESULT hr = MemoryDevice::DrawIndexedPrimitive(type, baseVertex, minIndex, vertexCount,
                                                          startIndex, count);
    if (FAILED(hr) || count == 0) {
        return hr;
    }
    if (const HRESULT ready = PrepareDraw(true, callsBefore); FAILED(ready)) {
        return ready;
    }
    uint32_t indicesId = 0;
    IDirect3DIndexBuffer9* indices = BoundIndices(indicesId);
    auto* memory = indices ? dynamic_cast<plat::memd3d::MemoryIndexBuffer*>(indices) : nullptr;
    if (!memory) {
        return D3DERR_INVALIDCALL;
    }
    const bool wide = memory->Format() == D3DFMT_INDEX32;
    // Offsets and lengths are in bytes. With 16-bit indices, startIndex 6 gives 12, and two listed
    // triangles need 6 indices or 12 bytes more, so the buffer must hold at least 24.
    const size_t first = static_cast<size_t>(startIndex) * (wide ? 4 : 2);
    const size_t bytes = static_cast<size_t>(ElementCount(type, count)) * (wide ? 4 : 2);
    if (first + bytes > memory->Store().Bytes().size()) {
        return D3DERR_INVALIDCALL;
    }
    context_->MakeCurrent();
    // The lowest vertex the draw may use: base 100 with minIndex 4 gives 104. A negative base
    // works while the sum is not negative, as -10 with 12 gives 2. The indices themselves are not
    // changed, so the base is passed on separately.
    const UINT firstVertex = static_cast<UINT>(baseVertex + static_cast<INT>(minIndex));
    const BufferSource source{indicesId, &memory->Store(),
                              (memory->Usage() & D3DUSAGE_DYNAMIC) != 0};
    return drawer_->Draw(inputs_,
                         {type, count, firstVertex, vertexCount,
                          memory->Store().Bytes().data() + first, wide, baseVertex, source, first});
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices,
                                  UINT stride) {
    const uint64_t callsBefore = Log().Serial();
    const HRESULT hr = MemoryDevice::DrawPrimitiveUP(type, count, vertices, stride);
    if (FAILED(hr) || count == 0) {
        return hr;
    }
    if (const HRESULT ready = PrepareDraw(false, callsBefore); FAILED(ready)) {
        return ready;
    }
    const UINT vertexCount = ElementCount(type, count);
    // The extent follows from the primitives: two listed triangles of stride 24 span 6 * 24 = 144
    // bytes. The empty source says that no buffer object stands behind the caller's memory.
    inputs_.streams[0] = {static_cast<const uint8_t*>(vertices),
                          static_cast<size_t>(vertexCount) * stride,
                          stride,
                          {},
                          0};
    context_->MakeCurrent();
    return drawer_->Draw(inputs_, {type, count, 0, vertexCount, nullptr, false, 0, {}, 0});
}

HRESULT GlDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                         UINT count, const void* indices, D3DFORMAT indexFormat,
                                         const void* vertices, UINT stride) {
    const uint64_t callsBefore = Log().Serial();
    const HRESULT hr = MemoryDevice::DrawIndexedPrimitiveUP(type, minIndex, vertexCount, count,
                                                            indices, indexFormat, vertices, stride);
    if (FAILED(hr) || count == 0) {
        return hr;
    }
    if (const HRESULT ready = PrepareDraw(false, callsBefore); FAILED(ready)) {
        return ready;
    }
    // Indices count from the start of the caller's array, so the extent includes the vertices
    // below minIndex: minIndex 10 with 20 vertices of stride 32 spans 960 bytes, of which the draw
    // uses the last 640.
    inputs_.streams[0] = {static_cast<const uint8_t*>(vertices),
                          static_cast<size_t>(minIndex + vertexCount) * stride,
                          stride,
                          {},
                          0};
    context_->MakeCurrent();
    return drawer_->Draw(
        inputs_,
        {type, count, minIndex, vertexCount, indices, indexFormat == D3DFMT_INDEX32, 0, {}, 0});
}

} // namespace plat::gld3d
