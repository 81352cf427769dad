// The hub's pipeline state on the OpenGL device of the GL device fixture: the
// default render style active, point sampling on stage 0, and the target and
// depth buffer cleared to opaque blue.
#pragma once

#include "tests/engine/render/PipelineFixture.h"
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"

#include "engine/render/Rendering/QV_Texture.h"

#include <algorithm>

class GlHubPipelineTest : public GlDeviceTest {
protected:
    static constexpr uint32_t kBackground = 0x0000FF;

    void SetUp() override {
        GlDeviceTest::SetUp();
        ASSERT_NE(device, nullptr);
        pipeline.Attach(device);
        QV.defaultRenderStyle.SetActive();
        QV.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        QV.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | kBackground,
                      1.0f, 0);
    }
    void TearDown() override {
        pipeline.Detach();
        QV.device = nullptr;
        GlDeviceTest::TearDown();
    }

    // A registered 4x4 texture of one colour.
    Quorvane::QVTexture* SolidTexture(const char* name, D3DCOLOR colour) {
        auto* texture = static_cast<Quorvane::QVTexture*>(
            QV.CreateResource(name, Quorvane::QV_RESOURCE_TEXTURE));
        EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                        &texture->texture, nullptr),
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

    HubPipeline pipeline;
};
