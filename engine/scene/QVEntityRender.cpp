// Drawing an entity after its transformation: through the hardware pipeline
// (a world matrix and Direct3D lights per segment, then the segment's
// buffers) when the engine runs it and the object has buffers, otherwise
// through the software pipeline, which gets each visible segment's faces and
// camera-space vertices with the scene lights prepared in the segment's frame.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {
namespace {

// Device light indices, and so light-cache entries, exist for these list
// positions only.
constexpr int32_t kDeviceLights = 16;

// The segment's extra texture layers, as the pipeline reads them.
void PublishLayers(QVSegment* segment) {
    QV.extraLayerCount = segment->layerCount;
    // With no layers the table becomes null, so that the previous segment's layers are not left
    // published.
    QV.extraLayerTable = segment->layerCount >= 1 ? segment->layers : nullptr;
}

void DisableLight(int32_t index) {
    // The range check comes first because the cache has no entry beyond kDeviceLights. The device
    // is called only when the cache does not already say off.
    if (index < kDeviceLights && QV.lightEnableCache[index] != 0) {
        QV.device->LightEnable(static_cast<DWORD>(index), FALSE);
        QV.lightEnableCache[index] = 0;
    }
}

D3DXVECTOR3 Normalised(const D3DXVECTOR3& v, float* length) {
    *length = D3DXVec3Length(&v);
    // A zero vector comes back unchanged with length 0, which avoids the division and lets the
    // caller detect the case.
    return *length != 0.0f ? v / *length : v;
}

// The Direct3D record of a scene light seen from the point o; false when the
// light gives no device light there.
bool DescribeLight(QVLight* light, const D3DXVECTOR3& o, D3DLIGHT9* out) {
    *out = D3DLIGHT9{};
    // Strength is multiplied into the colour, as the record has no field for it: 0.5 at strength 2
    // becomes 1.0.
    out->Diffuse = {light->color[0] * light->strength, light->color[1] * light->strength,
                    light->color[2] * light->strength, 0.0f};
    out->Specular = {1.0f, 1.0f, 1.0f, 1.0f};
    float length = 0.0f;
    switch (light->type) {
    // The light has a position but is given to the device as parallel light, with its direction
    // worked out anew for each segment. From (0, 10, 0) to a segment at the origin, the direction
    // is (0, -1, 0) and the length 10.
    case QV_LIGHT_POINT_DIRECTIONAL: {
        const D3DXVECTOR3 direction = Normalised(o - light->position, &length);
        // A light exactly at the segment's point has no direction to shine in, so it gives no
        // device light.
        if (length == 0.0f) {
            return false;
        }
        // These fields live in the shared light, so the next segment lit overwrites them.
        light->distance = length;
        light->hardwareDirection = direction;
        out->Type = D3DLIGHT_DIRECTIONAL;
        out->Direction = direction;
        return true;
    }
    // Both types share position, range and attenuation; only the spot adds its cone and the
    // direction towards its target.
    case QV_LIGHT_POINT:
    case QV_LIGHT_SPOT:
        out->Type = light->type == QV_LIGHT_POINT ? D3DLIGHT_POINT : D3DLIGHT_SPOT;
        out->Position = light->position;
        out->Range = light->falloff;
        out->Attenuation0 = light->attenuation[0];
        out->Attenuation1 = light->attenuation[1];
        out->Attenuation2 = light->attenuation[2];
        if (light->type == QV_LIGHT_SPOT) {
            out->Theta = light->coneInner;
            out->Phi = light->coneOuter;
            out->Falloff = 1.0f;
            const D3DXVECTOR3 direction = Normalised(light->target - light->position, &length);
            if (length != 0.0f) {
                light->distance = length;
            }
            light->hardwareDirection = direction;
            out->Direction = direction;
        }
        return true;
    case QV_LIGHT_DIRECTIONAL:
        light->hardwareDirection = light->direction;
        out->Type = D3DLIGHT_DIRECTIONAL;
        out->Direction = light->direction;
        return true;
    default:
        return false;
    }
}

} // namespace

