// One entity drawn many times with different transformations: each copy is a
// model instance. With vertex shader 3.0 the instances' matrices go to the
// device as a second vertex stream and the entity is drawn once; elsewhere it
// is moved to each instance and drawn once per instance.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quorvane {

class QVEntity;

class QVModelInstance {
public:
    QVModelInstance() { UpdateMatrix(); }

    void SetRotation(D3DXVECTOR3 degrees) { rotation = degrees; }
    void SetSpin(D3DXVECTOR3 s) { spin = s; }
    void SetTranslation(D3DXVECTOR3 t) { translation = t; }
    void SetScale(D3DXVECTOR3 s) { scale = s; }
    // matrix = scaling · yaw-pitch-roll · translation.
    void UpdateMatrix();

    D3DXVECTOR3 rotation{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 spin{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 translation{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
    D3DXMATRIX matrix;
    float instanceData[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

class QVInstanceBuffer : public QVEngineResource {
public:
    // Bytes of one instance in the stream: three matrix columns and the data.
    static constexpr int32_t kRecordSize = 64;

    QVInstanceBuffer() { type = QV_RESOURCE_INSTANCEBUFFER; }
    ~QVInstanceBuffer() override { Release(); }

    // Chooses the drawing, makes the stream (falling back to drawing per
    // instance when it cannot be made) and `n` fresh instances; a second call
    // starts over.
    void Allocate(long n, QVEntity* shown, int forceSoftware);
    // The instances' matrices into the stream (hardware drawing only).
    void UpdateMatrices();
    void Render();

    int32_t count = 0;
    int32_t allocatedCount = 0;
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    std::vector<std::unique_ptr<QVModelInstance>> instances;
    int32_t hardware = 0;
    QVEntity* entity = nullptr;

private:
    void Release();
};

} // namespace Quorvane
