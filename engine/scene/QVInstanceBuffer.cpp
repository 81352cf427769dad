/*
 * Draws one entity at many places, either in one instanced call fed by a vertex stream or by
 * moving the entity and drawing it in turn. Allocate picks the path and creates the instances; for
 * the stream, the caller then sets their transformations, calls UpdateMatrix on them and
 * UpdateMatrices on the buffer before Render. The second path reads the instances' vectors
 * directly and needs neither matrix step.
 */
#include "engine/scene/QVInstanceBuffer.h"

#include "engine/core/QVEngine.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSegment.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Quorvane {
namespace {

constexpr int32_t kShaderModel3 = 3;

} // namespace

// The setters leave `matrix` stale until this runs. Vectors are rows here, so scaling applies
// first and translation last, unscaled and unturned.
void QVModelInstance::UpdateMatrix() {
    D3DXMATRIX s;
    D3DXMATRIX r;
    D3DXMATRIX t;
    QVEngine::MatrixScale(&s, &scale);
    QVEngine::MatrixRotate(&r, &rotation);
    QVEngine::MatrixTranslate(&t, &translation);
    matrix = s * r * t;
}

void QVInstanceBuffer::Release() {
    if (vertexBuffer) {
        vertexBuffer->Release();
        vertexBuffer = nullptr;
    }
    instances.clear();
}

void QVInstanceBuffer::Allocate(long n, QVEntity* shown, int forceSoftware) {
    Release();
    count = allocatedCount = static_cast<int32_t>(n);
    entity = shown;
    const int32_t profile = QV.capabilities.GetVertexShaderProfile();
    hardware = profile > kShaderModel3 && !forceSoftware ? 1 : hardware;
    // A count of zero or less is tested first, so it does not reach the cast to UINT. A failure
    // here clears `hardware`, which sends Render down the per-instance path.
    if (hardware &&
        (n <= 0 || !QV.device ||
         FAILED(QV.device->CreateVertexBuffer(static_cast<UINT>(n) * kRecordSize, 0, 0,
                                              D3DPOOL_MANAGED, &vertexBuffer, nullptr)))) {
        vertexBuffer = nullptr;
        hardware = 0;
        QV.LogMessage(QV_LOG_WARNING, "Allocate: no instance stream; drawing per instance");
    }
    if (hardware && entity && entity->object) {
        for (const auto& segment : entity->object->segments) {
            segment->flags |= QV_SEGMENT_NEVER_CULLED;
        }
    } else if (!hardware && !forceSoftware) {
        char line[64];
        std::snprintf(line, sizeof line, "Shader model too old for instancing support! %d",
                      profile);
        QV.log.AddString(line);
    }
    for (long i = 0; i < n; ++i) {
        instances.push_back(std::make_unique<QVModelInstance>());
    }
}

void QVInstanceBuffer::UpdateMatrices() {
    if (!hardware || !vertexBuffer) {
        return;
    }
    void* bytes = nullptr;
    if (FAILED(vertexBuffer->Lock(0, 0, &bytes, 0))) {
        return;
    }
    auto* out = static_cast<float*>(bytes);
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(instances.size()); ++i) {
        const D3DXMATRIX& m = instances[static_cast<size_t>(i)]->matrix;
        // The record holds the matrix's first three columns as rows, so a translation of (5, 6, 7)
        // lands in floats 3, 7 and 11. The fourth column is constant for these transformations and
        // is left out; `instanceData` fills floats 12 to 15.
        const float record[16] = {m._11, m._21, m._31, m._41, m._12, m._22, m._32, m._42,
                                  m._13, m._23, m._33, m._43, 0.0f,  0.0f,  0.0f,  0.0f};
        std::memcpy(out, record, sizeof record);
        std::memcpy(out + 12, instances[static_cast<size_t>(i)]->instanceData, sizeof(float) * 4);
        out += 16;
    }
    vertexBuffer->Unlock();
}

void QVInstanceBuffer::Render() {
    if (!entity) {
        return;
    }
    QVRenderElement& element = *entity;
    if (hardware) {
        QV.SetHardwareInstancing(count, vertexBuffer, kRecordSize);
        element.Transform();
        element.Render();
        QV.SetHardwareInstancing(0, nullptr, 0);
        // Later draws are single again.
        if (QV.device) {
            QV.device->SetStreamSourceFreq(0, 1);
            QV.device->SetStreamSourceFreq(1, 1);
        }
        return;
    }
    QV.settings.vertexShaders = 0;
    const int32_t drawn = std::min(count, static_cast<int32_t>(instances.size()));
    // The entity is left with the last drawn instance's position, rotation and scale.
    for (int32_t i = 0; i < drawn; ++i) {
        const QVModelInstance& instance = *instances[static_cast<size_t>(i)];
        element.SetPosition(instance.translation);
        element.SetRotation(instance.rotation);
        element.SetScale(instance.scale);
        element.Transform();
        element.Render();
    }
    QV.settings.vertexShaders = 1;
}

} // namespace Quorvane
