// The world frame on the memory device: the order of its profiling labels
// and host callbacks, the entities-only frame, the entity queues handed to
// the batched renderer, the lights and the animated level values.
#include "WorldFixture.h"
#include "engine/world/terrain/QVTerrain.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

using namespace Quorvane;

// Both lists sit at file level so that callbacks without captures can reach them. They outlive
// each test's fixture object, so SetUp empties them.
std::vector<std::string> gSteps;
std::vector<QVGameEntity*> gOffered;

// What each callback saw: its name and the labels closed before it ran.
std::string Snapshot(const char* name) {
    // Every label gets a leading bar, so a snapshot reads like
    // "post|DrawScene,DrawEnv|DrawWorld,Quad-Queue".
    std::string text = name;
    for (const auto& [label, record] : gBenchMark) {
        text += "|" + label;
    }
    return text;
}

// The bar anchors the start of the label but nothing anchors its end, so pass whole labels:
// "DrawWorld,RenderAlpha" would match both RenderAlpha1 and RenderAlpha2.
bool Saw(const std::string& snapshot, const std::string& label) {
    return snapshot.find("|" + label) != std::string::npos;
}

class WorldFrameTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        gSteps.clear();
        gOffered.clear();
    }
    // Repeated offers are kept, so a test can check how often an entity was offered as well as
    // which ones were.
    static bool Offer(QVGameEntity* entity) {
        gOffered.push_back(entity);
        return true;
    }
    // Sums the three kinds of draw call logged since the log was last cleared; LoadDemo clears it
    // on its way out.
    static size_t Draws(plat::memd3d::MemoryDevice& device) {
        return device.Log().Count("DrawPrimitive") + device.Log().Count("DrawIndexedPrimitive") +
               device.Log().Count("DrawPrimitiveUP");
    }
};

TEST_F(WorldFrameTest, LabelsAndCallbacksRunInTheFrameOrder) {
    LoadDemo();
    gbBench = 1;
    // Labels stay in the map until cleared, and a leftover one would count as already closed in
    // the first snapshot.
    gBenchMark.clear();
    QV.gameEngine.RegisterPostDrawFunction([] { gSteps.push_back(Snapshot("post")); });
    QV.gameEngine.RegisterHUDFunction([] { gSteps.push_back(Snapshot("hud")); });
    QV.gameEngine.RegisterEndRenderFunction([] { gSteps.push_back(Snapshot("end")); });
    QV.gameEngine.DrawWorld(1.0f, false);
    // Each hook runs exactly once. The assertion also guards the three indexed reads that follow.
    ASSERT_EQ(gSteps.size(), 3u);
    const std::string& post = gSteps[0];
    const std::string& hud = gSteps[1];
    const std::string& end = gSteps[2];
    EXPECT_EQ(post.substr(0, 4), "post");
    EXPECT_EQ(hud.substr(0, 3), "hud");
    EXPECT_EQ(end.substr(0, 3), "end");
    // These stages are already closed when the post-draw hook runs.
    for (const char* before :
         {"DrawWorld,TerrainUpdate", "DrawWorld,Quad-Queue", "DrawScene,DrawEnv",
          "DrawScene,MidStuff", "DrawScene,TerrainTrans"}) {
        EXPECT_TRUE(Saw(post, before)) << before;
    }
    // Each of these labels is missing at the post-draw hook and present at the HUD hook, which
    // places its closing between the two.
    for (const char* after : {"DrawScene,PostDraw", "DrawScene,RenderEntity", "DrawScene,DrawWater",
                              "DrawScene,--ALL--", "DrawWorld,DrawScene"}) {
        EXPECT_FALSE(Saw(post, after)) << after;
        EXPECT_TRUE(Saw(hud, after)) << after;
    }
    // The alpha and world water passes are checked at the HUD hook only; their place relative to
    // the post-draw hook is left open.
    for (const char* alpha :
         {"DrawWorld,RenderAlpha1", "DrawWorld,RenderAlpha2", "DrawScene,DrawWorldWater"}) {
        EXPECT_TRUE(Saw(hud, alpha)) << alpha;
    }
    // This label times the HUD hook itself, so it is still open inside that hook and closed by the
    // time the end hook runs.
    EXPECT_FALSE(Saw(hud, "DrawWorld,HUDFunc"));
    EXPECT_TRUE(Saw(end, "DrawWorld,HUDFunc"));
    // The end hook runs inside the two outermost labels, which close only before DrawWorld
    // returns.
    EXPECT_FALSE(Saw(end, "DrawWorld,RenderFrame"));
    EXPECT_FALSE(Saw(end, "DrawWorld,--ALL--"));
    EXPECT_TRUE(Opened("DrawWorld,RenderFrame"));
    EXPECT_TRUE(Opened("DrawWorld,--ALL--"));
}

