// Terrains made from hand-written heightmap files, and what a test reads back
// from the vertex buffers of the drawn window.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/world/terrain/QVTerrain.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace terraintest {

using namespace Quorvane;

// The bytes of a heightmap file: width, height, then the heights row by row.
inline std::string HeightmapBytes(int32_t width, int32_t height,
                                  const std::vector<uint16_t>& heights) {
    std::string bytes;
    const auto put32 = [&bytes](int32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>(static_cast<uint32_t>(value) >> shift));
        }
    };
    put32(width);
    put32(height);
    for (const uint16_t h : heights) {
        bytes.push_back(static_cast<char>(h & 0xFF));
        bytes.push_back(static_cast<char>(h >> 8));
    }
    return bytes;
}

// A terrain of width x height points whose raw height at (row, column) is
// `value(row, column)`, set up with the view radius, flags, cell size and
// height scale given.
inline void LoadGrid(QVTerrain& terrain, const TempDir& folder, int32_t width, int32_t height,
                     const std::function<uint16_t(int32_t, int32_t)>& value, long viewRadius = 4,
                     long flags = 0, long cellSize = 10, long heightScale = 256) {
    std::vector<uint16_t> heights;
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            heights.push_back(value(r, c));
        }
    }
    folder.Write("grid.hmp", HeightmapBytes(width, height, heights));
    terrain.Initialize(viewRadius, flags, cellSize, heightScale);
    ASSERT_TRUE(terrain.LoadHeightmap(folder.path() + "/grid.hmp"));
    terrain.LoadTerrain("");
}

// The largest vertex height of the window's built patches.
inline float HighestVertex(const QVTerrain& terrain) {
    float highest = -1.0e9f;
    for (const QV_TERRAIN_PATCH& patch : terrain.patches) {
        void* data = nullptr;
        if (!patch.hasData || FAILED(patch.vertexBuffer->Lock(0, 0, &data, 0))) {
            continue;
        }
        const auto* v = static_cast<const QV_TERRAIN_VERTEX*>(data);
        for (int i = 0; i < patch.vertexCount; ++i) {
            highest = std::max(highest, v[i].y);
        }
        patch.vertexBuffer->Unlock();
    }
    return highest;
}

inline int BuiltPatches(const QVTerrain& terrain) {
    return static_cast<int>(std::count_if(terrain.patches.begin(), terrain.patches.end(),
                                          [](const QV_TERRAIN_PATCH& p) { return p.hasData; }));
}

} // namespace terraintest
