#include "platform/d3d9/gl/GlDevice.h"

#include "platform/d3d9/memory/MemoryBuffer.h"
#include "platform/d3d9/memory/MemoryShaders.h"
#include "platform/d3d9/memory/MemoryTexture.h"
#include "platform/win32/Log.h"

namespace plat::gld3d {

namespace {

bool Layout(IDirect3DDevice9* device, VertexLayout& layout) {
    IDirect3DVertexDeclaration9* declaration = nullptr;
    device->GetVertexDeclaration(&declaration);
    if (!declaration) {
        DWORD fvf = 0;
        device->GetFVF(&fvf);
        return LayoutFromFvf(fvf, layout);
    }
    D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH];
    UINT count = MAXD3DDECLLENGTH;
    declaration->GetDeclaration(elements, &count);
    declaration->Release();
    return LayoutFromDeclaration(elements, layout);
}

StreamInput BufferStream(IDirect3DDevice9* device, UINT stream) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    UINT offset = 0;
    UINT stride = 0;
    device->GetStreamSource(stream, &buffer, &offset, &stride);
    StreamInput input;
    if (auto* memory = dynamic_cast<plat::memd3d::MemoryVertexBuffer*>(buffer)) {
        const auto& bytes = memory->Store().Bytes();
        if (offset <= bytes.size()) {
            input = {bytes.data() + offset, bytes.size() - offset, stride};
        }
    }
    if (buffer) {
        buffer->Release();
    }
    return input;
}

template <class Shader> BoundShader Bound(Shader* shader) {
    const auto* memory = dynamic_cast<plat::memd3d::MemoryShader<Shader>*>(shader);
    if (shader) {
        shader->Release(); // still held by the device's binding
    }
    return memory ? BoundShader{&memory->Code(), memory->Id()} : BoundShader{};
}

} // namespace

// Faces drawn into are read back into their memory, so that the cube's copy
// samples what was drawn.
void GlDevice::ReadDrawnFaces(plat::memd3d::MemoryCubeTexture& cube) {
    for (UINT face = 0; face < 6; ++face) {
        plat::memd3d::MemorySurface* surface = cube.Face(static_cast<D3DCUBEMAP_FACES>(face), 0);
        if (GlSurfaceTarget* drawn = FindTarget(surface)) {
            context_->MakeCurrent();
            drawn->Read(surface->Store());
        }
    }
}

DrawInputs GlDevice::Inputs() {
    DrawInputs inputs;
    inputs.state = &State();
    IDirect3DVertexShader9* vertex = nullptr;
    IDirect3DPixelShader9* pixel = nullptr;
    GetVertexShader(&vertex);
    GetPixelShader(&pixel);
    inputs.vertexShader = Bound(vertex);
    inputs.pixelShader = Bound(pixel);
    for (UINT stage = 0; stage < kStages; ++stage) {
        IDirect3DBaseTexture9* texture = nullptr;
        GetTexture(stage, &texture);
        if (!texture) {
            continue;
        }
        texture->Release(); // still held by the device's binding
        inputs.textures[stage] = texture;
        if (auto* memory = dynamic_cast<plat::memd3d::MemoryTexture*>(texture)) {
            if (GlSurfaceTarget* drawn = FindTarget(memory->Level(0))) {
                inputs.rendered[stage] = drawn->Target().ColourTexture();
            }
        } else if (auto* cube = dynamic_cast<plat::memd3d::MemoryCubeTexture*>(texture)) {
            ReadDrawnFaces(*cube);
        }
    }
    return inputs;
}

HRESULT GlDevice::PrepareDraw(DrawInputs& inputs, bool bufferStreams) {
    inputs = Inputs();
    if (!Layout(this, inputs.layout)) {
        return D3DERR_INVALIDCALL;
    }
    for (uint8_t i = 0; bufferStreams && i < inputs.layout.count; ++i) {
        const UINT stream = inputs.layout.attributes[i].stream;
        inputs.streams[stream] = BufferStream(this, stream);
    }
    return D3D_OK;
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) {
    const HRESULT hr = MemoryDevice::DrawPrimitive(type, startVertex, count);
    if (FAILED(hr) || count == 0) {
        return hr;
    }
    DrawInputs inputs;
    if (const HRESULT ready = PrepareDraw(inputs, true); FAILED(ready)) {
        return ready;
    }
    context_->MakeCurrent();
    return drawer_->Draw(inputs,
                         {type, count, startVertex, ElementCount(type, count), nullptr, false, 0});
}

HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                       UINT vertexCount, UINT startIndex, UINT count) {
    const HRESULT hr = MemoryDevice::DrawIndexedPrimitive(type, baseVertex, minIndex, vertexCount,
                                                          startIndex, count);
    if (FAILED(hr) || count == 0) {
        return hr;
    }
    DrawInputs inputs;
    if (const HRESULT ready = PrepareDraw(inputs, true); FAILED(ready)) {
        return ready;
    }
    IDirect3DIndexBuffer9* indices = nullptr;
    GetIndices(&indices);
    auto* memory = dynamic_cast<plat::memd3d::MemoryIndexBuffer*>(indices);
    if (indices) {
        indices->Release();
    }
    if (!memory) {
        return D3DERR_INVALIDCALL;
    }
    D3DINDEXBUFFER_DESC desc{};
    memory->GetDesc(&desc);
    const bool wide = desc.Format == D3DFMT_INDEX32;
    const size_t first = static_cast<size_t>(startIndex) * (wide ? 4 : 2);
    const size_t bytes = static_cast<size_t>(ElementCount(type, count)) * (wide ? 4 : 2);
    if (first + bytes > memory->Store().Bytes().size()) {
        return D3DERR_INVALIDCALL;
    }
    context_->MakeCurrent();
    const UINT firstVertex = static_cast<UINT>(baseVertex + static_cast<INT>(minIndex));
    return drawer_->Draw(inputs, {type, count, firstVertex, vertexCount,
                                  memory->Store().Bytes().data() + first, wide, baseVertex});
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices,
                                  UINT stride) {
    const HRESULT hr = MemoryDevice::DrawPrimitiveUP(type, count, vertices, stride);
    if (FAILED(hr) || count == 0) {
        return hr;
    }
    DrawInputs inputs;
    if (const HRESULT ready = PrepareDraw(inputs, false); FAILED(ready)) {
        return ready;
    }
    const UINT vertexCount = ElementCount(type, count);
    inputs.streams[0] = {static_cast<const uint8_t*>(vertices),
                         static_cast<size_t>(vertexCount) * stride, stride};
    context_->MakeCurrent();
    return drawer_->Draw(inputs, {type, count, 0, vertexCount, nullptr, false, 0});
}

HRESULT GlDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                         UINT count, const void* indices, D3DFORMAT indexFormat,
                                         const void* vertices, UINT stride) {
    const HRESULT hr = MemoryDevice::DrawIndexedPrimitiveUP(type, minIndex, vertexCount, count,
                                                            indices, indexFormat, vertices, stride);
    if (FAILED(hr) || count == 0) {
        return hr;
    }
    DrawInputs inputs;
    if (const HRESULT ready = PrepareDraw(inputs, false); FAILED(ready)) {
        return ready;
    }
    inputs.streams[0] = {static_cast<const uint8_t*>(vertices),
                         static_cast<size_t>(minIndex + vertexCount) * stride, stride};
    context_->MakeCurrent();
    return drawer_->Draw(
        inputs, {type, count, minIndex, vertexCount, indices, indexFormat == D3DFMT_INDEX32, 0});
}

} // namespace plat::gld3d
