/*
 * Lays a rectangular picture on the terrain as a small mesh whose points sit on the height grid,
 * and draws it over the ground with a depth bias. Initialize fixes the mesh size and fills the
 * indices once; SetPosition then sets the covered rectangle and marks the decal dirty. Update
 * rewrites the vertices when the decal is dirty or the terrain modified, and fades the alpha that
 * Render hands to the material. Vertices hold world coordinates, so Render's translation serves
 * only the wrapping world.
 */
#include "engine/world/terrain/QVTerrainDecal.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/world/terrain/QVTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quorvane {
namespace {

// As many vertices as 16-bit indices can address, 0 to 65535.
constexpr int32_t kMaxDecalVertices = 65536;
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

float Truncated(float value) {
    return std::trunc(value);
}

// The grid index of point k of `count` along an axis from `low` to `high`.
long AxisIndex(int32_t k, int32_t count, float low, float high, int32_t cell) {
    // The cast rounds towards zero, so a negative start goes one cell further out: -12 with cell 8
    // gives -1, then -2.
    const long first = static_cast<long>(low / static_cast<float>(cell)) - (low < 0.0f ? 1 : 0);
    // The last point is pinned beyond the far edge, so the rectangle is covered even when the
    // count falls short. From 15 to 32 with cell 8, four points get 1, 2, 3 and 5, that is 8 to
    // 40.
    if (k == count - 1) {
        return static_cast<long>(high / static_cast<float>(cell)) + 1;
    }
    return first + k;
}

} // namespace

QVTerrainDecal::QVTerrainDecal() {
    type = QV_RESOURCE_TERRAINDECAL;
}

QVTerrainDecal::~QVTerrainDecal() = default;

// At least 1, also without a terrain, because sizes and positions are divided by it.
int32_t QVTerrainDecal::CellSize() const {
    return terrain ? std::max(terrain->cellSize, 1) : 1;
}

void QVTerrainDecal::Initialize(float newWidth, float newDepth) {
    const float cell = static_cast<float>(CellSize());
    const auto usable = [](float size) { return std::isfinite(size) && size >= 0.0f; };
    // Tested in floating point before any conversion to int, so NaN, infinite, negative and
    // oversized values stop here and leave the decal as it was.
    if (!usable(newWidth) || !usable(newDepth) ||
        (newWidth / cell + 2.0f) * (newDepth / cell + 2.0f) > kMaxDecalVertices + 0.0f) {
        QV.LogMessage(QV_LOG_ERROR, "Decal %s: size %g x %g cannot be laid", name.c_str(),
                      static_cast<double>(newWidth), static_cast<double>(newDepth));
        return;
    }
    SetSize(newWidth, newDepth);
    // One point more than the cells need, plus one for an unaligned position: 64 × 64 with cell 8
    // gives 10 × 10 points and 6 × 9 × 9 = 486 indices.
    columns = std::max(static_cast<int32_t>(width / cell) + 2, 2);
    rows = std::max(static_cast<int32_t>(depth / cell) + 2, 2);
    mesh = std::make_unique<QVVertexBuffer>();
    mesh->fvf = kDecalVertexFormat;
    mesh->vertexStride = kDecalVertexStride;
    mesh->vertexCount = columns * rows;
    mesh->indexCount = 6 * (rows - 1) * (columns - 1);
    mesh->indexBits = 16;
    const int32_t software = QV.settings.pipelineMode == 0 ? 1 : 0;
    mesh->softwareProcessing = software;
    if (QV.device) {
        mesh->vertexBuffer = QV.MakeVertexBuffer(kDecalVertexFormat, kDecalVertexStride,
                                                 mesh->vertexCount, software);
        QV.device->CreateIndexBuffer(static_cast<UINT>(mesh->indexCount) * 2,
                                     software ? D3DUSAGE_SOFTWAREPROCESSING : 0, D3DFMT_INDEX16,
                                     D3DPOOL_MANAGED, &mesh->indexBuffer, nullptr);
        FillIndices();
    }
    created = QV.timer.GetTotal();
}

// Writes two triangles per cell, split along the diagonal from (r, c) to (r + 1, c + 1); with ten
// columns the first cell is 0, 10, 11 and 0, 11, 1. The numbering relies on UpdateHeights writing
// the vertices row by row.
void QVTerrainDecal::FillIndices() {
    void* locked = nullptr;
    if (!mesh->indexBuffer || FAILED(mesh->indexBuffer->Lock(0, 0, &locked, 0))) {
        return;
    }
    auto* index = static_cast<uint16_t*>(locked);
    const int32_t w = columns;
    for (int32_t r = 0; r + 1 < rows; ++r) {
        for (int32_t c = 0; c + 1 < columns; ++c) {
            const uint16_t corner[6] = {
                static_cast<uint16_t>(r * w + c),           static_cast<uint16_t>((r + 1) * w + c),
                static_cast<uint16_t>((r + 1) * w + c + 1), static_cast<uint16_t>(r * w + c),
                static_cast<uint16_t>((r + 1) * w + c + 1), static_cast<uint16_t>(r * w + c + 1)};
            std::memcpy(index, corner, sizeof corner);
            index += 6;
        }
    }
    mesh->indexBuffer->Unlock();
}

