// A frame of the hub drawing a few thousand sprites as screen overlays and
// printed text allocates nothing in the platform layer once warm, on the
// memory device and on the OpenGL device. Counted through the address
// sanitizer's allocation hooks, so other builds skip it.
#include "GlPipelineFixture.h"

#include "engine/render/QVFont.h"
#include "engine/scene/QVEntity.h"
#include "tests/support/AllocationCount.h"

namespace {

using Quorvane::QV_RESOURCE_TYPE;

// The memory device drawing as a device that draws for real: its call log
// records nothing.
class MemoryHubPipelineTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        Memory().Log().SetRecording(false);
        QV.defaultRenderStyle.SetActive();
    }
};

template <class Base> class FrameAllocationTest : public Base {
protected:
    void TearDown() override {
        for (const QV_RESOURCE_TYPE kind :
             {Quorvane::QV_RESOURCE_FONT, Quorvane::QV_RESOURCE_ENTITY,
              Quorvane::QV_RESOURCE_OBJECT, Quorvane::QV_RESOURCE_MATERIAL,
              Quorvane::QV_RESOURCE_TEXTURE}) {
            QV.DeleteAllResource(kind);
        }
        QV.fontEngine = Quorvane::QVFontEngine{};
        Base::TearDown();
    }

    // A sprite entity showing a 4x4 picture of the colour, blended or not.
    Quorvane::QVEntity* Sprite(const char* name, D3DCOLOR colour, int32_t method) {
        QVTexture* texture = SolidHubTexture(QV.device, name, colour);
        auto* material =
            static_cast<QVMaterial*>(QV.CreateResource(name, Quorvane::QV_RESOURCE_MATERIAL));
        material->SetRenderMethod(method);
        material->SetColor(255.0f, 255.0f, 255.0f);
        material->SetAlpha(200);
        material->SetTexture(0, texture);
        return QV.CreateEntity(QV.AllocSprite(material), name);
    }

    // Draws two warm-up frames of 3000 overlays of two sprites and ten lines
    // of text, then the platform layer's allocations over a third.
    uint64_t AllocationsOfAWarmFrame() {
        Quorvane::QVEntity* sprites[2] = {Sprite("red", 0xFFFF0000, 10),
                                          Sprite("green", 0x8000FF00, 8)};
        EXPECT_NE(sprites[0], nullptr);
        EXPECT_NE(sprites[1], nullptr);
        Quorvane::QVFont* font =
            QV.LoadFont(std::string(VUX_CONTENT_BUILD_DIR) + "/Gui/prototype.pft");
        EXPECT_GT(font->pageCount, 0);
        QV.fontEngine.SetFont(font);
        QV.fontEngine.SetDepth(2.0f);
        const auto frame = [&] {
            QV.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
            for (int i = 0; i < 3000; ++i) {
                const long x = i % 60;
                const long y = (i / 60) % 60;
                sprites[i % 7 == 0 ? 1 : 0]->ShowOverlay(x, y, x + 4, y + 4,
                                                         2.0f + static_cast<float>(i % 5));
                if (i % 500 == 499) {
                    QV.RenderAlphaPolys(1);
                }
            }
            for (int line = 0; line < 10; ++line) {
                QV.fontEngine.Print(2, 2 + line * 3, "FIGURES");
            }
            QV.RenderAlphaPolys(1);
        };
        frame();
        frame();
        EXPECT_TRUE(allocation_count::Start("libvuxplatform"));
        frame();
        return allocation_count::Stop();
    }
};

using MemoryFrameAllocationTest = FrameAllocationTest<MemoryHubPipelineTest>;
using GlFrameAllocationTest = FrameAllocationTest<GlHubPipelineTest>;

TEST_F(MemoryFrameAllocationTest, AFrameOfOverlaysAndTextDoesNotAllocateInThePlatformLayer) {
    if (!allocation_count::Available()) {
        GTEST_SKIP() << "allocations are counted in address-sanitizer builds";
    }
    const uint64_t before = Memory().Log().Serial();
    EXPECT_EQ(AllocationsOfAWarmFrame(), 0u);
    // The frames reached the device: at least one draw per 500 overlays.
    EXPECT_GT(Memory().Log().Serial() - before, 3u * 6u);
}

TEST_F(GlFrameAllocationTest, AFrameOfOverlaysAndTextDoesNotAllocateInThePlatformLayer) {
    if (!allocation_count::Available()) {
        GTEST_SKIP() << "allocations are counted in address-sanitizer builds";
    }
    EXPECT_EQ(AllocationsOfAWarmFrame(), 0u);
    // The frame drew: sprites cover the rows from the top, the background
    // shows below them.
    EXPECT_FALSE(Near(Pixel(1, 40), kBackground));
    EXPECT_TRUE(Near(Pixel(30, 62), kBackground));
}

} // namespace
