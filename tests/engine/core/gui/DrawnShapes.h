// What the GUI and the console handed the memory device since its log was
// emptied: overlay quads (two triangles each) and line-list points.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/render/QVRenderRecords.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "tests/support/DrawnVertices.h"

#include <utility>
#include <vector>

using Rect = QuadRect;

// A screen-space line point as the line lists hand it to the device.
struct LinePoint {
    float x, y, z, rhw;
    uint32_t diffuse;
};

// The quads in drawing order, with the colour (0xRRGGBB) of their first corner.
inline std::vector<std::pair<Rect, uint32_t>> DrawnQuads() {
    const auto v =
        DrawnVertices<Quorvane::D3DTLVERTEX_1>(plat::memd3d::AsMemoryDevice(QV.device)->Log());
    const std::vector<Rect> bounds = QuadBounds(v);
    std::vector<std::pair<Rect, uint32_t>> quads;
    for (size_t q = 0; q < bounds.size(); ++q) {
        quads.emplace_back(bounds[q], v[q * 6].diffuse & 0xFFFFFF);
    }
    return quads;
}

inline std::vector<LinePoint> DrawnLinePoints() {
    return DrawnVertices<LinePoint>(plat::memd3d::AsMemoryDevice(QV.device)->Log());
}
