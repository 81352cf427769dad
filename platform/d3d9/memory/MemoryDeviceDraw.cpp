// Drawing and vertex input of the memory device. Draws are checked
// against what is bound (a scene begun, the streams and indices present and
// large enough) and recorded; nothing is rasterised.
#include "platform/d3d9/memory/MemoryBuffer.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "platform/d3d9/memory/MemoryShaders.h"

#include <algorithm>
#include <new>

namespace plat::memd3d {

namespace {

// Vertices (or indices) a primitive count uses.
uint64_t VerticesFor(D3DPRIMITIVETYPE type, UINT count) {
    // The ull suffixes keep the sums in 64 bits, so a huge count can't wrap. Ten primitives use 10
    // points, 20 or 11 line vertices (list or strip), and 30 or 12 triangle vertices (list, or
    // strip and fan).
    switch (type) {
    case D3DPT_POINTLIST:
        return count;
    case D3DPT_LINELIST:
        return 2ull * count;
    case D3DPT_LINESTRIP:
        return count + 1ull;
    case D3DPT_TRIANGLELIST:
        return 3ull * count;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return count + 2ull;
    }
    return 0;
}

// The range test works because the six Direct3D 9 primitive types are numbered consecutively, from
// D3DPT_POINTLIST to D3DPT_TRIANGLEFAN. Draws call it before VerticesFor, whose fallback of 0
// would let an unknown type pass the size check.
bool KnownPrimitive(D3DPRIMITIVETYPE type) {
    return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN;
}

// The caller must guarantee that `bytes` bytes are readable from `data`; nothing is checked here.
std::vector<uint8_t> Copy(const void* data, uint64_t bytes) {
    const auto* first = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(first, first + bytes);
}

} // namespace

// A draw from stream 0 keeps a copy of the vertices it read in the call log,
// with their stride.
HRESULT MemoryDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) {
    // The call is logged before the checks, so refused draws show up too. The reference is kept
    // because the vertices are added to the same entry once the draw has passed.
    DeviceCall& call = log_.Add("DrawPrimitive", type, startVertex, count);
    // The cast gives null both for an empty stream and for a vertex buffer of another class, so
    // the one test below refuses both.
    const auto* buffer = dynamic_cast<MemoryVertexBuffer*>(streams_[0].buffer.Get());
    if (!inScene_ || !KnownPrimitive(type) || !buffer || count > script_.caps.MaxPrimitiveCount) {
        return D3DERR_INVALIDCALL;
    }
    // Widening the stride makes the products below 64-bit. With offset 64, stride 32, start vertex
    // 10 and two listed triangles, first is 64 + 320 = 384 and end is 384 + 6 * 32 = 576.
    const uint64_t stride = streams_[0].stride;
    const uint64_t first = streams_[0].offset + startVertex * stride;
    const uint64_t end = first + VerticesFor(type, count) * stride;
    // `end` is exclusive, so a draw that finishes exactly at the end of the buffer passes. This
    // check must come before the copy, which reads straight from the store.
    if (end > buffer->Store().Length()) {
        return D3DERR_INVALIDCALL;
    }
    if (log_.Recording()) {
        call.vertices = Copy(buffer->Store().Bytes().data() + first, end - first);
        call.stride = static_cast<UINT>(stride);
    }
    return D3D_OK;
}

// The index range is measured against the index buffer, while stream 0 merely has to be bound.
// baseVertex, minIndex and vertexCount go into the log and take no part in the checks.
HRESULT MemoryDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                           UINT vertexCount, UINT startIndex, UINT count) {
    log_.Add("DrawIndexedPrimitive", type, baseVertex, minIndex, vertexCount, startIndex, count);
    auto* index = dynamic_cast<MemoryIndexBuffer*>(indices_.Get());
    if (!inScene_ || !KnownPrimitive(type) || !index || !streams_[0].buffer.Get() ||
        count > script_.caps.MaxPrimitiveCount) {
        return D3DERR_INVALIDCALL;
    }
    D3DINDEXBUFFER_DESC desc{};
    index->GetDesc(&desc);
    // Treating all but INDEX32 as two bytes fits CreateIndexBuffer, which admits just the 16- and
    // 32-bit formats.
    const uint64_t indexBytes = desc.Format == D3DFMT_INDEX32 ? 4 : 2;
    // VerticesFor returns 64 bits, so neither the sum nor the product wraps. Start index 6 with
    // two listed triangles of 16-bit indices gives (6 + 6) * 2 = 24 bytes, and a buffer of exactly
    // 24 bytes passes.
    const uint64_t end = (startIndex + VerticesFor(type, count)) * indexBytes;
    return end <= index->Store().Length() ? D3D_OK : D3DERR_INVALIDCALL;
}

// Drawing from caller memory unbinds stream 0 (and the indices), as on the
// real platform.
// Drawing from caller memory keeps a copy of what it read in the call log.
HRESULT MemoryDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices,
                                      UINT stride) {
    DeviceCall& call = log_.Add("DrawPrimitiveUP", type, count, stride);
    // The size of the caller's memory is unknown, so only the pointer and a non-zero stride can be
    // tested. The caller must supply VerticesFor(type, count) * stride readable bytes.
    if (!inScene_ || !KnownPrimitive(type) || !vertices || stride == 0 ||
        count > script_.caps.MaxPrimitiveCount) {
        return D3DERR_INVALIDCALL;
    }
    if (log_.Recording()) {
        call.vertices = Copy(vertices, VerticesFor(type, count) * stride);
    }
    // Reached by accepted draws only: a refused one has returned above and leaves the binding of
    // stream 0 as it was.
    streams_[0].buffer.Set(nullptr);
    streams_[0].offset = streams_[0].stride = 0;
    return D3D_OK;
}

