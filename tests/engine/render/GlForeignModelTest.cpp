// Cubes read from a 3D Studio file and from a LightWave object, drawn by an
// entity through the software pipeline on the OpenGL device under one
// directional light (its direction points towards the light): the faces
// turned to the light show lit where they stand, the others dark. Faces
// wound the wrong way would be culled and show the far sides instead.
#include "GlPipelineFixture.h"

#include "engine/render/QVMaterial.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVLight.h"
#include "engine/scene/QVObject.h"
#include "tests/support/ForeignModelFiles.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <string>

namespace {

using namespace Quorvane;

class GlForeignModelTest : public GlHubPipelineTest,
                           public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GlHubPipelineTest::SetUp());
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        pipeline.viewport.Open(0, 0, kSize - 1, kSize - 1);
        D3DXMatrixIdentity(&QV.attachmentMatrix);
        D3DXMatrixIdentity(&QV.sceneMatrix);
        pipeline.camera.SetPosition(D3DXVECTOR3(0, 0, -6));
        pipeline.camera.SetTarget(D3DXVECTOR3(0, 0, 0));
        pipeline.camera.SetActive();
    }
    void TearDown() override {
        QV.sceneLights.Clear();
        QV.DeleteAllResource(QV_RESOURCE_ENTITY);
        QV.DeleteAllResource(QV_RESOURCE_OBJECT);
        QV.DeleteAllResource(QV_RESOURCE_MATERIAL);
        GlHubPipelineTest::TearDown();
    }

    QVObject* Load(const std::string& kind) {
        const bool studio = kind == "3ds";
        const foreignfiles::Bytes bytes =
            studio ? foreignfiles::Cube3DS() : foreignfiles::CubeLWO();
        const std::string path = folder.path() + "/cube." + kind;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return studio ? QV.Load3DS(path, 1.0f, 0) : QV.LoadLWO(path, 1.0f, 0);
    }
    // The cube turned about y, lit from the side `towards` points to, drawn.
    void Draw(float yaw, D3DXVECTOR3 towards) {
        QVObject* object = Load(GetParam());
        ASSERT_NE(object, nullptr);
        auto* paint = static_cast<QVMaterial*>(QV.FindResource("Paint", QV_RESOURCE_MATERIAL));
        ASSERT_NE(paint, nullptr);
        paint->SetColor(255.0f, 255.0f, 255.0f);
        paint->SetRenderMethod(5);
        QVLight* light = lights.AddLight();
        light->SetType(QV_LIGHT_DIRECTIONAL);
        light->SetDirection(towards);
        QV.sceneLights.Append(light);
        QVEntity* entity = QV.CreateEntity(object, "cube");
        ASSERT_NE(entity, nullptr);
        entity->SetRotation(D3DXVECTOR3(0, yaw, 0));
        entity->Transform();
        entity->Render();
        QV.RenderAlphaPolys(1);
    }
    static int Brightness(uint32_t pixel) { return static_cast<int>((pixel >> 8) & 0xFF); }

    TempDir folder;
    QVLightList lights;
};

TEST_P(GlForeignModelTest, TheFaceTowardsTheLightShowsLitInTheMiddle) {
    ASSERT_NO_FATAL_FAILURE(Draw(0.0f, D3DXVECTOR3(0, 0, -1)));
    EXPECT_GT(Brightness(Pixel(32, 32)), 200) << std::hex << Pixel(32, 32);
    EXPECT_TRUE(Near(Pixel(2, 2), kBackground)) << std::hex << Pixel(2, 2);
}

// Turned by 45 degrees the cube shows its -z side on the left and its +x
// side on the right; a light on the +x side reaches only the right one.
TEST_P(GlForeignModelTest, OfTwoSidesOnlyTheOneTurnedToTheLightIsLit) {
    ASSERT_NO_FATAL_FAILURE(Draw(45.0f, D3DXVECTOR3(1, 0, 0)));
    const uint32_t left = Pixel(26, 32);
    const uint32_t right = Pixel(38, 32);
    EXPECT_FALSE(Near(left, kBackground)) << std::hex << left;
    EXPECT_GT(Brightness(right), Brightness(left) + 80) << std::hex << left << " " << right;
}

INSTANTIATE_TEST_SUITE_P(Files, GlForeignModelTest, ::testing::Values("3ds", "lwo"));

} // namespace