TEST_F(WorldFrameTest, EntitiesOnlyLeavesTheWorldOutAndClearsToTheFog) {
    auto& device = LoadDemo();
    gbBench = 1;
    gBenchMark.clear();
    QV.gameEngine.DrawWorld(1.0f, true);
    for (const char* skipped : {"DrawWorld,TerrainUpdate", "DrawScene,DrawEnv",
                                "DrawScene,TerrainTrans", "DrawScene,DrawWater"}) {
        EXPECT_FALSE(Opened(skipped)) << skipped;
    }
    // The world water pass still opens its label in this mode, although the DrawWater stage is
    // left out.
    EXPECT_TRUE(Opened("DrawScene,DrawWorldWater"));
    // The demo's fog is 160, 170, 185; without a draw-object callback
    // nothing at all is drawn.
    const std::vector<std::string> clears = device.Log().Texts("Clear");
    ASSERT_FALSE(clears.empty());
    // The log holds the colour in decimal: 160, 170 and 185 are 0xA0, 0xAA and 0xB9, so the text
    // searched for is "10529465".
    EXPECT_NE(clears.front().find(std::to_string(0xA0AAB9)), std::string::npos) << clears.front();
    EXPECT_EQ(Draws(device), 0u);
}

TEST_F(WorldFrameTest, WithoutACallbackOutsideTheEditorNoEntityIsOffered) {
    LoadDemo();
    for (QVGameEntity* entity : GameEntities()) {
        // Clearing the flag first means that one found set afterwards can only come from this
        // frame. The complement is computed as an int, hence the cast back to 16 bits.
        entity->flags &= static_cast<uint16_t>(~QV_GE_DRAWN);
    }
    QV.gameEngine.DrawWorld(1.0f, false);
    for (QVGameEntity* entity : GameEntities()) {
        EXPECT_FALSE(entity->flags & QV_GE_DRAWN) << entity->name;
    }
}

TEST_F(WorldFrameTest, TheCallbackSeesExactlyTheEntitiesOfVisibleNodes) {
    // Looking east from the second quarter of the world: the quarter of the
    // demo's buildings lies behind the camera.
    auto& device = LoadDemo();
    std::vector<QVGameEntity*> houses;
    for (const float z : {4900.0f, 5000.0f, 5100.0f}) {
        // The houses stand on a diagonal, at x 10,900, 11,000 and 11,100, so they are 100 apart on
        // both axes.
        D3DXVECTOR3 at(11000.0f + z - 5000.0f, 0.0f, z);
        houses.push_back(QV.gameEngine.AddInstanceByName("House", &at));
        ASSERT_NE(houses.back(), nullptr);
    }
    // Level with the middle house, 1,000 west of it, looking east.
    const D3DXVECTOR3 middle = houses[1]->position;
    // Eye and target are raised by the same 300, which keeps the view horizontal.
    QV.gameEngine.camera->SetPosition(middle + D3DXVECTOR3(-1000.0f, 300.0f, 0.0f));
    QV.gameEngine.camera->SetTarget(middle + D3DXVECTOR3(0.0f, 300.0f, 0.0f));
    QV.gameEngine.RegisterDrawObjCallback(Offer);
    device.Log().Clear();
    // The entities-only frame keeps terrain and water out of the draw count checked at the end.
    QV.gameEngine.DrawWorld(1.0f, true);
    std::set<QVGameEntity*> expected;
    std::set<QVGameObject*> drawnObjects;
    for (QVGameEntity* entity : GameEntities()) {
        const QV_QUADTREE_NODE* node = entity->currentNode;
        // An entity without a node has nothing to be culled by and must be offered. For the
        // others, the node must carry the stamp of the frame just drawn, so this has to run before
        // another frame.
        if (!node || node->visibleFrame == QV.frameStamp) {
            expected.insert(entity);
        }
        if (entity->flags & QV_GE_DRAWN) {
            drawnObjects.insert(entity->object);
        }
    }
    EXPECT_EQ(std::set<QVGameEntity*>(gOffered.begin(), gOffered.end()), expected);
    // With the sets equal, equal sizes also rule out an entity being offered twice.
    EXPECT_EQ(gOffered.size(), expected.size());
    EXPECT_EQ(std::count(gOffered.begin(), gOffered.end(), GameEntities()[4]), 0)
        << "the redoubt's node lies behind the camera";
    for (QVGameEntity* house : houses) {
        EXPECT_EQ(std::count(gOffered.begin(), gOffered.end(), house), 1);
    }
    EXPECT_TRUE(houses[1]->flags & QV_GE_DRAWN) << "the house the camera looks at";
    // The houses share one batch: one flush for their object.
    EXPECT_EQ(drawnObjects.size(), 1u);
    EXPECT_EQ(device.Log().Count("DrawPrimitive"), drawnObjects.size());
}

