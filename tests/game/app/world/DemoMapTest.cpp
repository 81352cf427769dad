// The demo map loaded, drawn and freed through the engine three times on the
// memory device: every cycle ends with the resources and device objects the
// engine start left, and the level is really there while it is loaded.
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVParticleSystem.h"
#include "tests/game/app/world/DemoMapFixture.h"

#include <array>

namespace {

using Counts = std::array<int32_t, Quorvane::kResourceKinds + 1>;

// The number of resources of every kind and the device's default-pool
// objects.
Counts Census() {
    Counts counts{};
    for (int32_t kind = 0; kind < Quorvane::kResourceKinds; ++kind) {
        counts[static_cast<size_t>(kind)] =
            QV.ResourceList(static_cast<Quorvane::QV_RESOURCE_TYPE>(kind)).GetNumResources();
    }
    counts.back() =
        static_cast<int32_t>(plat::memd3d::AsMemoryDevice(QV.device)->LiveDefaultObjects());
    return counts;
}

TEST_F(DemoMapTest, ThreeLoadDrawFreeCyclesEndWhereTheEngineStartLeft) {
    const Counts started = Census();
    for (int cycle = 0; cycle < 3; ++cycle) {
        LoadDemo();
        EXPECT_EQ(MapSize, 16384);
        EXPECT_EQ(CoarseGridSize, 1);
        EXPECT_EQ(TheMap.coarseCells.size(), 1u);
        ASSERT_NE(TheMap.skyMaterial, nullptr) << "the level has a sky dome";
        EXPECT_EQ(TheMap.skyMaterial->diffuse[3], 255.0f);
        EXPECT_EQ(TheMap.skyMode, 4) << "the level load ran the game's callback";
        EXPECT_EQ(QV.gameEngine.projectSettings.settings.fogFar, 14000.0f);
        ASSERT_NE(QV.particleEngine.activeParticleSystem, nullptr);
        EXPECT_EQ(QV.particleEngine.activeParticleSystem->name, "ParticleSystem1");
        EXPECT_GT(QV.ResourceList(Quorvane::QV_RESOURCE_GAMEENTITY).GetNumResources(), 0)
            << "the objects package placed the map objects";
        EXPECT_NE(Quorvane::CZelkRend::m_instance, nullptr);
        QV.NewFrame();
        UpdateWorld(TheMap, 6);
        RenderLand(6);
        QV.RenderFrame();
        QV.Flip();
        EXPECT_EQ(TheMap.coarseCells[0].visible, 1);
        FreeLevelWorld();
        EXPECT_EQ(Census(), started) << "cycle " << cycle;
        EXPECT_EQ(QV.particleEngine.activeParticleSystem, nullptr);
        EXPECT_EQ(Quorvane::CZelkRend::m_instance, nullptr);
        EXPECT_EQ(QV.gameEngine.GetTerrain(), nullptr);
    }
}

TEST_F(DemoMapTest, TheMapInformationGivesTheLevelsSide) {
    int32_t unitsPerYard = 0;
    std::string csv;
    EXPECT_EQ(ReadMapInfo("demo", unitsPerYard, csv), 16384);
    EXPECT_EQ(unitsPerYard, 2);
    EXPECT_EQ(csv, "demo.csv");
}

} // namespace
