// Software lighting of faces and vertices by the scene lights: the colour
// goes to the hub's litColour (red, green, blue), limited to 1..255.
#include "engine/core/QVEngine.h"
#include "engine/render/QVLightFuncSteps.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {
namespace {

constexpr float kSpotScale = 1024.0f;

float Dot(const float* a, const D3DXVECTOR3& b) {
    return a[0] * b.x + a[1] * b.y + a[2] * b.z;
}

float Length(float x, float y, float z) {
    const float squared = x * x + y * y + z * z;
    return squared > 0.0f ? std::sqrt(squared) : 0.0f;
}

// From the light to a camera-space point.
D3DXVECTOR3 Towards(const QVLight& light, const QV_VERTEX_DATA& d) {
    // Light minus corner, so the vector points from the corner to the light: light z 5 and corner
    // z 2 give 3. AddSpot relies on this sign when it negates the dot product.
    return {light.transformedPosition.x - d.cameraX, light.transformedPosition.y - d.cameraY,
            light.transformedPosition.z - d.cameraZ};
}

// Restarts the sum. ambientLight is stored blue first and litColour red first, hence the reversed
// indices.
void StartWithAmbient() {
    QV.litColour[0] = QV.ambientLight[2];
    QV.litColour[1] = QV.ambientLight[1];
    QV.litColour[2] = QV.ambientLight[0];
}

// Adds the material colour lit by `k` of the light's colour.
void AddLight(const QVLight& light, float k) {
    const QVMaterial& material = *QV.currentMaterial;
    for (int32_t c = 0; c < 3; ++c) {
        // Not limited here, so a sum may pass 255 until ClampLitColour runs. Material 200, k 0.5
        // and light colour 1 add 100.
        QV.litColour[c] += MaterialColour(material, c) * k * light.color[c];
    }
}

// Brightness of a surface with that normal under a light from a direction;
// the back side is dark when single-sided, else lit as the front.
float Facing(const float* normal, const QVLight& light, bool singleSided) {
    const float n = Dot(normal, light.localDirection);
    // For n = -0.5 a single-sided face gets 0 and a double-sided one 0.5.
    return n >= 0.0f ? n : (singleSided ? 0.0f : -n);
}

// A point-like light's weight at distance d, 0 at or beyond its range.
float Reach(const QVLight& light, float d) {
    // The weight falls linearly with distance: falloff 100, strengthRatio 0.01 and d 25 give 0.75.
    return light.falloff > d ? std::max((light.falloff - d) * light.strengthRatio, 0.0f) : 0.0f;
}

void AddSpecular(const QVLight& light, const QV_VERTEX& vertex) {
    const QVMaterial& material = *QV.currentMaterial;
    const D3DXVECTOR3& d = light.hardwareDirection;
    const float length = Length(-d.x, -d.y, 1.0f - d.z);
    // Power 0 has to leave early, since pow(cosine, 0) is 1 and would add the full specular
    // colour. Length 0, which occurs for d = (0, 0, 1), would divide by zero below.
    if (material.power == 0.0f || length == 0.0f) {
        return;
    }
    const float cosine =
        (vertex.cnx * -d.x + vertex.cny * -d.y + vertex.cnz * (1.0f - d.z)) / length;
    const float s = cosine > 0.0f ? std::pow(cosine, material.power) : 0.0f;
    for (int32_t c = 0; c < 3; ++c) {
        QV.litColour[c] += material.specular[2 - c] * s;
    }
}

void AddSpot(const QVLight& light, const QV_VERTEX_DATA& data) {
    const D3DXVECTOR3 e = Towards(light, data);
    const float d = Length(e.x, e.y, e.z);
    const float a =
        d < light.falloff ? std::max((light.falloff - d) * light.strengthRatio, 0.0f) : 0.0f;
    const D3DXVECTOR3& dir = light.hardwareDirection;
    // With a unit direction this is the cosine between the light's direction and the ray from the
    // light to the corner. A corner exactly at the light gets 0 instead of a division by zero.
    const float w =
        d > 0.0f ? std::max(-(e.x * dir.x + e.y * dir.y + e.z * dir.z) / d, 0.0f) : 0.0f;
    const float co = std::cos(light.coneOuter * 0.5f);
    const float ci = std::cos(light.coneInner * 0.5f);
    if (w <= co) {
        return;
    }
    // Beyond the test above, w <= ci implies ci > co, so equal cones cannot divide by zero here.
    // Full angles of 90 and 60 degrees give co 0.707 and ci 0.866; w = 0.8 then yields about 0.58.
    const float g = w > ci ? 1.0f : std::clamp((w - co) / (ci - co), 0.0f, 1.0f);
    AddLight(light, a * g * light.strength * kSpotScale);
}

void AddVertexLight(const QVLight& light, const QV_VERTEX& vertex, const QV_VERTEX_DATA& data) {
    switch (light.type) {
    case QV_LIGHT_POINT_DIRECTIONAL:
    case QV_LIGHT_DIRECTIONAL: {
        const float normal[3] = {vertex.nx, vertex.ny, vertex.nz};
        AddLight(light, light.strength * Facing(normal, light, QV.singleSidedFace != 0));
        AddSpecular(light, vertex);
        break;
    }
    case QV_LIGHT_POINT: {
        const D3DXVECTOR3 e = Towards(light, data);
        const float range = light.falloff;
        // A box test that spares the square root for corners clearly out of range; Reach still
        // gives 0 inside the box but outside the sphere.
        if (std::fabs(e.x) < range && std::fabs(e.y) < range && std::fabs(e.z) < range) {
            AddLight(light, Reach(light, Length(e.x, e.y, e.z)));
        }
        break;
    }
    case QV_LIGHT_SPOT:
        AddSpot(light, data);
        break;
    default:
        break;
    }
}

} // namespace

