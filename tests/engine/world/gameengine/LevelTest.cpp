// Levels built in the test: the information read, the check, packages and
// load/free cycles on the memory device.
#include "engine/world/gameengine/QVLevelCheck.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "engine/world/terrain/QVTerrain.h"
#include "tests/engine/world/gameengine/LevelFixture.h"

#include <cstring>
#include <filesystem>

namespace {

using namespace leveltest;

// Library builds an 8 x 8 height map, so the cell size of 64 in chunk 0x1001 gives a world of 8 *
// 64 = 512. Chunk 0x1002 stands behind 0x1017, where reading ends, so its 99 must not turn up in
// the settings checked below.
TEST_F(LevelTest, InformationStopsAfterTheDetailChunkAndGivesTheWorldSize) {
    const std::string info = LevelBytes()
                                 .Chunk(0x1001, LevelBytes::Word(64))
                                 .Chunk(0x1003, LevelBytes::Word(static_cast<uint32_t>(-4)))
                                 .Chunk(0x1017, LevelBytes::Details(0))
                                 .Chunk(0x1002, LevelBytes::Word(99))
                                 .End();
    int worldSize = 0;
    ASSERT_TRUE(QV.gameEngine.GetLvlInfo(Library(info), worldSize));
    EXPECT_EQ(worldSize, 512);
    // GetLvlInfo runs the load callback by itself; LoadLevel is not called here.
    EXPECT_EQ(loads, 1);
    const QV_GameEngineSettings& s = QV.gameEngine.projectSettings.settings;
    EXPECT_EQ(s.terrainViewSize, 20);
    EXPECT_EQ(s.heightScale, 1);
    EXPECT_EQ(s.detailRange, 50.0f);
}

TEST_F(LevelTest, AMissingLevelIsFatalAndGivesUp) {
    int worldSize = 0;
    EXPECT_FALSE(QV.gameEngine.GetLvlInfo(folder.path() + "/none.lvl", worldSize));
    ASSERT_EQ(fatal.errors().size(), 1u);
    // The text behind the bar is not compared. A result of 0 from rfind with position 0 means that
    // the error starts with these words.
    EXPECT_EQ(fatal.errors()[0].rfind("Level not found|", 0), 0u);
}

// The list names objects.vdl twice, next to a path that leaves the folder. One entry has to remain
// after three load and free cycles, so neither a repeat within the list nor loading the same list
// again may add to it.
TEST_F(LevelTest, ALevelWithoutTerrainKeepsPackagesUniqueOverTwoLoads) {
    Start();
    folder.Write("replay.dat", "");
    const std::string packages = LevelBytes::Word(3) + LevelBytes::Text("objects.vdl", 32) +
                                 LevelBytes::Text("../x.vdl", 32) +
                                 LevelBytes::Text("objects.vdl", 32);
    const std::string info = LevelBytes()
                                 .Chunk(0x0500, LevelBytes::Word(1) + LevelBytes::Text("n", 32))
                                 .Chunk(0x2500, packages)
                                 .End();
    const std::string level = Library(info);
    for (int cycle = 0; cycle < 3; ++cycle) {
        QV.gameEngine.LoadLevel(level);
        EXPECT_EQ(QV.gameEngine.terrain, nullptr);
        QV.gameEngine.FreeLevel();
    }
    // Read after the last FreeLevel: the package list stays in the settings when the level goes.
    EXPECT_EQ(QV.gameEngine.projectSettings.settings.packages.size(), 1u);
    // The refused name is logged once per load, hence 3 lines for 3 cycles.
    EXPECT_EQ(LogLines("../x.vdl is not a plain file name").size(), 3u);
    EXPECT_EQ(loads, 3);
}

// The check word lies inside the information it is stamped into. The sum is taken while the word
// is still 0 and then written into a copy, so the quiet load also shows that the stamped word does
// not upset the sum.
TEST_F(LevelTest, AStampedLevelLoadsQuietlyAndAnAlteredHeightPixelWarns) {
    Start();
    folder.Write("replay.dat", "");
    const std::string water = LevelBytes::Word(0) + LevelBytes::Word(0) + std::string(6 * 4, '\0') +
                              LevelBytes::Text("", 256) + LevelBytes::Word(0);
    const std::string info = LevelBytes()
                                 .Chunk(0x1001, LevelBytes::Word(64))
                                 .Chunk(0x1007, water)
                                 .Chunk(0x1017, LevelBytes::Details(0))
                                 .End();
    int64_t sum = 0;
    ASSERT_TRUE(LevelCheckSum(Library(info), sum));
    int64_t other = 0;
    // Library writes the same level.lvl on every call, so the first sum has to be taken before
    // this call replaces the file.
    ASSERT_TRUE(LevelCheckSum(Library(info, 11), other));
    EXPECT_NE(other, sum);
    std::vector<uint8_t> stamped(info.begin(), info.end());
    ASSERT_TRUE(StampLevelCheck(stamped, sum));
    const std::string good(stamped.begin(), stamped.end());
    QV.gameEngine.LoadLevel(Library(good));
    ASSERT_NE(QV.gameEngine.terrain, nullptr);
    EXPECT_NE(QV.gameEngine.terrain->quadTreeRoot, nullptr);
    EXPECT_EQ(QV.gameEngine.worldExtent, 512.0f);
    // The integer extent is half of the float one: 256 for a world of 512.
    EXPECT_EQ(QV.gameEngine.worldExtentInt, 256);
    EXPECT_TRUE(LogLines("Level data check failed").empty());
    QV.gameEngine.FreeLevel();
    // The stamp still belongs to height pixels of 10 while the map now holds 11, so the sums
    // differ and one warning is logged.
    QV.gameEngine.LoadLevel(Library(good, 11));
    EXPECT_EQ(LogLines("Level data check failed").size(), 1u);
}

// The vegetation map has to match the 8 x 8 height map: a 4 x 4 one is fatal, an 8 x 8 one loads.
// The second half checks that FreeLevel clears the detail pointers.
TEST_F(LevelTest, AVegetationMapOfAnotherSizeIsFatalAndDetailsGoWithTheLevel) {
    Start();
    folder.Write("replay.dat", "");
    const std::string info = LevelBytes().Chunk(0x1017, LevelBytes::Details(0)).End();
    const std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    const std::string veg = folder.path() + "/vegmap.tga";
    QVImage::SaveTGA(veg.c_str(), false, pixels.data(), 4, 4);
    QV.gameEngine.LoadLevel(Library(info, 10, ReadAll(veg)));
    ASSERT_EQ(fatal.errors().size(), 1u);
    EXPECT_EQ(fatal.errors()[0], "Vegetation map doesn't match heightmap dimensions|vegmap.tga");
    QV.gameEngine.FreeLevel();
    const std::vector<uint8_t> fitting(8 * 8 * 4, 0);
    QVImage::SaveTGA(veg.c_str(), false, fitting.data(), 8, 8);
    std::string details = LevelBytes::Details(0);
    // Details ends in three words, 128 bytes of text and the check word. Stepping back 4 + 128 +
    // 12 from its 8500 bytes gives offset 8356, the first of the three words, which holds the
    // detail entity count.
    details.replace(details.size() - 4 - 128 - 12, 4, LevelBytes::Word(3));
    const std::string counted = LevelBytes().Chunk(0x1017, details).End();
    QV.gameEngine.LoadLevel(Library(counted, 10, ReadAll(veg)));
    const QV_DetailEntitySettings& d = QV.gameEngine.projectSettings.detailEntitySettings;
    EXPECT_EQ(d.detailEntityCount, 3);
    EXPECT_EQ(d.vegMapWidth, 8);
    QV.gameEngine.FreeLevel();
    // `d` refers to settings inside the engine, not to the level, so it can still be read after
    // FreeLevel.
    EXPECT_EQ(d.vegMap, nullptr);
    EXPECT_EQ(d.detailEntities, nullptr);
}

// Each 0x3110 chunk moves on to the next existing entity, so two of them lead to `second`, and the
// variable chunks behind them apply to it. The 0x3020 chunk in front of them has no entity yet and
// must do no harm.
TEST_F(LevelTest, VariableChunksFillOnlyVariablesOfTheirKind) {
    QVGameObject* object = QV.gameEngine.AddObject();
    // The middle number is the offset in the storage: n takes 4 bytes, s 128 bytes from 4, and
    // node 64 bytes from 132, which makes the size of 196.
    object->variables = {ScriptToken{QV_TOKEN_INTEGER, 0, "n"},
                         ScriptToken{QV_TOKEN_STRING, 4, "s"},
                         ScriptToken{QV_TOKEN_NODE, 132, "node"}};
    object->variableCount = 3;
    object->variableSize = 196;
    D3DXVECTOR3 at;
    QV.gameEngine.AddInstance(object, &at);
    QVGameEntity* second = QV.gameEngine.AddInstance(object, &at);
    const std::string text127(127, 'y');
    // The 0x3021 chunk aims at the integer n; if it were taken, n would read 0x3F800000 instead of
    // 42. In the same way 0x3022 fills s but must leave node alone, which takes its text from
    // 0x3023.
    const std::string info =
        LevelBytes()
            .Chunk(0x3020, LevelBytes::Text("n", 32) + LevelBytes::Word(1))
            .Chunk(0x3110, LevelBytes::Word(0))
            .Chunk(0x3110, LevelBytes::Word(0))
            .Chunk(0x3020, LevelBytes::Text("n", 32) + LevelBytes::Word(42))
            .Chunk(0x3021, LevelBytes::Text("n", 32) + LevelBytes::Word(0x3F800000))
            .Chunk(0x3022, LevelBytes::Text("s", 32) + LevelBytes::Text(text127, 128))
            .Chunk(0x3022, LevelBytes::Text("node", 32) + LevelBytes::Text("no", 128))
            .Chunk(0x3023, LevelBytes::Text("node", 32) + LevelBytes::Text("path", 60))
            .End();
    folder.Write("terrain.lvl", info);
    QV.gameEngine.LoadEntityCustoms((folder.path() + "/terrain.lvl").c_str());
    EXPECT_EQ(second->GetIntVariable("n"), 42);
    EXPECT_EQ(second->GetStringVariable("s"), text127);
    EXPECT_EQ(second->GetStringVariable("node"), "path");
    EXPECT_EQ(QV.gameEngine.currentEntity, second);
    // A node slot reads within its own 64 bytes.
    std::memset(second->variableStorage.data() + 132, 'z', 64);
    // The 64 bytes hold no terminator and end the storage at 196, so the read has to stop by
    // itself after 63 characters.
    EXPECT_EQ(second->GetStringVariable("node"), std::string(63, 'z'));
}

// Loads the built demo level and checks entities by their order in the list, so a change to the
// demo's entities or their order has to be followed here.
TEST_F(LevelTest, TheDemoLevelPassesItsCheckAndLoadsItsPackage) {
    Start();
    // Package puts this folder in front of the names the level lists, so it has to be set before
    // LoadLevel. SetUp points it back at the temporary folder for the next test.
    folderPath = VUX_CONTENT_BUILD_DIR "/Base/Maps/packages";
    QV.gameEngine.LoadLevel(VUX_CONTENT_BUILD_DIR "/Base/Maps/demo.lvl");
    ASSERT_NE(QV.gameEngine.terrain, nullptr);
    EXPECT_EQ(QV.gameEngine.worldExtent, 16384.0f);
    EXPECT_EQ(QV.gameEngine.projectSettings.settings.splatTextureCount, 4);
    EXPECT_EQ(QV.gameEngine.projectSettings.settings.fogEnable, 1);
    EXPECT_TRUE(LogLines("Level data check failed").empty());
    EXPECT_NE(FindGameObject("Flag"), nullptr);
    EXPECT_STREQ(QV.gameEngine.projectSettings.settings.skyDomeModel, "SkyDome.qvo");
    EXPECT_EQ(QV.gameEngine.projectSettings.settings.skyCubeColour[0], 150);
    EXPECT_EQ(QV.gameEngine.projectSettings.settings.skyValue, 4.0f);
    ASSERT_EQ(QV.gameEntities.GetNumResources(), 5);
    QVGameEntity* flag = GameEntities()[0];
    EXPECT_EQ(GameEntities()[1]->name, "House1");
    EXPECT_EQ(GameEntities()[3]->GetIntVariable("ONTOPOF"), 1) << "the bridge";
    EXPECT_EQ(GameEntities()[4]->GetIntVariable("FORT"), 40) << "the redoubt's id";
    EXPECT_NE(GameEntities()[4]->sceneEntity, nullptr);
    EXPECT_EQ(flag->name, "Flag1");
    ASSERT_NE(flag->object, nullptr);
    ASSERT_NE(flag->sceneEntity, nullptr);
    EXPECT_EQ(flag->GetStringVariable("caption"), "Demo");
    EXPECT_FLOAT_EQ(flag->position.y, QV.gameEngine.terrain->GetHeight(8192, 8192));
}

// In editor mode the information comes from a plain terrain.lvl in the working folder and the name
// passed in is not used, so the test moves into its own folder for the load.
TEST_F(LevelTest, EditorModeSkipsTheReplayPackageAndTheCheck) {
    Start();
    const std::string info =
        LevelBytes().Chunk(0x0500, LevelBytes::Word(1) + LevelBytes::Text("n", 32)).End();
    folder.Write("terrain.lvl", info);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    QV.gameEngine.editorMode = 1;
    QV.gameEngine.LoadLevel("ignored");
    // TearDown resets neither the editor mode nor the working folder, so both are put back before
    // the checks.
    QV.gameEngine.editorMode = 0;
    std::filesystem::current_path(previous);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(LogLines("Level data check failed").empty());
    EXPECT_TRUE(LogLines("replay.dat").empty());
}

} // namespace
