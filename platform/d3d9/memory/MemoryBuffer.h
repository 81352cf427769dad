// Vertex and index buffers of the memory backend: bytes in memory, locked for
// real over a checked range. Locks nest, as on the real platform. Each store
// counts the locks that may change it, so a copy elsewhere knows when it is
// stale.
#pragma once

#include "platform/d3d9/memory/PooledObject.h"

#include <cstdint>
#include <vector>

namespace plat::memd3d {

class BufferStore {
public:
    explicit BufferStore(UINT length) : bytes_(length) {}
    // The range's first byte in *data; size 0 means up to the end. A lock
    // that is not read-only changes the revision, as does every unlock.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags = 0);
    HRESULT Unlock();
    UINT Length() const { return static_cast<UINT>(bytes_.size()); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    uint64_t Revision() const { return revision_; }

private:
    std::vector<uint8_t> bytes_;
    UINT locks_ = 0;
    uint64_t revision_ = 0;
};

class MemoryVertexBuffer : public PooledObject<IDirect3DVertexBuffer9> {
public:
    MemoryVertexBuffer(std::shared_ptr<DeviceCore> core, UINT length, DWORD usage, DWORD fvf,
                       D3DPOOL pool);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    const BufferStore& Store() const { return store_; }
    DWORD Usage() const { return usage_; }

private:
    BufferStore store_;
    DWORD usage_;
    DWORD fvf_;
};

class MemoryIndexBuffer : public PooledObject<IDirect3DIndexBuffer9> {
public:
    MemoryIndexBuffer(std::shared_ptr<DeviceCore> core, UINT length, DWORD usage, D3DFORMAT format,
                      D3DPOOL pool);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    const BufferStore& Store() const { return store_; }
    DWORD Usage() const { return usage_; }
    D3DFORMAT Format() const { return format_; }

private:
    BufferStore store_;
    DWORD usage_;
    D3DFORMAT format_;
};

} // namespace plat::memd3d
