// Vertex and index buffers made on the hub's device in the managed pool.
#include "engine/core/QVEngine.h"

namespace Quorvane {
namespace {

// Compared with the vertex count only when 32-bit indices are off: 65535 vertices use indices 0 to
// 65534, which fit in 16 bits.
constexpr int32_t kMaxSixteenBitVertices = 65535;

} // namespace

IDirect3DVertexBuffer9* QVEngine::MakeVertexBuffer(int32_t fvf, int32_t stride, int32_t count,
                                                   int32_t software) {
    // A mesh too large for 16-bit indices yields null with no FatalError, unlike a failed creation
    // below, so callers must test the result.
    if (!settings.indices32 && count > kMaxSixteenBitVertices) {
        return nullptr;
    }
    DWORD usage = settings.writeOnlyBuffers ? D3DUSAGE_WRITEONLY : 0;
    // CreateDevice sets hardwareTransform, so a buffer made before SetMode would get its usage
    // from an old value.
    if (!capabilities.hardwareTransform || software) {
        usage |= D3DUSAGE_SOFTWAREPROCESSING;
    }
    if (capabilities.nPatches && settings.nPatches) {
        usage |= D3DUSAGE_NPATCHES;
    }
    // An odd fvf means the buffer has no fixed-function format and passes 0; an even one, such as
    // 0x112, goes through unchanged.
    const DWORD format = (fvf & 1) ? 0 : static_cast<DWORD>(fvf);
    const UINT length = static_cast<UINT>(stride) * static_cast<UINT>(count);
    IDirect3DVertexBuffer9* buffer = nullptr;
    const HRESULT result =
        device->CreateVertexBuffer(length, usage, format, D3DPOOL_MANAGED, &buffer, nullptr);
    if (FAILED(result)) {
        FatalError(GetErrorString(result), "MakeVertexBuffer");
        return nullptr;
    }
    return buffer;
}

IDirect3DIndexBuffer9* QVEngine::MakeIndexBuffer(int32_t count, int32_t software) {
    DWORD usage = settings.writeOnlyBuffers ? D3DUSAGE_WRITEONLY : 0;
    if (!capabilities.hardwareTransform || software) {
        usage |= D3DUSAGE_SOFTWAREPROCESSING;
    }
    if (capabilities.nPatches && settings.nPatches) {
        usage |= D3DUSAGE_NPATCHES;
    }
    const bool wide = settings.indices32 != 0;
    // Element size and D3DFMT must both follow wide: 300 indices take 600 bytes at 16 bits and
    // 1200 at 32.
    const UINT length = static_cast<UINT>(count) * (wide ? 4u : 2u);
    IDirect3DIndexBuffer9* buffer = nullptr;
    const HRESULT result = device->CreateIndexBuffer(
        length, usage, wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer, nullptr);
    if (FAILED(result)) {
        FatalError(GetErrorString(result), "MakeIndexBuffer");
        return nullptr;
    }
    return buffer;
}

} // namespace Quorvane