TEST_F(WorldFrameTest, AnIndoorOnlyEntityIsNotQueuedOutdoors) {
    LoadDemo();
    QVGameEntity* house = GameEntities()[1];
    // The index depends on the order of entities in the demo level, so the test stops here if that
    // order changes.
    ASSERT_EQ(house->objectName, "House");
    house->visibility = 0x02;
    QV.gameEngine.RegisterDrawObjCallback(Offer);
    QV.gameEngine.DrawWorld(1.0f, false);
    EXPECT_EQ(std::count(gOffered.begin(), gOffered.end(), house), 0);
    // Other entities must still be offered, otherwise the zero count above would prove nothing.
    EXPECT_FALSE(gOffered.empty());
    EXPECT_EQ(QV.gameEngine.outdoorMode, 1);
}

TEST_F(WorldFrameTest, AnEmptyLightListDrawsWithoutTheSun) {
    LoadDemo();
    // LoadDemo adds exactly one light, so removing it leaves the list empty.
    QV.gameEngine.lights.RemoveLight(QV.gameEngine.lights.GetLight(0));
    QV.gameEngine.DrawWorld(1.0f, false);
    EXPECT_EQ(QV.sceneLights.GetCount(), 0);
    EXPECT_TRUE(fatal.errors().empty());
}

TEST_F(WorldFrameTest, TheSunLightPointsAgainstTheSunDirection) {
    LoadDemo();
    // The length of 2 shows that the vector is normalised as well as negated: (0, 2, 0) has to
    // give a light direction of (0, -1, 0).
    QV.gameEngine.sunDirection = D3DXVECTOR3(0.0f, 2.0f, 0.0f);
    QV.gameEngine.DrawWorld(1.0f, false);
    const QVLight* sun = QV.gameEngine.lights.GetLight(0);
    EXPECT_FLOAT_EQ(sun->direction.y, -1.0f);
    EXPECT_EQ(QV.sceneLights.GetCount(), 1);
}

TEST_F(WorldFrameTest, ScrollOffsetsWrapIntoTheOpenUnitRange) {
    // No level is loaded here; the offsets advance on the hub and viewport-free start alone.
    Start();
    QV_GameEngineSettings& s = QV.gameEngine.projectSettings.settings;
    s.skySpeedU = 0.5f;
    s.skySpeedV = -0.7f;
    s.waterSpeedU = 0.25f;
    s.physicsValues[4] = 0.5f;
    std::vector<float> seen;
    for (int frame = 0; frame < 3; ++frame) {
        QV.gameEngine.DrawWorld(1.0f, false);
        seen.push_back(s.skyScrollU);
        EXPECT_GT(s.skyScrollV, -1.0f);
    }
    // U runs 0.5, 1.0 wrapped to 0, then 0.5. Halves are exact in binary, so plain equality works.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 0.0f, 0.5f}));
    // V runs -0.7, -1.4 wrapped to -0.4, then -1.1 wrapped to -0.1: the sign is kept, and rounding
    // calls for a tolerance.
    EXPECT_NEAR(s.skyScrollV, -0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(s.waterScrollU, 0.75f);
    EXPECT_FLOAT_EQ(s.wavePhaseX, 1.5f) << "wave phases are not reduced";
}

TEST_F(WorldFrameTest, TheScreenSpaceMatrixGoesToStageZeroOrOneOnly) {
    auto& device = Start();
    device.Log().Clear();
    // A refused stage must fail before anything reaches the device.
    EXPECT_EQ(QV.gameEngine.SetScreenSpaceMatrix(2), E_FAIL);
    EXPECT_EQ(device.Log().Count("SetTransform"), 0u);
    EXPECT_EQ(QV.gameEngine.SetScreenSpaceMatrix(1), 0);
    const std::vector<std::string> set = device.Log().Texts("SetTransform");
    ASSERT_EQ(set.size(), 1u);
    // Direct3D 9 numbers the texture transforms from 16, so stage 1 is state 17. Searching
    // backwards from position 0 makes this a test of the prefix.
    EXPECT_EQ(set[0].rfind("SetTransform(17,", 0), 0u) << set[0];
}

} // namespace
