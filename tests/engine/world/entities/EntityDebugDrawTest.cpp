// The debug drawings of a game entity on the memory device: the collision
// cylinder as 48 cyan lines, brought next to the camera on a wrapping
// terrain, and the facing arrow as three lines.
#include "engine/scene/QVCamera.h"
#include "engine/world/entities/QVGameEntity.h"
#include "tests/engine/core/hub/HubFixture.h"

#include <array>
#include <cstring>

namespace {

using namespace Quorvane;

class EntityDebugDrawTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        Start();
        entity = static_cast<QVGameEntity*>(QV.CreateResource("box", QV_RESOURCE_GAMEENTITY));
        entity->position = D3DXVECTOR3(100.0f, 0.0f, 50.0f);
        entity->cylinder.radius = 10.0f;
        entity->cylinder.bottom = 0.0f;
        entity->cylinder.top = 20.0f;
        QV.NewFrame();
    }
    void TearDown() override {
        QV.RenderFrame();
        HubTest::TearDown();
    }
    // The points of the line draws that reached the device, three floats
    // and a colour each.
    static std::vector<std::array<float, 3>> LinePoints(plat::memd3d::MemoryDevice& device,
                                                        uint32_t* colour) {
        std::vector<std::array<float, 3>> points;
        for (const auto& call : device.Log().Calls()) {
            if (call.name != "DrawPrimitiveUP") {
                continue;
            }
            for (size_t at = 0; at + 16 <= call.vertices.size(); at += 16) {
                std::array<float, 3> p;
                std::memcpy(p.data(), call.vertices.data() + at, 12);
                std::memcpy(colour, call.vertices.data() + at + 12, 4);
                points.push_back(p);
            }
        }
        return points;
    }
    QVGameEntity* entity = nullptr;
};

TEST_F(EntityDebugDrawTest, TheCylinderIsSixteenSegmentsOfThreeCyanLines) {
    auto& device = Memory();
    entity->DrawCollisionCylinder();
    uint32_t colour = 0;
    const auto points = LinePoints(device, &colour);
    ASSERT_EQ(points.size(), 96u);
    EXPECT_EQ(colour, 0xFF00FFFFu);
    EXPECT_FLOAT_EQ(points[0][0], 110.0f) << "angle 0 on the bottom edge";
    EXPECT_FLOAT_EQ(points[0][1], 0.0f);
    EXPECT_FLOAT_EQ(points[3][1], 20.0f) << "the top edge";
    EXPECT_FLOAT_EQ(points[4][0], points[5][0]) << "the vertical line";
}

TEST_F(EntityDebugDrawTest, TheArrowPointsAlongTheYawScaledByX) {
    entity->rotation = D3DXVECTOR3(0.0f, 90.0f, 0.0f);
    entity->scale = D3DXVECTOR3(0.5f, 1.0f, 1.0f);
    auto& device = Memory();
    entity->DrawAngle();
    uint32_t colour = 0;
    const auto points = LinePoints(device, &colour);
    ASSERT_EQ(points.size(), 6u);
    EXPECT_EQ(colour, 0xFFFF0000u);
    EXPECT_NEAR(points[1][0], 300.0f, 1e-3f) << "400 x 0.5 along +x after a quarter turn";
    EXPECT_NEAR(points[1][2], 50.0f, 1e-3f);
}

} // namespace