void QVEntity::Render() {
    // RenderSegmentTnL only ORs into shaderDrawn, so it has to start from zero for each drawing.
    // PassTriangleSelection reads it later.
    shaderDrawn = 0;
    const int32_t mode = QV.settings.pipelineMode;
    // A hardware mode alone is not enough: an object without segment buffers is still drawn in
    // software.
    if (mode != 0 && object && object->segmentBuffers) {
        RenderTnL(nullptr, 0);
        return;
    }
    if (!(entityFlags & QV_ENTITY_NO_DRAW)) {
        // The word becomes 1 when at least one segment's faces were accepted. The hardware path
        // and undrawn entities leave its former value in place.
        entityData[kSoftwareDrawnWord] = RenderInSoftware(mode) ? 1 : 0;
    }
}

// The matrices reach only the hardware path. The software fallback draws the entity once, at its
// own placement, and does not record the result in entityData.
void QVEntity::RenderWithInstances(const D3DXMATRIX* matrices, long count) {
    const int32_t mode = QV.settings.pipelineMode;
    if (mode != 0 && object && object->segmentBuffers) {
        RenderTnL(matrices, count);
        return;
    }
    if (!(entityFlags & QV_ENTITY_NO_DRAW)) {
        RenderInSoftware(mode);
    }
}

// The caller reads the mode before the switch to pipeline 0 and passes it in, so that it can be
// put back after the last segment.
bool QVEntity::RenderInSoftware(int32_t mode) {
    if (mode != 0) {
        QV.SetD3DPipeline(0);
    }
    bool accepted = false;
    for (int32_t s = 0; object && s < object->GetNumSegments(); ++s) {
        // RenderSegment has to stay on the left of the ||. With accepted first, short-circuiting
        // would skip every segment after the first accepted one.
        accepted = RenderSegment(object->segments[static_cast<size_t>(s)].get()) || accepted;
    }
    QV.SetD3DPipeline(mode);
    return accepted;
}

bool QVEntity::RenderSegment(QVSegment* segment) {
    // HasRecord comes first because the flag and the transformation below are looked up by the
    // segment's index.
    if (!HasRecord(segment) || !(segmentFlags[segment->index] & QV_SEGMENT_IN_VIEW)) {
        return false;
    }
    // Light directions and layers are shared engine state, so they are set for this segment before
    // its faces are handed over.
    SetSegmentLighting(segment, &segmentTransforms[segment->index]);
    PublishLayers(segment);
    if (!segment->faces || !segment->vertices || !segment->vertexData) {
        return false;
    }
    return QV.AddElement(segment->faces, segment->vertices, segment->vertexData,
                         segment->faceCount);
}

// The callers have already checked that the object and its segment buffers exist. Null matrices
// mean a single drawing at the segment's own world matrix.
void QVEntity::RenderTnL(const D3DXMATRIX* matrices, long count) {
    if ((entityFlags & QV_ENTITY_NO_DRAW) || !QV.device) {
        return;
    }
    QV.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    QV.SetRenderState(D3DRS_COLORVERTEX, 0);
    QV.SetRenderState(D3DRS_LIGHTING, 1);
    // The next render method sets all of its states again.
    QV.renderMethodCache[0] = 0;
    QV.renderMethodCache[1] = -1;
    for (int32_t s = 0; s < object->GetNumSegments(); ++s) {
        RenderSegmentTnL(object->segments[static_cast<size_t>(s)].get(), matrices, count);
    }
}

// The instanced form draws every segment: the culling saw only the entity's
// own placement.
void QVEntity::RenderSegmentTnL(QVSegment* segment, const D3DXMATRIX* matrices, long count) {
    const int32_t i = segment->index;
    if (!HasRecord(segment) || (!matrices && !(segmentFlags[i] & QV_SEGMENT_IN_VIEW))) {
        return;
    }
    PublishLayers(segment);
    QVTransformation& t = segmentTransforms[i];
    D3D_SetSegmentLighting(segment, &t);
    QV.SetWorldTransform(&t.worldMatrix);
    // A scaled world matrix also scales the normals and would change the brightness, so the device
    // is told to normalise them for this segment only.
    const bool scaled = ScaledMatrix(t.worldMatrix) == 1;
    if (scaled) {
        QV.SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    }
    const QV_SEGMENTBUFFER* buffer = &object->segmentBuffers[i];
    shaderDrawn |=
        matrices ? QV.DrawSegmentBufferWithInstances(buffer, matrices, static_cast<int32_t>(count))
                 : QV.DrawSegmentBuffer(buffer);
    // The cache is asked again because the draw call may have changed the state in the meantime;
    // then it is left as it is.
    if (scaled && QV.renderStateCache[D3DRS_NORMALIZENORMALS] == TRUE) {
        QV.SetRenderState(D3DRS_NORMALIZENORMALS, FALSE);
    }
}

