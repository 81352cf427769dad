// A two-room level drawn on a started hub: converted from a version-46 file
// written by the test, loaded back from its library and placed at the origin,
// with a camera. The rooms meet at x = 0 (level axes, z up): the east room is
// cluster 0, which sees only itself; the west room is cluster 1, which sees
// both. Face 0 is the east floor (texture "wall", lightmap 0 at (0, 0)),
// face 1 the west floor (texture "stone", no lightmap), face 2 the ceiling
// over both rooms, listed by both leaves (texture "wall", lightmap 0 at
// (8, 0)). Lightmap texels are 16 units wide and start at 0x40, brightened to
// 0x80 by the conversion.
#pragma once

#include "engine/scene/QVCamera.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "engine/world/bsp/QVBspEntity.h"
#include "tests/engine/core/hub/HubFixture.h"
#include "tests/engine/world/bsp/BspFixture.h"
#include "tests/support/TempDir.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace bsptest {

// An uncompressed top-left TGA of one colour.
inline std::string Tga(int side, uint8_t red, uint8_t green, uint8_t blue) {
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = static_cast<char>(side);
    out[14] = static_cast<char>(side);
    out[16] = 24;
    out[17] = 0x20;
    for (int i = 0; i < side * side; ++i) {
        out += {static_cast<char>(blue), static_cast<char>(green), static_cast<char>(red)};
    }
    return out;
}

// A floor or ceiling quad at height z from x0 to x1, y from -64 to 64, wound
// to face up (floor) or down (ceiling).
inline BSPface_t Quad(std::vector<BSPvert_t>* verts, std::vector<int32_t>* indices, float x0,
                      float x1, float z, bool floor) {
    BSPface_t f{};
    f.type = BSP_FACE_POLYGON;
    f.vertex = static_cast<int32_t>(verts->size());
    f.vertexCount = 4;
    f.index = static_cast<int32_t>(indices->size());
    f.indexCount = 6;
    const float corners[4][2] = {{x0, -64}, {x1, -64}, {x1, 64}, {x0, 64}};
    for (const auto& c : corners) {
        BSPvert_t v{};
        v.position[0] = c[0];
        v.position[1] = c[1];
        v.position[2] = z;
        v.texture[0] = (c[0] - x0) / 64.0f;
        v.texture[1] = (c[1] + 64) / 64.0f;
        v.lightmap[0] = (c[0] - x0) / (x1 - x0) / 16.0f;
        v.lightmap[1] = (c[1] + 64) / 128.0f / 16.0f;
        v.normal[2] = floor ? 1.0f : -1.0f;
        verts->push_back(v);
    }
    const std::vector<int32_t> up = {0, 2, 1, 0, 3, 2};
    const std::vector<int32_t> down = {0, 1, 2, 0, 2, 3};
    indices->insert(indices->end(), (floor ? up : down).begin(), (floor ? up : down).end());
    f.lightmap = -1;
    f.lightmapOrigin[0] = x0;
    f.lightmapOrigin[1] = -64;
    f.lightmapOrigin[2] = z;
    f.lightmapVectors[0][0] = 16.0f;
    f.lightmapVectors[1][1] = 16.0f;
    f.lightmapSize[0] = 8;
    f.lightmapSize[1] = 8;
    f.normal[2] = floor ? 1.0f : -1.0f;
    return f;
}

