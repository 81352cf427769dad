// The vertices that a memory device's draws from caller memory read, taken as
// records of one vertex layout: the draws whose stride is that record's size.
#pragma once

#include "platform/d3d9/memory/CallLog.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

template <class Vertex> std::vector<Vertex> DrawnVertices(const plat::memd3d::CallLog& log) {
    std::vector<Vertex> out;
    for (const auto& call : log.Calls()) {
        if (call.name != "DrawPrimitiveUP" || call.args.back() != std::to_string(sizeof(Vertex))) {
            continue;
        }
        const size_t count = call.vertices.size() / sizeof(Vertex);
        if (count == 0) {
            continue;
        }
        const size_t first = out.size();
        out.resize(first + count);
        std::memcpy(out.data() + first, call.vertices.data(), count * sizeof(Vertex));
    }
    return out;
}

using QuadRect = std::array<long, 4>; // left, top, right, bottom

// The bounds of each quad drawn as two triangles (six vertices), in drawing
// order, in whole pixels.
template <class Vertex> std::vector<QuadRect> QuadBounds(const std::vector<Vertex>& v) {
    std::vector<QuadRect> quads;
    for (size_t first = 0; first + 6 <= v.size(); first += 6) {
        QuadRect r{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
        for (size_t i = first; i < first + 6; ++i) {
            r = {std::min(r[0], static_cast<long>(v[i].x)),
                 std::min(r[1], static_cast<long>(v[i].y)),
                 std::max(r[2], static_cast<long>(v[i].x)),
                 std::max(r[3], static_cast<long>(v[i].y))};
        }
        quads.push_back(r);
    }
    return quads;
}