// A rotation has rows of length 1, so a row whose squared length differs from 1 shows scaling. A
// row (2, 0, 0) gives 4 and the result 1. The negated comparison also reports a row that is not a
// number as scaled.
long QVEntity::ScaledMatrix(const D3DXMATRIX& m) {
    for (int row = 0; row < 3; ++row) {
        const float s = m(row, 0) * m(row, 0) + m(row, 1) * m(row, 1) + m(row, 2) * m(row, 2);
        if (!(std::fabs(1.0f - s) < 0.000001f)) {
            return 1;
        }
    }
    return 0;
}

void QVEntity::SetSegmentLighting(QVSegment* /*segment*/, QVTransformation* segmentTransform) {
    const D3DXVECTOR3 o = transform.position + segmentTransform->position;
    const D3DXMATRIX& w = segmentTransform->worldMatrix;
    QVLightList& scene = QV.sceneLights;
    for (long i = 0; i < scene.GetCount(); ++i) {
        QVLight* light = scene.GetLight(i);
        if (!light->active) {
            continue;
        }
        D3DXVECTOR3 v;
        // This vector runs from the segment to the light, opposite to the direction that
        // DescribeLight gives the device.
        if (light->type == QV_LIGHT_POINT_DIRECTIONAL) {
            v = light->position - o;
        } else if (light->type == QV_LIGHT_DIRECTIONAL) {
            v = light->direction;
        } else {
            // Other light types get no local direction here.
            continue;
        }
        // Taking the dot product with each row applies the transposed matrix, which for a pure
        // rotation is its inverse and so leads from world to segment space. If the matrix turns x
        // into y, then v = (0, 1, 0) becomes (1, 0, 0).
        const D3DXVECTOR3 l(w._11 * v.x + w._12 * v.y + w._13 * v.z,
                            w._21 * v.x + w._22 * v.y + w._23 * v.z,
                            w._31 * v.x + w._32 * v.y + w._33 * v.z);
        const float squared = D3DXVec3LengthSq(&l);
        // A zero vector leaves the light's former distance and direction in place, avoiding a
        // division by zero.
        if (squared > 0.0f) {
            light->distance = std::sqrt(squared);
            light->localDirection = l / light->distance;
        }
    }
}

// Lights are chosen anew for each segment. SetSegmentLighting runs first, and DescribeLight then
// overwrites the distance of some lights with the world-space length.
void QVEntity::D3D_SetSegmentLighting(QVSegment* segment, QVTransformation* segmentTransform) {
    SetSegmentLighting(segment, segmentTransform);
    // The cap is the smaller of what the device can have active and what the cache can hold.
    const int32_t limit = std::min(QV.capabilities.maxActiveLights, kDeviceLights);
    for (int32_t i = 0; i < limit; ++i) {
        DisableLight(i);
    }
    const D3DXVECTOR3 o = transform.position + segmentTransform->position;
    QVLightList& scene = QV.sceneLights;
    int32_t enabled = 0;
    // The device index is the position in the scene list, not the count of enabled lights. With a
    // cap of 8 and only light 0 inactive, lights 1 to 8 are enabled and light 9 is switched off.
    for (int32_t i = 0; i < scene.GetCount() && i < kDeviceLights; ++i) {
        QVLight* light = scene.GetLight(i);
        if (!light->active || enabled >= limit) {
            DisableLight(i);
            continue;
        }
        D3DLIGHT9 record;
        // A light without a device record is passed over before the count, so it takes no place
        // from a later one.
        if (!DescribeLight(light, o, &record)) {
            continue;
        }
        // The record is sent every time because it can depend on the segment's position; only the
        // enable call is spared by the cache.
        QV.device->SetLight(static_cast<DWORD>(i), &record);
        if (QV.lightEnableCache[i] != 1) {
            QV.device->LightEnable(static_cast<DWORD>(i), TRUE);
            QV.lightEnableCache[i] = 1;
        }
        ++enabled;
    }
}

} // namespace Quorvane
