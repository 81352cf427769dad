// Buffer locking and release, the stream bindings with their cache, the
// switch between hardware and software vertex processing, the fixed-function
// material, the bone palette and the tangent-space basis of a mesh.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quorvane {

namespace {

// Fifteen floats, matching the field offsets below: the last field starts at float 12 and takes
// three.
constexpr UINT kTangentVertexBytes = 60;

// The input is blue first on a scale of 0 to 255, while Direct3D wants red first on a scale of 0
// to 1: {0, 128, 255, 255} gives red 1, green about 0.5, blue 0 and alpha 1.
D3DCOLORVALUE Colour(const float bgra[4]) {
    constexpr float kScale = 1.0f / 255.0f;
    return {bgra[2] * kScale, bgra[1] * kScale, bgra[0] * kScale, bgra[3] * kScale};
}

// Offsets of a tangent-space vertex's fields, in floats.
enum TangentField { kPosition = 0, kS = 3, kU = 7, kV = 8, kT = 9, kSxT = 12 };

D3DXVECTOR3 Vec(const float* v) {
    return {v[0], v[1], v[2]};
}

void Store(float* at, const D3DXVECTOR3& v) {
    at[0] = v.x;
    at[1] = v.y;
    at[2] = v.z;
}

// Adds one triangle's texture directions to its three corners. For each axis, the normal of the
// plane through (coordinate, u, v) gives the change of that coordinate along u as -n.y / n.x and
// along v as -n.z / n.x. If x grows by 1 where u grows by 1, the normal is (1, -1, 0) and S gains
// 1 in x. Corners shared by several triangles collect the sum.
void AccumulateTriangle(float* a, float* b, float* c) {
    for (int k = 0; k < 3; ++k) {
        const D3DXVECTOR3 e1{b[kPosition + k] - a[kPosition + k], b[kU] - a[kU], b[kV] - a[kV]};
        const D3DXVECTOR3 e2{c[kPosition + k] - a[kPosition + k], c[kU] - a[kU], c[kV] - a[kV]};
        D3DXVECTOR3 n;
        D3DXVec3Cross(&n, &e1, &e2);
        // n.x is the triangle's doubled area in texture space. It is near 0 when the corners'
        // texture coordinates coincide or lie on a line, and dividing by it would blow up.
        if (std::fabs(n.x) > 1e-12f) {
            for (float* v : {a, b, c}) {
                v[kS + k] -= n.y / n.x;
                v[kT + k] -= n.z / n.x;
            }
        }
    }
}

void FinishVertex(float* v) {
    D3DXVECTOR3 s = Vec(v + kS);
    D3DXVECTOR3 t = Vec(v + kT);
    D3DXVec3Normalize(&s, &s);
    D3DXVec3Normalize(&t, &t);
    D3DXVECTOR3 sxt;
    D3DXVec3Cross(&sxt, &s, &t);
    D3DXVec3Normalize(&sxt, &sxt);
    if (D3DXVec3Dot(&sxt, &s) < 0.0f) {
        sxt = -sxt;
    }
    Store(v + kS, s);
    Store(v + kT, t);
    Store(v + kSxT, sxt);
}

} // namespace

// Offset and size 0 lock the whole buffer. The caller must pair this with UnlockVertexBuffer
// before drawing from it.
void* QVEngine::LockVertexBuffer(IDirect3DVertexBuffer9* buffer) {
    void* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    return data;
}

// Locks the given number of bytes from the start; 0 means the whole buffer in Direct3D 9.
void* QVEngine::LockIndexBuffer(IDirect3DIndexBuffer9* buffer, int32_t bytes) {
    void* data = nullptr;
    buffer->Lock(0, static_cast<UINT>(bytes), &data, 0);
    return data;
}

void QVEngine::UnlockVertexBuffer(IDirect3DVertexBuffer9* buffer) {
    buffer->Unlock();
}

void QVEngine::UnlockIndexBuffer(IDirect3DIndexBuffer9* buffer) {
    buffer->Unlock();
}

void QVEngine::FreeVertexBuffer(IDirect3DVertexBuffer9* buffer) {
    if (buffer) {
        buffer->Release();
    }
}

