// Small version-46 levels written by the tests themselves: a box room of six
// brush sides around one floor face with a lightmap and visibility data, and
// the writer that lays lumps out behind the header.
#pragma once

#include "engine/world/bsp/QVBsp.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bsptest {

using namespace Quorvane;

// The lumps of a level, by their index in the lump directory.
struct Lumps {
    std::map<int32_t, std::string> bytes;

    template <class T> Lumps& Put(int32_t lump, const std::vector<T>& records) {
        bytes[lump] =
            std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(T));
        return *this;
    }
    // The file image: magic, version, directory, lumps in index order.
    std::string Image(int32_t version = 46, const char* magic = "IBSP") const {
        std::string out(magic, 4);
        out.append(reinterpret_cast<const char*>(&version), 4);
        std::string body;
        const int32_t head = 8 + 17 * 8;
        for (int32_t lump = 0; lump < 17; ++lump) {
            const auto found = bytes.find(lump);
            const std::string data = found == bytes.end() ? std::string() : found->second;
            const int32_t entry[2] = {head + static_cast<int32_t>(body.size()),
                                      static_cast<int32_t>(data.size())};
            out.append(reinterpret_cast<const char*>(entry), 8);
            body += data;
        }
        return out + body;
    }
};

inline BSPface_t FloorFace() {
    BSPface_t f{};
    f.texture = 0;
    f.type = BSP_FACE_POLYGON;
    f.vertex = 0;
    f.vertexCount = 4;
    f.index = 0;
    f.indexCount = 6;
    f.lightmap = 0;
    f.lightmapSize[0] = 16;
    f.lightmapSize[1] = 16;
    f.normal[2] = 1.0f;
    return f;
}

// A room from -64 to 64 on x and y and 0 to 128 on z (z up): one brush of six
// sides, one node over two leaves, one floor face.
inline Lumps BoxRoom() {
    Lumps l;
    BSPtexture_t texture{};
    std::strcpy(texture.name, "textures/base/wall");
    l.Put(1, std::vector<BSPtexture_t>{texture});
    l.Put(2, std::vector<BSPplane_t>{{{1, 0, 0}, 64},
                                     {{-1, 0, 0}, 64},
                                     {{0, 1, 0}, 64},
                                     {{0, -1, 0}, 64},
                                     {{0, 0, 1}, 128},
                                     {{0, 0, -1}, 0}});
    l.Put(3, std::vector<BSPnode_t>{{0, {-1, -2}, {-64, -64, 0}, {64, 64, 128}}});
    l.Put(4, std::vector<BSPleaf_t>{{0, 0, {-64, -64, 0}, {64, 64, 128}, 0, 1, 0, 1},
                                    {1, 0, {64, -64, 0}, {96, 64, 128}, 0, 0, 0, 0}});
    l.Put(5, std::vector<int32_t>{0});
    l.Put(6, std::vector<int32_t>{0});
    l.Put(8, std::vector<BSPbrush_t>{{0, 6, 0}});
    l.Put(9, std::vector<BSPbrushside_t>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    std::vector<BSPvert_t> verts(4);
    const float corners[4][2] = {{-64, -64}, {64, -64}, {64, 64}, {-64, 64}};
    for (int i = 0; i < 4; ++i) {
        verts[i].position[0] = corners[i][0];
        verts[i].position[1] = corners[i][1];
        verts[i].normal[2] = 1.0f;
    }
    l.Put(10, verts);
    l.Put(11, std::vector<int32_t>{0, 1, 2, 0, 2, 3});
    l.Put(13, std::vector<BSPface_t>{FloorFace()});
    l.bytes[14] = std::string(128 * 128 * 3, '\x40');
    // Two clusters of 256 bytes each: 520 bytes in all.
    std::string vis(520, '\xff');
    const int32_t head[2] = {2, 256};
    std::memcpy(vis.data(), head, 8);
    l.bytes[16] = vis;
    return l;
}

// An axis-aligned brush in level axes (z up) with its surface flags.
struct Block {
    float mins[3];
    float maxs[3];
    int32_t surfaceFlags = 0;
};

// A level of brushes under one node whose first leaf lists them all; each
// brush has a texture of its own carrying its surface flags.
inline void AddBlocks(QVBsp& level, const std::vector<Block>& blocks) {
    level.nodes = {{0, {-1, -2}, {-4096, -4096, -4096}, {4096, 4096, 4096}}};
    level.leaves = {{0,
                     0,
                     {-4096, -4096, -4096},
                     {4096, 4096, 4096},
                     0,
                     0,
                     0,
                     static_cast<int32_t>(blocks.size())},
                    {1, 0, {0, 0, 0}, {0, 0, 0}, 0, 0, 0, 0}};
    for (const Block& b : blocks) {
        const int32_t brush = static_cast<int32_t>(level.brushes.size());
        BSPtexture_t texture{};
        std::strcpy(texture.name, "textures/base/block");
        texture.flags = b.surfaceFlags;
        level.textures.push_back(texture);
        level.brushes.push_back({static_cast<int32_t>(level.brushSides.size()), 6, brush});
        level.leafBrushes.push_back(brush);
        for (int axis = 0; axis < 3; ++axis) {
            for (float sign : {1.0f, -1.0f}) {
                BSPplane_t plane{};
                plane.normal[axis] = sign;
                plane.distance = sign > 0 ? b.maxs[axis] : -b.mins[axis];
                level.brushSides.push_back({static_cast<int32_t>(level.planes.size()), brush});
                level.planes.push_back(plane);
            }
        }
    }
}

inline bool Read46(QVBsp& level, const std::string& image) {
    return level.ReadVersion46(reinterpret_cast<const uint8_t*>(image.data()), image.size());
}

} // namespace bsptest
