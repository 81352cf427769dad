// A small particle list drawn as Direct3D point sprites: points with a
// position, velocity and colour age, fall under gravity, retire at a time
// limit and may be recoloured along a cycle of up to eight colour keys; all
// live points are drawn with one call from the list's vertex buffer.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane {

class QVRenderStyle;
class QVTexture;

struct QV_POINTSPRITE {
    uint8_t live;
    float x, y, z;
    float vx, vy, vz;
    float age;
    uint32_t colour;
};

class QVPointSpriteList : public QVEngineResource {
public:
    static constexpr int32_t kColourKeys = 8;

    QVPointSpriteList();
    ~QVPointSpriteList() override;

    // The point array and a vertex buffer of one 16-byte vertex per point.
    void SetMaxSprites(long count);
    void SetLocation(D3DXVECTOR3 position);
    void SetTimeLimit(float seconds) { timeLimit = seconds; }
    void SetSize(float pixels) { size = pixels; }
    void SetGravity(D3DXVECTOR3 g) { gravity = g; }
    void SetRenderStyle(QVRenderStyle* style) { renderStyle = style; }
    void SetTexture(QVTexture* texture);
    // The cycle's switch and key count (at most eight keys are used).
    void SetColorCycle(long on, long keys);
    // One key; indexes outside 0..7 are ignored.
    void SetColor(long key, uint8_t red, uint8_t green, uint8_t blue, float time);
    // Takes the first slot not live; dropped when every slot is live.
    void Add(D3DXVECTOR3 position, D3DXVECTOR3 velocity, unsigned long colour);
    // Ages, moves, retires and recolours the points, then writes the live
    // ones into the vertex buffer.
    void Update(float seconds);
    void Render();

    // The colour of the cycle at that age.
    uint32_t CycleColour(float age) const;

    int32_t colourCycle = 0;
    uint8_t keyBlue[kColourKeys] = {};
    uint8_t keyGreen[kColourKeys] = {};
    uint8_t keyRed[kColourKeys] = {};
    float keyTime[kColourKeys] = {};
    IDirect3DBaseTexture9* d3dTexture = nullptr;
    QVTexture* texture = nullptr;
    D3DXVECTOR3 gravity{0.0f, 0.0f, 0.0f};
    QV_POINTSPRITE* points = nullptr;
    int32_t maxPoints = 0;
    int32_t keyCount = 0;
    int32_t highWater = 0;
    float size = 0.0f;
    float timeLimit = 0.0f;
    QVRenderStyle* renderStyle = nullptr;
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    D3DXMATRIX matrix;
    int32_t liveCount = 0;
};

} // namespace Quorvane
