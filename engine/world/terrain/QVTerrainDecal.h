// A textured rectangle laid onto the terrain: a small grid mesh on the
// terrain's own grid points, lifted a little, with texture coordinates that
// place and rotate the texture over the rectangle. Its terrain owns it.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "engine/core/QVVertexBuffer.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <memory>

namespace Quorvane {

class QVMaterial;
class QVTerrain;

inline constexpr int32_t kDecalVertexFormat = 338;
inline constexpr int32_t kDecalVertexStride = 36;

struct QV_DECAL_VERTEX {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;
    float u, v;
};

class QVTerrainDecal : public QVEngineResource {
public:
    QVTerrainDecal();
    ~QVTerrainDecal() override;

    // The size and the mesh: at least 2 × 2 grid points. A negative or
    // non-finite size, or a grid over 65536 points (16-bit indices), is
    // refused with an ERROR line and leaves the decal without a mesh.
    void Initialize(float width, float depth);
    void SetSize(float width, float depth);
    // Keeps y at 0.
    void SetPosition(D3DXVECTOR3 position);
    void SetRotation(float degrees) { rotation = degrees; }
    void SetBias(float value) { bias = value; }
    void SetAlpha(float value) { alpha = value; }
    void SetAlphaFade(float value) { alphaFade = value; }
    void SetGroup(long value) { group = static_cast<int32_t>(value); }
    // Heights again when moved or the terrain was edited; the fade.
    void Update(float elapsed);
    void UpdateHeights();
    void Render();

    std::unique_ptr<QVVertexBuffer> mesh;
    QVMaterial* material = nullptr;
    float width = 0.0f;
    float depth = 0.0f;
    float lift = 100.0f;
    float halfWidth = 0.0f;
    float halfDepth = 0.0f;
    int32_t columns = 0;
    int32_t rows = 0;
    float bias = 20.0f;
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    float minX = 0.0f;
    float minZ = 0.0f;
    float maxX = 0.0f;
    float maxZ = 0.0f;
    float alpha = 255.0f;
    float alphaFade = 0.0f;
    float rotation = 0.0f;
    int32_t dirty = 0;
    int32_t visible = 0;
    float created = 0.0f;
    int32_t group = 0;
    QVTerrain* terrain = nullptr;

private:
    int32_t CellSize() const;
    void FillIndices();
};

} // namespace Quorvane
