// The hub's pipeline state on the OpenGL device of the GL device fixture: the
// default render style active, point sampling on stage 0, and the target and
// depth buffer cleared to opaque blue.
#pragma once

#include "tests/engine/render/PipelineFixture.h"
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"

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

    Quorvane::QVTexture* SolidTexture(const char* name, D3DCOLOR colour) {
        return SolidHubTexture(device, name, colour);
    }

    HubPipeline pipeline;
};
