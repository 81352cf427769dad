// The demo models that the content build makes, loaded onto the OpenGL device
// and drawn from their Direct3D buffers: what the screen shows.
#include "GlPipelineFixture.h"

#include "engine/render/QVMaterial.h"
#include "engine/scene/QVObject.h"

#include <cmath>
#include <string>

namespace {

using namespace Quorvane;

// Loads a built model through the engine, then draws it with plain device calls and checks single
// pixels against the expected texture colour. SetUp prepares the engine state and the render
// states before Draw loads a model. Draw sets the camera matrices and walks the materials and
// their vertex buffers, and TearDown removes the loaded resources while the device still exists.
class GlModelTest : public GlHubPipelineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GlHubPipelineTest::SetUp());
        QV.texturePath = kTextures;
        QV.d3d = d3d;
        QV.devices[QV.deviceIndex].type = D3DDEVTYPE_HAL;
        QV.currentMode.format = D3DFMT_X8R8G8B8;
        // Asking which texture formats are supported takes the Direct3D object, the device type
        // and the display format, so those are set first.
        QV.D3D_EnumTextureFormats();
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    }
    void TearDown() override {
        // Users go before what they use: objects refer to materials, and materials to textures.
        QV.DeleteAllResource(QV_RESOURCE_OBJECT);
        QV.DeleteAllResource(QV_RESOURCE_MATERIAL);
        QV.DeleteAllResource(QV_RESOURCE_TEXTURE);
        QV.texturePath = nullptr;
        QV.d3d = nullptr;
        GlHubPipelineTest::TearDown();
    }

    // The model looked at from `eye` towards the origin with a quarter-turn
    // field of view, every buffer drawn with its material's first texture.
    void Draw(const char* model, D3DXVECTOR3 eye) {
        QVObject* object = QV.LoadQVO(std::string(VUX_CONTENT_BUILD_DIR "/Models/") + model, 0);
        ASSERT_NE(object, nullptr) << model;
        ASSERT_NE(object->segmentBuffers, nullptr);
        D3DXMATRIX world, view, projection;
        D3DXMatrixIdentity(&world);
        const D3DXVECTOR3 at(0, 0, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        // The tangent is of half the field of view, 45 degrees, so the scale is 1. The depth terms
        // below take a distance of 1 to depth 0 and 20000 to depth 1 after the division by w.
        const float nearZ = 1.0f, farZ = 20000.0f, scale = 1.0f / std::tan(0.7853982f);
        projection._11 = projection._22 = scale;
        projection._33 = farZ / (farZ - nearZ);
        projection._34 = 1.0f;
        projection._43 = -nearZ * farZ / (farZ - nearZ);
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        const QV_SEGMENTBUFFER& buffer = object->segmentBuffers[0];
        for (int32_t m = 0; m < buffer.count; ++m) {
            const QVMaterial* material = buffer.materialBuffers[m].material;
            ASSERT_NE(material->textures[0], nullptr) << model;
            device->SetTexture(0, material->textures[0]->texture);
            // Buffers of one material form a linked list, and each brings its own vertex format
            // and stride, so both are set again for every buffer.
            for (QVVertexBuffer* vb = buffer.materialBuffers[m].buffers; vb; vb = vb->next) {
                device->SetFVF(static_cast<DWORD>(vb->fvf));
                device->SetStreamSource(0, vb->vertexBuffer, 0,
                                        static_cast<UINT>(vb->vertexStride));
                vb->Render();
            }
        }
    }

    static constexpr const char* kTextures = VUX_CONTENT_DIR "/Models/";
};

TEST_F(GlModelTest, TheCrateShowsItsTextureWhereItStands) {
    Draw("Crate.qvo", D3DXVECTOR3(0, 0, -40));
    EXPECT_TRUE(Near(Pixel(32, 32), 0xAA6E32)) << std::hex << Pixel(32, 32);
    EXPECT_TRUE(Near(Pixel(2, 2), kBackground)) << std::hex << Pixel(2, 2);
}

TEST_F(GlModelTest, TheSkyDomeFillsTheViewFromInside) {
    // The eye sits just off the origin because the view matrix needs a direction, and an eye at
    // the target would give none. With counter-clockwise faces culled, the dome shows only if its
    // faces are wound to be seen from inside.
    Draw("SkyDome.qvo", D3DXVECTOR3(0, 0, -1));
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{32, 32}, std::pair{61, 40}}) {
        EXPECT_TRUE(Near(Pixel(static_cast<UINT>(x), static_cast<UINT>(y)), 0x5A96E6))
            << x << "," << y << ": " << std::hex
            << Pixel(static_cast<UINT>(x), static_cast<UINT>(y));
    }
}

} // namespace
