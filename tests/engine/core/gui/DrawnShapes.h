// What the GUI and the console handed the memory device since its log was
// emptied: overlay quads (two triangles each) and line-list points.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/render/QVRenderRecords.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "tests/support/DrawnVertices.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>
#include <vector>

using Rect = std::array<long, 4>; // left, top, right, bottom

// A screen-space line point as the line lists hand it to the device.
struct LinePoint {
    float x, y, z, rhw;
    uint32_t diffuse;
};

// The quads in drawing order, with the colour (0xRRGGBB) of their first corner.
inline std::vector<std::pair<Rect, uint32_t>> DrawnQuads() {
    const auto v =
        DrawnVertices<Quorvane::D3DTLVERTEX_1>(plat::memd3d::AsMemoryDevice(QV.device)->Log());
    std::vector<std::pair<Rect, uint32_t>> quads;
    for (size_t first = 0; first + 6 <= v.size(); first += 6) {
        Rect r{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
        for (size_t i = first; i < first + 6; ++i) {
            r = {std::min(r[0], static_cast<long>(v[i].x)),
                 std::min(r[1], static_cast<long>(v[i].y)),
                 std::max(r[2], static_cast<long>(v[i].x)),
                 std::max(r[3], static_cast<long>(v[i].y))};
        }
        quads.emplace_back(r, v[first].diffuse & 0xFFFFFF);
    }
    return quads;
}

inline std::vector<LinePoint> DrawnLinePoints() {
    return DrawnVertices<LinePoint>(plat::memd3d::AsMemoryDevice(QV.device)->Log());
}
