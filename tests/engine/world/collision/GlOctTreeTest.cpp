// An entity's collision oct-tree drawn on the OpenGL device over its mesh,
// seen from above: the boxes' edges show white at the entity's placement and
// the mesh keeps its colour between them.
#include "engine/scene/QVCamera.h"
#include "platform/d3d9/gl/GlContext.h"
#include "tests/engine/core/hub/HubFixture.h"
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/engine/world/collision/SoupFixture.h"
#include "tests/support/ScreenshotPixels.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Quorvane;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr uint32_t kMeshColour = 0xFFC00000;

class GlOctTreeTest : public OnGlDevice<HubTest> {
protected:
    void SetUp() override {
        OnGlDevice<HubTest>::SetUp();
        if (!plat::gld3d::GlContext::Open(nullptr)) {
            GTEST_SKIP() << "no OpenGL 3.3 context here";
        }
    }
    // The screen pixel of a world point under the active camera.
    static std::pair<int, int> Screen(D3DXVECTOR3 p) {
        D3DXVECTOR4 clip;
        D3DXVec3Transform(&clip, &p, &QV.viewProjection);
        return {static_cast<int>((clip.x / clip.w + 1.0f) * 0.5f * kWidth),
                static_cast<int>((1.0f - clip.y / clip.w) * 0.5f * kHeight)};
    }
    // The mesh's triangles in one colour at the entity's placement.
    static void DrawMesh(const soup::Mesh& mesh, QVEntity* entity) {
        struct Coloured {
            float x, y, z;
            uint32_t colour;
        };
        std::vector<Coloured> corners;
        for (const auto& face : mesh.faces) {
            for (const int32_t k : face) {
                const D3DXVECTOR3& v = mesh.vertices[static_cast<size_t>(k)];
                corners.push_back({v.x, v.y, v.z, kMeshColour});
            }
        }
        const D3DXMATRIX world = entity->WorldMatrix();
        QV.SetWorldTransform(&world);
        QV.SetRenderState(D3DRS_LIGHTING, 0);
        QV.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        QV.SetTexture(0, nullptr);
        QV.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        QV.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        QV.device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        QV.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(corners.size() / 3),
                                   corners.data(), sizeof(Coloured));
    }
};

TEST_F(GlOctTreeTest, TheBoxesShowOverTheMeshWhereTheEntityStands) {
    Start();
    QV.gameEngine.viewport.Open(0, 0, kWidth - 1, kHeight - 1);
    QV.gameEngine.viewport.SetActive();
    auto* camera = static_cast<QVCamera*>(QV.CreateResource("above", QV_RESOURCE_CAMERA));
    camera->SetNearClip(1.0f);
    camera->SetFarClip(5000.0f);
    camera->SetPosition(D3DXVECTOR3(50.0f, 400.0f, -1.0f));
    camera->SetTarget(D3DXVECTOR3(50.0f, 0.0f, 0.0f));
    camera->SetActive();
    // Two floor triangles: the root box (100 deep below them) splits into
    // four leaves, one per quarter of the floor.
    const soup::Mesh mesh = soup::Mesh().Floor(100.0f, 0.0f);
    QVObject* object = mesh.Build("floor");
    object->CreateCollisionData(1, 0.0f);
    QVEntity* entity = soup::Show(object, "floor");
    entity->SetPosition(D3DXVECTOR3(50.0f, 0.0f, 0.0f));

    QV.NewFrame();
    QV.graphics.SetColor(0);
    QV.activeViewport->Clear();
    // The lines lie in the mesh's plane: drawn over it without a depth test.
    QV.SetRenderState(D3DRS_ZENABLE, 0);
    DrawMesh(mesh, entity);
    const int32_t calls = QV.drawCallCount;
    entity->DrawOctTree();
    EXPECT_EQ(QV.drawCallCount - calls, 5) << "the root and its four leaves";
    QV.RenderFrame();
    TempDir folder;
    const std::vector<uint32_t> pixels = ScreenshotPixels(folder.path(), "tree", kWidth, kHeight);
    const auto at = [&](D3DXVECTOR3 p) {
        const auto [x, y] = Screen(p);
        return pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
    };
    // Along the leaves' edges across the middle and the root's right edge,
    // within a pixel of the line.
    const auto edge = [&](D3DXVECTOR3 p) {
        const auto [x, y] = Screen(p);
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (pixels[static_cast<size_t>(y + dy) * kWidth + static_cast<size_t>(x + dx)] ==
                    0xFFFFFF) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(edge({50.0f, 0.0f, 50.0f})) << "the middle line over the mesh";
    EXPECT_TRUE(edge({100.0f, 0.0f, 0.0f})) << "the middle line the other way";
    EXPECT_TRUE(edge({150.0f, 0.0f, 20.0f})) << "the root's edge, moved with the entity";
    EXPECT_EQ(at({0.0f, 0.0f, 30.0f}), 0xC00000u) << "the mesh inside a leaf";
    EXPECT_EQ(at({-100.0f, 0.0f, 20.0f}), 0u) << "nothing where the unmoved root's edge would be";
    QV.DeleteResource(entity);
    QV.DeleteResource(object);
}

} // namespace
