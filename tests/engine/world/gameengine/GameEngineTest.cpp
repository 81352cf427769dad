// The game-engine member of the hub: its start, the host callbacks and the
// package list of the level settings.
#include "engine/core/QVEngine.h"
#include "tests/engine/core/hub/HubFixture.h"

namespace {

using Quorvane::D3DRENDERSTRUCT;
using Quorvane::QV_GameEngineSettings;

// Shared by the tests through Count and kept from one test to the next, so a test that reads it
// sets it to zero first.
int calls = 0;
void Count() {
    ++calls;
}
void Stage(D3DRENDERSTRUCT*) {}
void Package(char*) {}
bool DrawObject(Quorvane::QVGameEntity*) {
    return true;
}

class GameEngineTest : public HubTest {
protected:
    // Initialize leaves the post-draw and package callbacks registered, and QV is global, so they
    // are cleared here by hand, before the fixture's own teardown.
    void TearDown() override {
        QV.gameEngine.RegisterPostDrawFunction(nullptr);
        QV.gameEngine.RegisterPackageFunction(nullptr);
        HubTest::TearDown();
    }
};

TEST_F(GameEngineTest, InitializeKeepsThreeCallbacksAndClearsFour) {
    Quorvane::QVGameEngine& engine = QV.gameEngine;
    engine.RegisterRenderStagingFunction(Stage);
    engine.RegisterPackageFunction(Package);
    engine.RegisterPostDrawFunction(Count);
    engine.RegisterHUDFunction(Count);
    engine.RegisterEndRenderFunction(Count);
    engine.RegisterLevelLoadCallback(Count);
    engine.RegisterDrawObjCallback(DrawObject);
    QV.Initialize();
    // The view size goes in before engine.Initialize because the viewport comes from it: the right
    // edge is 800 - 1 = 799 and the vertical centre 600 / 2 = 300.
    engine.viewWidth = 800;
    engine.viewHeight = 600;
    engine.Initialize();
    EXPECT_EQ(engine.renderStagingFunction, Stage);
    EXPECT_EQ(engine.packageFunction, Package);
    EXPECT_EQ(engine.postDrawFunction, Count);
    EXPECT_EQ(engine.hudFunction, nullptr);
    EXPECT_EQ(engine.endRenderFunction, nullptr);
    EXPECT_EQ(engine.levelLoadCallback, nullptr);
    EXPECT_EQ(engine.drawObjectCallback, nullptr);
    EXPECT_EQ(engine.viewport.right, 799);
    EXPECT_EQ(engine.viewport.centreY, 300.0f);
    EXPECT_EQ(QV.activeViewport, &engine.viewport);
    EXPECT_EQ(engine.collisionRange, 300.0f);
    EXPECT_EQ(engine.drawMode, 1);
    EXPECT_EQ(engine.sunDirection, D3DXVECTOR3(60000, 30000, 60000));
}

TEST_F(GameEngineTest, TheEndRenderCallbackRunsInTheFrameAndANullOneIsSkipped) {
    Start();
    // Zeroed after Start, so only the four frames below count: 0 without a callback, 1 and 1 with
    // Count registered, 0 once it is null again, which makes 2.
    calls = 0;
    Frame();
    QV.gameEngine.RegisterEndRenderFunction(Count);
    Frame();
    Frame();
    QV.gameEngine.RegisterEndRenderFunction(nullptr);
    Frame();
    EXPECT_EQ(calls, 2);
}

TEST(GameEngineSettingsTest, PackagesAreListedInOrderAndRemovedFirstFirst) {
    QV_GameEngineSettings settings;
    settings.AddPackage("units");
    settings.AddPackage("trees");
    settings.AddPackage("units");
    EXPECT_STREQ(settings.GetPackageName(1), "trees");
    // Three packages fill the indices 0 to 2; an index past the end or below zero gives null.
    EXPECT_EQ(settings.GetPackageName(3), nullptr);
    EXPECT_EQ(settings.GetPackageName(-1), nullptr);
    // Names match by exact case, so "Units" removes nothing. "units" then removes only the first
    // of its two entries, and the rest move down to "trees" at 0 and "units" at 1.
    settings.RemovePackage("Units");
    settings.RemovePackage("units");
    EXPECT_STREQ(settings.GetPackageName(0), "trees");
    EXPECT_STREQ(settings.GetPackageName(1), "units");
    EXPECT_EQ(settings.GetPackageName(2), nullptr);
    // Nothing above sets these fields, so they show the values a new settings object starts with.
    EXPECT_EQ(settings.cellSize, 1);
    EXPECT_EQ(settings.terrainViewSize, 32);
    EXPECT_EQ(settings.fogFar, 65535.0f);
}

} // namespace
