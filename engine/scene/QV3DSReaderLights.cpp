// The lights of a 3D Studio file: each becomes a segment of its object's
// name without geometry that holds it, so that an entity showing the object
// lights the scene with it. A light is a point light unless a spot child
// makes it a spot light with a target and a cone; its colour comes from a
// colour child and a switch child turns it off.
#include "engine/core/QVEngine.h"
#include "engine/scene/QV3DSFileReader.h"
#include "engine/scene/QVLight.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"

namespace Quorvane {

void QV3DSFileReader::L3DS_parse_light(const QV_3DSCHUNKHEADER& chunk) {
    const float x = read_float();
    const float y = read_float();
    const float z = read_float();
    if (Refused()) {
        return;
    }
    QVSegment* holder = object->AddSegment(objectName);
    holder->index = meshCount++;
    holder->level = -1;
    light = holder->lights.AddLight();
    light->SetType(QV_LIGHT_POINT);
    light->SetPosition(Engine(x, y, z));
    static constexpr Route kRoutes[] = {{0x0010, &QV3DSFileReader::L3DS_parse_light_colour_float},
                                        {0x0011, &QV3DSFileReader::L3DS_parse_light_colour_bytes},
                                        {0x4610, &QV3DSFileReader::L3DS_parse_spotlight},
                                        {0x4620, &QV3DSFileReader::L3DS_parse_light_off}};
    Walk(chunk, kRoutes);
    light = nullptr;
}

void QV3DSFileReader::L3DS_parse_light_colour_float(const QV_3DSCHUNKHEADER&) {
    const float red = read_float();
    const float green = read_float();
    const float blue = read_float();
    light->SetColor(red, green, blue);
}

void QV3DSFileReader::L3DS_parse_light_colour_bytes(const QV_3DSCHUNKHEADER&) {
    uint8_t rgb[3];
    Read(rgb, 3);
    light->SetColor(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f);
}

void QV3DSFileReader::L3DS_parse_spotlight(const QV_3DSCHUNKHEADER&) {
    const float x = read_float();
    const float y = read_float();
    const float z = read_float();
    const float hotspot = read_float();
    const float falloff = read_float();
    light->SetType(QV_LIGHT_SPOT);
    light->SetTarget(Engine(x, y, z));
    light->SetCone(scene::Radians(hotspot), scene::Radians(falloff));
}

void QV3DSFileReader::L3DS_parse_light_off(const QV_3DSCHUNKHEADER&) {
    light->SetActive(false);
}

} // namespace Quorvane
