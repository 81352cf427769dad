// The demo level's map objects become the battle's collision objects: the
// house and the wall block, the bridge is walked on, the earth wall claims
// the redoubt's fort.
#include "engine/core/QVViewport.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/world/entities/QVGameEntity.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/map/BattleMap.h"
#include "game/map/CollisionPolys.h"
#include "game/map/GroundHeight.h"
#include "tests/engine/core/hub/HubFixture.h"

namespace {

// Loads the built demo level through the engine and checks the collision objects made from its
// entities. The test body starts the hub, sets a camera and a viewport, registers Package, loads
// the level, and then sizes the map and its grid before BuildCollisionPolys runs. Because this
// fixture has no map support of its own, TearDown resets the map, its sizes and the options by
// hand.
class DemoLevelTest : public HubTest {
protected:
    void TearDown() override {
        QV.gameEngine.FreeLevel();
        QV.gameEngine.RegisterPackageFunction(nullptr);
        QV.activeCamera = nullptr;
        TheMap = BattleMap{};
        MapSize = 0;
        GridWidth = 0;
        for (OptionRow& row : OptionsTable) {
            row.value = 0;
        }
        HubTest::TearDown();
    }
    // Turns a package name into a full path in the caller's buffer, which must hold 256
    // characters. The path is built in a string of its own first, since name is both source and
    // target.
    static void Package(char* name) {
        const std::string full = VUX_CONTENT_BUILD_DIR "/Base/Maps/packages/" + std::string(name);
        std::snprintf(name, 256, "%s", full.c_str());
    }
};

TEST_F(DemoLevelTest, MapObjectsBecomeCollisionObjects) {
    Start();
    Quorvane::QVCamera camera;
    QV.activeCamera = &camera;
    Quorvane::QVViewport view;
    view.Open(0, 0, 799, 599);
    QV.activeViewport = &view;
    // Registered before the load, so that package names met on the way are turned into paths.
    QV.gameEngine.RegisterPackageFunction(Package);
    QV.gameEngine.LoadLevel(VUX_CONTENT_BUILD_DIR "/Base/Maps/demo.lvl");
    ASSERT_NE(QV.gameEngine.terrain, nullptr);
    // Options decide which objects are kept, so they get their default values before the build.
    for (OptionRow& row : OptionsTable) {
        row.value = row.defaultValue;
    }
    TheMap.terrain = QV.gameEngine.terrain;
    // Set before the grid is made: 16384 units over 64 cells gives 256 units per cell.
    MapSize = 16384;
    InitTerrainGrid(64);
    BuildCollisionPolys();
    // Four objects plus the entry at index 0, which belongs to none of them.
    ASSERT_EQ(TheMap.collisionObjs.size(), 5u) << "the flag is scenery";
    EXPECT_EQ(TheMap.collisionObjs[1]->flags, kObjBlocking) << "house";
    EXPECT_EQ(TheMap.collisionObjs[2]->flags, kObjBlocking) << "wall";
    EXPECT_EQ(TheMap.collisionObjs[3]->flags, kObjWalkablePolygon) << "bridge";
    EXPECT_EQ(TheMap.collisionObjs[4]->flags, kObjFortWork | kObjBlocking);
    EXPECT_EQ(TheMap.collisionObjs[4]->fortIdx, 40);
    // Cell (11, 10) spans x 2816 to 3071 and y 2560 to 2815.
    EXPECT_EQ(TheMap.cells[static_cast<size_t>(11 * 64 + 10)].brush, 40)
        << "the earth wall lies within one cell (11, 10) and claims it";
    FixedPos ground;
    const FixedPos deck = TheMap.collisionObjs[3]->height;
    GroundHeightAt(TheMap, ground, FixedVec2::FromInts(7000, 7000));
    EXPECT_EQ(ground, deck) << "the bridge raises the ground";
    // A square of 20 units around (6000, 6000), within the house.
    const FixedVec2 house[4] = {FixedVec2::FromInts(5990, 5990), FixedVec2::FromInts(6010, 5990),
                                FixedVec2::FromInts(6010, 6010), FixedVec2::FromInts(5990, 6010)};
    EXPECT_FALSE(IsQuadClear(house));
}

} // namespace