HRESULT MemoryDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                             UINT count, const void* indices, D3DFORMAT indexFormat,
                                             const void* vertices, UINT stride) {
    DeviceCall& call =
        log_.Add("DrawIndexedPrimitiveUP", type, minIndex, vertexCount, count, indexFormat, stride);
    // Caller memory has no buffer description to ask, so the index size has to come from this
    // argument, and other formats are refused.
    const bool formatOk = indexFormat == D3DFMT_INDEX16 || indexFormat == D3DFMT_INDEX32;
    if (!inScene_ || !KnownPrimitive(type) || !indices || !vertices || stride == 0 || !formatOk ||
        count > script_.caps.MaxPrimitiveCount) {
        return D3DERR_INVALIDCALL;
    }
    if (log_.Recording()) {
        // The copy starts at vertex 0 rather than at minIndex, so the logged indices address it
        // directly. With minIndex 4, vertexCount 8 and stride 16 it holds 12 * 16 = 192 bytes. The
        // cast stops the sum from wrapping in 32 bits.
        call.vertices = Copy(vertices, (static_cast<uint64_t>(minIndex) + vertexCount) * stride);
        call.indices =
            Copy(indices, VerticesFor(type, count) * (indexFormat == D3DFMT_INDEX32 ? 4 : 2));
    }
    streams_[0].buffer.Set(nullptr);
    streams_[0].offset = streams_[0].stride = 0;
    indices_.Set(nullptr);
    return D3D_OK;
}

HRESULT MemoryDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                              IDirect3DVertexDeclaration9** declaration) {
    std::vector<D3DVERTEXELEMENT9> read;
    const bool ok = ReadDeclaration(elements, read);
    // The element count is logged even for a refused declaration, and it has to be taken here
    // because the vector is moved into the new object below.
    log_.Add("CreateVertexDeclaration", static_cast<UINT>(read.size()));
    if (!ok || !declaration) {
        return D3DERR_INVALIDCALL;
    }
    *declaration = new MemoryVertexDeclaration(std::move(read));
    return D3D_OK;
}

HRESULT MemoryDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    log_.Add("SetVertexDeclaration", declaration);
    return declaration_.Set(declaration) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT MemoryDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) {
    log_.Add("GetVertexDeclaration");
    return declaration_.ShareTo(declaration);
}

HRESULT MemoryDevice::SetFVF(DWORD fvf) {
    log_.Add("SetFVF", fvf);
    // A vertex format takes the place of the bound declaration.
    declaration_.Set(nullptr);
    // The format is stored as given, without a check, and GetFVF hands back the same value.
    state_.fvf = fvf;
    return D3D_OK;
}

HRESULT MemoryDevice::GetFVF(DWORD* fvf) {
    log_.Add("GetFVF");
    if (!fvf) {
        return D3DERR_INVALIDCALL;
    }
    *fvf = state_.fvf;
    return D3D_OK;
}

HRESULT MemoryDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                      UINT stride) {
    log_.Add("SetStreamSource", stream, buffer, offset, stride);
    // The index test must come first, since the second half already indexes streams_. If the slot
    // refuses the buffer, the old offset and stride stay in place.
    if (stream >= streams_.size() || !streams_[stream].buffer.Set(buffer)) {
        return D3DERR_INVALIDCALL;
    }
    streams_[stream].offset = offset;
    streams_[stream].stride = stride;
    return D3D_OK;
}

HRESULT MemoryDevice::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                      UINT* stride) {
    log_.Add("GetStreamSource", stream);
    // All three outputs are required; with one missing, none of them is written.
    if (stream >= streams_.size() || !buffer || !offset || !stride) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = streams_[stream].buffer.Share();
    *offset = streams_[stream].offset;
    *stride = streams_[stream].stride;
    return D3D_OK;
}

HRESULT MemoryDevice::SetStreamSourceFreq(UINT stream, UINT setting) {
    log_.Add("SetStreamSourceFreq", stream, setting);
    if (stream >= streams_.size()) {
        return D3DERR_INVALIDCALL;
    }
    // The index was tested against streams_, so streamFrequency must have at least as many
    // entries. The setting is stored as given, and the draws above don't read it.
    state_.streamFrequency[stream] = setting;
    return D3D_OK;
}

HRESULT MemoryDevice::GetStreamSourceFreq(UINT stream, UINT* setting) {
    log_.Add("GetStreamSourceFreq", stream);
    if (stream >= streams_.size() || !setting) {
        return D3DERR_INVALIDCALL;
    }
    *setting = state_.streamFrequency[stream];
    return D3D_OK;
}

HRESULT MemoryDevice::SetIndices(IDirect3DIndexBuffer9* buffer) {
    log_.Add("SetIndices", buffer);
    // The slot decides whether it accepts the buffer; a refusal is reported as an invalid call.
    return indices_.Set(buffer) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT MemoryDevice::GetIndices(IDirect3DIndexBuffer9** buffer) {
    log_.Add("GetIndices");
    return indices_.ShareTo(buffer);
}

} // namespace plat::memd3d