void QVEngine::FreeIndexBuffer(IDirect3DIndexBuffer9* buffer) {
    if (buffer) {
        buffer->Release();
    }
}

// Forgets the bindings without touching the device; RestoreStreams then has nothing to bind until
// SetStreamSource is used again.
void QVEngine::InitializeStreams() {
    std::fill(std::begin(streamCache), std::end(streamCache), QVStreamCacheEntry{});
}

// Empty entries are passed over, so a stream with nothing cached keeps whatever the device holds.
void QVEngine::RestoreStreams() {
    for (UINT stream = 0; stream < 16 && device; ++stream) {
        const QVStreamCacheEntry& entry = streamCache[stream];
        if (entry.buffer) {
            device->SetStreamSource(stream, entry.buffer, 0, static_cast<UINT>(entry.stride));
        }
    }
}

// Chooses software or hardware vertex processing and says whether the request can be met. The
// answer is 0 in one case: a shader is wanted, software is not forced and the card has no vertex
// shaders. Forced software answers 1 because Direct3D runs vertex shaders on the processor
// whatever the card.
int32_t QVEngine::SetVertexProcessing(int32_t usesShader, int32_t forceSoftware) {
    int32_t software = 0;
    int32_t answer = 1;
    if (forceSoftware) {
        software = 1;
    } else if (usesShader) {
        // Version codes have their top bit set and are negative as signed numbers, hence the
        // unsigned comparison.
        answer = static_cast<DWORD>(capabilities.vertexShaderVersion) >= D3DVS_VERSION(1, 0);
    } else {
        software = capabilities.hardwareTransform ? 0 : 1;
    }
    // The device is switched only on a change, and the streams are bound again straight after it.
    if (software != softwareVertexProcessing && device) {
        device->SetSoftwareVertexProcessing(software);
        RestoreStreams();
        softwareVertexProcessing = software;
    }
    return answer;
}

void QVEngine::SetD3DMaterial(const QVMaterial* material) {
    d3dMaterial = {};
    d3dMaterial.Diffuse = Colour(material->diffuse);
    // White ambient lets the scene's ambient light through unscaled. The emissive colour stays 0
    // from the clearing above.
    d3dMaterial.Ambient = {1.0f, 1.0f, 1.0f, 0.0f};
    d3dMaterial.Specular = Colour(material->specular);
    d3dMaterial.Power = material->power;
    if (device) {
        device->SetMaterial(&d3dMaterial);
    }
    // A power of 0 turns highlights off, whatever the specular colour.
    SetRenderState(D3DRS_SPECULARENABLE, material->power != 0.0f ? 1 : 0);
}

// Loads one matrix per palette slot into the vertex shader registers. It does nothing unless both
// the deformed mesh's bind matrices and the skinning bones' transforms are there.
void QVEngine::SetMatrixPalette(const QV_MATRIXPALETTE* palette) {
    if (!palette || !deformedMesh || !deformedMesh->bindMatrices || !skinningBones ||
        !skinningBones->object || !skinningBones->segmentTransforms) {
        return;
    }
    // The smaller count guards both arrays, since a bone number indexes each of them.
    const int32_t bones =
        std::min(deformedMesh->bindMatrixCount, skinningBones->object->GetNumSegments());
    for (int32_t slot = 0; slot < palette->count; ++slot) {
        const int32_t bone = palette->bones[slot];
        // A slot takes three registers: with a first register of 10, slot 2 uses 16 to 18.
        const int32_t reg = palette->firstRegister + 3 * slot;
        if (reg < 0 || reg + 3 > kShaderRegisters) {
            LogMessage(QV_LOG_WARNING, "Register %d out of range: matrix palette", reg);
            return;
        }
        if (bone < 0 || bone >= bones) {
            // A bone out of range leaves its slot's registers with their former contents, and
            // later slots are still loaded.
            continue;
        }
        // Direct3D multiplies row vectors from the left, so the bind matrix acts first and the
        // bone's world transform second.
        const D3DXMATRIX bound =
            deformedMesh->bindMatrices[bone] * skinningBones->segmentTransforms[bone].worldMatrix;
        D3DXMATRIX rows;
        MatrixTranspose(&bound, &rows);
        // Three rows of the transposed matrix are enough, because the fourth would be 0, 0, 0, 1
        // for a matrix that just rotates, scales and moves. The engine's register copy is written
        // first and the device is fed from it.
        std::memcpy(vertexShaderConstants[reg], &rows.m[0][0], 3 * sizeof rows.m[0]);
        if (device) {
            device->SetVertexShaderConstantF(static_cast<UINT>(reg), vertexShaderConstants[reg], 3);
        }
    }
}

