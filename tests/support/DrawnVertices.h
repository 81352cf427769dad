// The vertices that a memory device's draws from caller memory read, taken as
// records of one vertex layout: the draws whose stride is that record's size.
#pragma once

#include "platform/d3d9/memory/CallLog.h"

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
