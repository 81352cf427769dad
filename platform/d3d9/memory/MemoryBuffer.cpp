/*
 * Backs vertex and index buffers with a byte array that callers write through a locked pointer.
 * Both buffer classes pass Lock and Unlock to their BufferStore, which checks the range, counts
 * open locks and moves a revision that copies can compare. Their descriptions come from the
 * creation arguments and the store's length.
 */
#include "platform/d3d9/memory/MemoryBuffer.h"

namespace plat::memd3d {

HRESULT BufferStore::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    if (!data || offset > Length()) {
        return D3DERR_INVALIDCALL;
    }
    // The offset was checked first, so this cannot wrap below zero.
    const UINT available = Length() - offset;
    // With 100 bytes and offset 90, size 10 fits and 11 is refused. Offset 100 leaves nothing and
    // is refused too, though an empty store accepts offset 0.
    if (size > available || (available == 0 && Length() != 0)) {
        return D3DERR_INVALIDCALL;
    }
    *data = bytes_.data() + offset;
    ++locks_;
    if (!(flags & D3DLOCK_READONLY)) {
        ++revision_;
    }
    return D3D_OK;
}

HRESULT BufferStore::Unlock() {
    if (locks_ == 0) {
        return D3DERR_INVALIDCALL;
    }
    --locks_;
    // Writes happen between Lock and Unlock, so a copy made while the lock was open has to count
    // as stale.
    ++revision_;
    return D3D_OK;
}

MemoryVertexBuffer::MemoryVertexBuffer(std::shared_ptr<DeviceCore> core, UINT length, DWORD usage,
                                       DWORD fvf, D3DPOOL pool)
    : PooledObject(std::move(core), pool), store_(length), usage_(usage), fvf_(fvf) {}

HRESULT MemoryVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, Pool(), store_.Length(), fvf_};
    return D3D_OK;
}

HRESULT MemoryVertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    return store_.Lock(offset, size, data, flags);
}

HRESULT MemoryVertexBuffer::Unlock() {
    return store_.Unlock();
}

MemoryIndexBuffer::MemoryIndexBuffer(std::shared_ptr<DeviceCore> core, UINT length, DWORD usage,
                                     D3DFORMAT format, D3DPOOL pool)
    : PooledObject(std::move(core), pool), store_(length), usage_(usage), format_(format) {}

HRESULT MemoryIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {format_, D3DRTYPE_INDEXBUFFER, usage_, Pool(), store_.Length()};
    return D3D_OK;
}

HRESULT MemoryIndexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    return store_.Lock(offset, size, data, flags);
}

HRESULT MemoryIndexBuffer::Unlock() {
    return store_.Unlock();
}

} // namespace plat::memd3d
