// Point-sprite lists on the memory device: adding, ageing, the colour cycle
// and the one draw of the live points.
#include "PipelineFixture.h"

#include "engine/render/QVPointSpriteList.h"

namespace {

using Quorvane::QVPointSpriteList;

class PointSprites : public PipelineTest {
protected:
    QVPointSpriteList list;
    const D3DXVECTOR3 origin{0.0f, 0.0f, 0.0f};
};

TEST_F(PointSprites, ListsHoldAtMostTheirMaximumAndRetirePastTheTimeLimit) {
    // Before the list has room nothing happens.
    list.Add(origin, origin, 1);
    list.Update(0.1f);
    list.Render();
    EXPECT_EQ(list.highWater, 0);
    list.SetMaxSprites(2);
    list.SetTimeLimit(1.0f);
    for (int i = 0; i < 3; ++i) {
        list.Add(origin, D3DXVECTOR3(1.0f, 0.0f, 0.0f), 0xFF00FF00u + i);
    }
    EXPECT_EQ(list.highWater, 2);
    EXPECT_EQ(list.points[1].colour, 0xFF00FF01u);
    // Exactly at the limit a point lives; past it, it retires.
    list.SetGravity(D3DXVECTOR3(0.0f, -2.0f, 0.0f));
    list.Update(1.0f);
    EXPECT_EQ(list.liveCount, 2);
    EXPECT_EQ(list.points[0].x, 1.0f);
    EXPECT_EQ(list.points[0].vy, -2.0f);
    EXPECT_EQ(list.points[0].y, -2.0f);
    list.points[1].age = 0.0f;
    list.Update(0.01f);
    EXPECT_EQ(list.liveCount, 1);
    EXPECT_EQ(list.points[0].live, 0);
    // The freed slot is taken again; the mark stays.
    list.Add(origin, origin, 7);
    EXPECT_EQ(list.points[0].live, 1);
    EXPECT_EQ(list.highWater, 2);
}

TEST_F(PointSprites, TheColourCycleBlendsBetweenItsKeys) {
    list.SetColorCycle(1, 2);
    list.SetColor(0, 255, 0, 0, 0.0f);
    list.SetColor(1, 0, 0, 0, 2.0f);
    EXPECT_EQ(list.CycleColour(0.5f), 0xFFBF0000u); // red 191
    // Before the first key and past the last: that key's colour.
    EXPECT_EQ(list.CycleColour(-1.0f), 0xFFFF0000u);
    EXPECT_EQ(list.CycleColour(5.0f), 0xFF000000u);
    // Equal key times take the later key without dividing by zero.
    list.SetColor(1, 0, 0, 255, 0.0f);
    EXPECT_EQ(list.CycleColour(0.0f), 0xFF0000FFu);
    // At most eight keys; the ninth index is ignored.
    list.SetColorCycle(1, 20);
    EXPECT_EQ(list.keyCount, QVPointSpriteList::kColourKeys);
    list.SetColor(8, 1, 1, 1, 9.0f);
    EXPECT_EQ(list.keyTime[7], 0.0f);
    // Updates recolour the points.
    list.SetColorCycle(1, 2);
    list.SetColor(1, 0, 0, 0, 2.0f);
    list.SetMaxSprites(1);
    list.SetTimeLimit(10.0f);
    list.Add(origin, origin, 0);
    list.Update(0.5f);
    EXPECT_EQ(list.points[0].colour, 0xFFBF0000u);
}

TEST_F(PointSprites, LivePointsAreDrawnWithOneCallAsScaledSprites) {
    list.SetMaxSprites(4);
    list.SetTimeLimit(10.0f);
    list.SetSize(8.0f);
    list.SetLocation(D3DXVECTOR3(5.0f, 6.0f, 7.0f));
    list.Render();
    EXPECT_EQ(Calls({"DrawPrimitive"}), std::vector<std::string>{});
    list.Add(origin, origin, 1);
    list.Add(D3DXVECTOR3(1.0f, 2.0f, 3.0f), origin, 2);
    list.Update(0.0f);
    QV.renderMethodCache[1] = 8;
    list.Render();
    EXPECT_EQ(
        Calls({"DrawPrimitive"}),
        std::vector<std::string>{"DrawPrimitive(" + std::to_string(D3DPT_POINTLIST) + ",0,2)"});
    const auto& s = Memory().State();
    EXPECT_EQ(s.render[D3DRS_POINTSPRITEENABLE], 0u);
    EXPECT_EQ(s.render[D3DRS_POINTSIZE], std::bit_cast<DWORD>(8.0f));
    EXPECT_EQ(s.render[D3DRS_POINTSCALE_C], std::bit_cast<DWORD>(1.0f));
    EXPECT_EQ(s.fvf, DWORD{D3DFVF_XYZ | D3DFVF_DIFFUSE});
    EXPECT_EQ(s.transforms.at(D3DTS_WORLD)._41, 5.0f);
    EXPECT_EQ(QV.renderMethodCache[1], -1);
    // The buffer holds the live points in slot order.
    void* bytes = nullptr;
    list.vertexBuffer->Lock(0, 0, &bytes, D3DLOCK_READONLY);
    const float* v = static_cast<const float*>(bytes);
    EXPECT_EQ(v[4 + 1], 2.0f);
    list.vertexBuffer->Unlock();
}

} // namespace
