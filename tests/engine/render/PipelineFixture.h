// The hub on a 64x64 memory device with a camera (near 1, far 1000), a
// viewport over the whole device, the render-method table and an empty alpha
// list, for drawing hand-made faces through the software pipeline.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/render/Rendering/QV_Texture.h"
#include "engine/scene/QVCamera.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "tests/engine/core/HubDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Quorvane::QV_FACE;
using Quorvane::QV_VERTEX;
using Quorvane::QV_VERTEX_DATA;
using Quorvane::QVMaterial;
using Quorvane::QVTexture;

// One corner of a hand-made face: its mesh vertex and its vertex record.
struct Corner {
    QV_VERTEX vertex{};
    QV_VERTEX_DATA data{};
};

// The hub's pipeline state for drawing on `device`: a camera (near 1, far
// 1000), a viewport over 64x64 pixels, the render-method table, the built-in
// styles and an empty alpha list.
class HubPipeline {
public:
    static constexpr float kNear = 1.0f;
    static constexpr float kFar = 1000.0f;

    void Attach(IDirect3DDevice9* device);
    void Detach();

    Quorvane::QVCamera camera;
    Quorvane::QVViewport viewport;
};

// A registered 4x4 texture of one colour.
inline Quorvane::QVTexture* SolidHubTexture(IDirect3DDevice9* device, const char* name,
                                            D3DCOLOR colour) {
    auto* texture =
        static_cast<Quorvane::QVTexture*>(QV.CreateResource(name, Quorvane::QV_RESOURCE_TEXTURE));
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture->texture,
                                    nullptr),
              D3D_OK);
    texture->width = texture->height = 4;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y) {
        auto* row =
            reinterpret_cast<D3DCOLOR*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
        std::fill(row, row + 4, colour);
    }
    texture->texture->UnlockRect(0);
    return texture;
}

class PipelineTest : public ::testing::Test {
public:
    static plat::memd3d::MemoryDevice& Memory() { return *plat::memd3d::AsMemoryDevice(QV.device); }

protected:
    static constexpr float kNear = HubPipeline::kNear;
    static constexpr float kFar = HubPipeline::kFar;

    // A memory device on the hub, ready to draw.
    void SetUp() override;
    void TearDown() override;

    // The calls of those names made since the log was last emptied.
    static std::vector<std::string> Calls(const std::vector<std::string>& names);
    // The vertices that the draws of the call log read, as device vertices.
    static std::vector<Quorvane::D3DTLVERTEX_1> DrawnVertices();

    QVMaterial& NewMaterial(int32_t method);
    QVTexture& NewTexture(UINT width = 2, UINT height = 2);

    // A corner at camera-space (x, y, z) projected like the transform step
    // does, with its clip flags.
    Corner& At(float x, float y, float z);
    // A face over three corners with texture coordinates (0,0), (1,0), (0,1).
    QV_FACE Face(QVMaterial& material, Corner& a, Corner& b, Corner& c, uint8_t flags = 0);
    // A front-facing face wholly inside the view at depth z.
    QV_FACE InsideFace(QVMaterial& material, float z = 10.0f);

    bool Add(QV_FACE& face) { return QV.AddElement(&face, nullptr, nullptr, 1); }

    std::optional<HubDevice> hub;
    HubPipeline pipeline;
    Quorvane::QVViewport& viewport = pipeline.viewport;
    std::vector<std::unique_ptr<QVMaterial>> materials;
    std::vector<std::unique_ptr<QVTexture>> textures;
    std::vector<std::unique_ptr<Corner>> corners;
};