void ClampLitColour() {
    for (float& channel : QV.litColour) {
        channel = std::max(std::min(channel, 255.0f), 1.0f);
    }
}

// Produces one colour for the face: distances are measured from its first corner, and directions
// are compared with the face normal instead of vertex normals.
void QVEngine::CalcFaceLightingD3D(const QV_FACE* face) {
    StartWithAmbient();
    const QV_VERTEX_DATA& first = *face->corners[0]->data;
    const bool singleSided = !(face->flags & QV_FACE_DOUBLE_SIDED);
    for (long i = 0; i < sceneLights.GetCount(); ++i) {
        const QVLight& light = *sceneLights.GetLight(i);
        if (!light.active) {
            continue;
        }
        if (light.type != QV_LIGHT_POINT_DIRECTIONAL) {
            const D3DXVECTOR3 e = Towards(light, first);
            AddLight(light, Reach(light, Length(e.x, e.y, e.z)));
        } else {
            AddLight(light, light.strength * Facing(face->normal, light, singleSided));
        }
    }
    ClampLitColour();
}

// The result is left in litColour and the return value is 0 on every path. Each call starts again
// from the ambient light, so a caller must copy the colour before lighting the next corner.
long QVEngine::CalcVertexLighting(const QV_VERTEX* vertex, const QV_VERTEX_DATA* data) {
    StartWithAmbient();
    for (long i = 0; i < sceneLights.GetCount(); ++i) {
        const QVLight& light = *sceneLights.GetLight(i);
        if (light.active) {
            AddVertexLight(light, *vertex, *data);
        }
    }
    ClampLitColour();
    return 0;
}

// Lights one corner unless its stamp shows that this material has already lit it. The directional
// lights depend on singleSidedFace, which must describe the current face beforehand.
void LightCorner(int32_t corner, bool brightened, float alpha) {
    const QVMaterial& material = *QV.currentMaterial;
    QV_VERTEX_DATA& data = *QV.currentData[corner];
    if (data.litStamp == LitStamp(material)) {
        return;
    }
    QV.CalcVertexLighting(QV.currentVertices[corner], &data);
    if (brightened) {
        const float brightness = QV.currentFace->CornerBrightness(corner);
        for (int32_t c = 0; c < 3; ++c) {
            QV.litColour[c] += MaterialColour(material, c) * brightness;
        }
        ClampLitColour();
        // The brightness belongs to this face while the stamp records only the material, so -1
        // makes the next call light the corner anew instead of reusing the brightened colour.
        data.litStamp = -1;
    } else {
        data.litStamp = LitStamp(material);
    }
    data.red = QV.litColour[0];
    data.green = QV.litColour[1];
    data.blue = QV.litColour[2];
    data.alpha = alpha;
}

void LightFaceCorners() {
    const QV_FACE& face = *QV.currentFace;
    for (int32_t i = 0; i < 3; ++i) {
        LightCorner(i, static_cast<int32_t>(face.colour[i]) >= 1, 255.0f);
    }
}

} // namespace Quorvane