// Computes S, T and their cross product for each vertex of a triangle list, in place. The vertices
// must have the 60-byte layout, which is not checked. If a description or a lock fails, the
// buffers stay as they were.
void QVEngine::CreateBasisVectors(IDirect3DVertexBuffer9* vertices,
                                  IDirect3DIndexBuffer9* indices) {
    D3DVERTEXBUFFER_DESC vertexDesc{};
    D3DINDEXBUFFER_DESC indexDesc{};
    if (!vertices || !indices || FAILED(vertices->GetDesc(&vertexDesc)) ||
        FAILED(indices->GetDesc(&indexDesc)) ||
        (indexDesc.Format != D3DFMT_INDEX16 && indexDesc.Format != D3DFMT_INDEX32)) {
        return;
    }
    void* vertexData = nullptr;
    void* indexData = nullptr;
    if (FAILED(vertices->Lock(0, 0, &vertexData, 0))) {
        return;
    }
    if (FAILED(indices->Lock(0, 0, &indexData, 0))) {
        // The vertex buffer is already locked at this point and would stay so without this.
        vertices->Unlock();
        return;
    }
    // A remainder is dropped: 150 bytes count as two vertices.
    const UINT vertexCount = vertexDesc.Size / kTangentVertexBytes;
    const UINT indexBytes = indexDesc.Format == D3DFMT_INDEX32 ? 4 : 2;
    const UINT indexCount = indexDesc.Size / indexBytes;
    auto* base = static_cast<uint8_t*>(vertexData);
    const auto vertexAt = [&](UINT i) {
        return reinterpret_cast<float*>(base + static_cast<size_t>(i) * kTangentVertexBytes);
    };
    const auto indexAt = [&](UINT i) -> UINT {
        if (settings.indices32) {
            uint32_t value = 0;
            std::memcpy(&value, static_cast<uint8_t*>(indexData) + i * 4, 4);
            return value;
        }
        uint16_t value = 0;
        std::memcpy(&value, static_cast<uint8_t*>(indexData) + i * 2, 2);
        return value;
    };
    // The triangles add to these fields, so left-over values would end up in the sums.
    for (UINT i = 0; i < vertexCount; ++i) {
        Store(vertexAt(i) + kS, {});
        Store(vertexAt(i) + kT, {});
    }
    // The count by the width that indexAt reads. The loop stops at the smaller of the two counts,
    // so reading stays inside the buffer even if the setting and the buffer's format differ.
    const UINT readable = settings.indices32 ? indexDesc.Size / 4 : indexDesc.Size / 2;
    // One or two indices left at the end make no triangle and are ignored. Adding 2 to i, not
    // taking it from the count, keeps an empty buffer from wrapping around.
    for (UINT i = 0; i + 2 < std::min(indexCount, readable); i += 3) {
        const UINT a = indexAt(i), b = indexAt(i + 1), c = indexAt(i + 2);
        // A triangle with an index past the last vertex is skipped whole.
        if (a < vertexCount && b < vertexCount && c < vertexCount) {
            AccumulateTriangle(vertexAt(a), vertexAt(b), vertexAt(c));
        }
    }
    // Runs after the last triangle, since scaling a vertex to unit length earlier would distort
    // the sum.
    for (UINT i = 0; i < vertexCount; ++i) {
        FinishVertex(vertexAt(i));
    }
    indices->Unlock();
    vertices->Unlock();
}

} // namespace Quorvane