inline Lumps TwoRooms(const std::vector<std::string>& textureNames = {"textures/base/wall",
                                                                      "textures/base/stone"}) {
    Lumps l;
    std::vector<BSPtexture_t> textures(textureNames.size());
    for (size_t i = 0; i < textures.size(); ++i) {
        std::strcpy(textures[i].name, textureNames[i].c_str());
    }
    l.Put(1, textures);
    l.Put(2, std::vector<BSPplane_t>{{{1, 0, 0}, 0}});
    l.Put(3, std::vector<BSPnode_t>{{0, {-1, -2}, {-128, -64, 0}, {128, 64, 128}}});
    l.Put(4, std::vector<BSPleaf_t>{{0, 0, {0, -64, 0}, {128, 64, 128}, 0, 2, 0, 0},
                                    {1, 0, {-128, -64, 0}, {0, 64, 128}, 2, 2, 0, 0}});
    l.Put(5, std::vector<int32_t>{0, 2, 1, 2});
    std::vector<BSPvert_t> verts;
    std::vector<int32_t> indices;
    BSPface_t east = Quad(&verts, &indices, 0, 128, 0, true);
    east.lightmap = 0;
    BSPface_t west = Quad(&verts, &indices, -128, 0, 0, true);
    west.texture = 1;
    BSPface_t ceiling = Quad(&verts, &indices, -128, 128, 128, false);
    ceiling.texture = textures.size() > 2 ? 2 : 0;
    ceiling.lightmap = 0;
    ceiling.lightmapStart[0] = 8;
    ceiling.lightmapSize[0] = 16;
    l.Put(10, verts);
    l.Put(11, indices);
    l.Put(13, std::vector<BSPface_t>{east, west, ceiling});
    l.bytes[14] = std::string(128 * 128 * 3, '\x40');
    // Cluster 0 sees itself, cluster 1 both.
    const int32_t head[2] = {2, 1};
    std::string vis(reinterpret_cast<const char*>(head), 8);
    vis += {'\x01', '\x03'};
    l.bytes[16] = vis;
    return l;
}

class BspDrawTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        savedFolder = QV.fileSystem.GetCurrentFolder();
        savedStart = QV.fileSystem.GetStartPath();
        QV.fileSystem.CloseLibrary();
        QV.fileSystem.InitPath(folder.path() + "/");
        QV.fileSystem.GoStartPath();
        folder.Write("textures/base/wall.tga", Tga(8, 200, 40, 40));
        folder.Write("textures/base/stone.tga", Tga(8, 40, 200, 40));
    }
    void TearDown() override {
        QVBspEngine& engine = BspEngine();
        for (long i = 0; i < engine.lights.GetCount(); ++i) {
            engine.lights.GetLight(i)->SetActive(false);
        }
        engine.shaderClock = 0.0f;
        engine.Close();
        QV.fileSystem.CloseLibrary();
        QV.fileSystem.InitPath(savedStart + "/");
        QV.fileSystem.SetCurrentFolder(savedFolder);
        HubTest::TearDown();
    }
    // Starts the hub and converts the level into "room.lib"; the converted
    // level, ready to draw.
    std::unique_ptr<QVBsp> Convert(const Lumps& lumps) {
        Start();
        BspEngine().Initialize(1024, 65535);
        folder.Write("room.bsp", lumps.Image());
        return std::unique_ptr<QVBsp>(BspEngine().Convert("room.bsp", "room.lib", "tr"));
    }
    // Starts the hub, converts and loads the level, places it and makes a
    // camera at `eye` (world axes) looking at `at`.
    void Load(const Lumps& lumps, D3DXVECTOR3 eye, D3DXVECTOR3 at) {
        ASSERT_NE(Convert(lumps), nullptr);
        BspEngine().Initialize(1024, 65535);
        QV.fileSystem.GoStartPath();
        level = static_cast<QVBsp*>(QV.CreateResource("room", QV_RESOURCE_BSP));
        ASSERT_TRUE(level->Load("room.lib"));
        entity = BspEngine().CreateEntity("placed", level);
        camera = static_cast<QVCamera*>(QV.CreateResource("eye", QV_RESOURCE_CAMERA));
        camera->SetNearClip(1.0f);
        camera->SetFarClip(5000.0f);
        Look(eye, at);
    }
    void Look(D3DXVECTOR3 eye, D3DXVECTOR3 at) {
        camera->SetPosition(eye);
        camera->SetTarget(at);
        camera->SetActive();
    }
    // One frame of the level alone; the device's calls of the frame stay in
    // the log.
    plat::memd3d::MemoryDevice& Draw() {
        auto& device = Memory();
        QV.NewFrame();
        entity->Render();
        QV.RenderFrame();
        return device;
    }
    // The faces drawn by the last render, in drawing order.
    static std::vector<int32_t> Drawn() {
        const QVBspEngine& engine = BspEngine();
        return std::vector<int32_t>(engine.visibleFaces, engine.visibleFaces + engine.visibleCount);
    }

    TempDir folder;
    std::string savedFolder;
    std::string savedStart;
    QVBsp* level = nullptr;
    QVBspEntity* entity = nullptr;
    QVCamera* camera = nullptr;
};

} // namespace bsptest