void QVTerrainDecal::SetSize(float newWidth, float newDepth) {
    width = newWidth;
    depth = newDepth;
    halfWidth = newWidth * 0.5f;
    halfDepth = newDepth * 0.5f;
}

// Uses the half sizes, so SetSize must have run before; a later size change reaches the bounds
// only through another call here. The height is dropped because UpdateHeights reads it from the
// terrain.
void QVTerrainDecal::SetPosition(D3DXVECTOR3 p) {
    position = D3DXVECTOR3(p.x, 0.0f, p.z);
    minX = p.x - halfWidth;
    maxX = p.x + halfWidth;
    minZ = p.z - halfDepth;
    maxZ = p.z + halfDepth;
    dirty = 1;
}

void QVTerrainDecal::UpdateHeights() {
    void* locked = nullptr;
    if (!terrain || !mesh || !mesh->vertexBuffer ||
        FAILED(mesh->vertexBuffer->Lock(0, 0, &locked, 0))) {
        return;
    }
    auto* vertex = static_cast<QV_DECAL_VERTEX*>(locked);
    const int32_t cell = CellSize();
    const float angle = rotation * kDegreesToRadians;
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    for (int32_t j = 0; j < rows; ++j) {
        // Grid columns run along z and grid rows along x, while the mesh's own rows follow z.
        const long column = AxisIndex(j, rows, minZ, maxZ, cell);
        for (int32_t i = 0; i < columns; ++i, ++vertex) {
            const long row = AxisIndex(i, columns, minX, maxX, cell);
            vertex->x = static_cast<float>(row * cell);
            // Heights count in 256ths of heightScale: 25600 with a scale of 1 stands at 100, plus
            // lift.
            vertex->y = static_cast<float>(terrain->GetHeightmap(row, column)) *
                            terrain->heightScale / 256.0f +
                        lift;
            vertex->z = static_cast<float>(column * cell);
            const D3DXVECTOR3 n = terrain->GetNormal(column, row);
            vertex->nx = n.x;
            vertex->ny = n.y;
            vertex->nz = n.z;
            // Border vertices can lie outside the rectangle, so their coordinates may leave 0..1;
            // Render clamps the texture for that.
            const float dx = Truncated(vertex->x - minX);
            const float dz = Truncated(vertex->z - minZ);
            if (rotation == 0.0f) {
                vertex->u = dx / width;
                vertex->v = dz / depth;
                continue;
            }
            // Turns only the texture, about the decal's centre; the mesh stays on the grid. At 90
            // degrees and size 64, the point (64, 32) gives u 0.5 and v 1.
            const float a = Truncated(dx - halfWidth);
            const float b = Truncated(dz - halfDepth);
            vertex->u = Truncated(Truncated(a * cosine - b * sine) + halfWidth) / width;
            vertex->v = Truncated(Truncated(b * cosine + a * sine) + halfDepth) / depth;
        }
    }
    mesh->vertexBuffer->Unlock();
}

void QVTerrainDecal::Update(float elapsed) {
    if (dirty || (terrain && terrain->modified)) {
        UpdateHeights();
    }
    if (alphaFade != 0.0f) {
        alpha += alphaFade * elapsed;
    }
    // Keeps alpha within what Render's cast to a byte can hold.
    alpha = std::clamp(alpha, 0.0f, 255.0f);
    dirty = 0;
}

void QVTerrainDecal::Render() {
    if (!mesh || !mesh->vertexBuffer || !material || !QV.device) {
        return;
    }
    D3DXVECTOR3 fixed = position;
    if (terrain) {
        terrain->PointCoordinateFix(&fixed);
    }
    D3DXMATRIX world;
    // Only the shift to the copy nearest the camera: a decal at 4000 that is fixed to -96 moves by
    // -4096.
    const D3DXVECTOR3 offset(fixed.x - position.x, 0.0f, fixed.z - position.z);
    QVEngine::MatrixTranslate(&world, &offset);
    QV.SetWorldTransform(&world);
    // Set just before the material is applied, so decals sharing a material each draw with their
    // own alpha.
    material->SetAlpha(static_cast<uint8_t>(alpha));
    QV.currentMaterial = material;
    QV.SetD3DMaterial(material);
    QV.SelectTextureStages(material);
    QV.RunRenderMethodSetup(material->renderMethod);
    // Set after the material's own setup, so that this cannot override the clamping.
    QV.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    QV.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    QV.device->SetVertexShader(nullptr);
    QV.device->SetPixelShader(nullptr);
    DWORD biasBits = 0;
    // The render state takes a DWORD that holds the float's bits; a plain conversion would lose
    // the fraction.
    std::memcpy(&biasBits, &bias, sizeof biasBits);
    QV.SetRenderState(D3DRS_DEPTHBIAS, biasBits);
    // Decals are still depth-tested by the current state but leave the depth buffer unchanged.
    QV.SetRenderState(D3DRS_ZWRITEENABLE, 0);
    QV.device->SetFVF(kDecalVertexFormat);
    QV.SetStreamSource(0, mesh->vertexBuffer, kDecalVertexStride);
    mesh->Render();
    // These states go back to fixed values, not to those found on entry.
    QV.SetRenderState(D3DRS_DEPTHBIAS, 0);
    QV.SetRenderState(D3DRS_ZWRITEENABLE, 1);
    QV.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    QV.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
}

} // namespace Quorvane
