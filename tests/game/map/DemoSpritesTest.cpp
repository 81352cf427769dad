// The demo content's sprite tables and the pictures the content build draws
// load cleanly: every row finds its texture or its packed frames, and the
// demo map's decorations find theirs.
#include "game/app/shared/Options.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/MapDecor.h"
#include "tests/game/map/SpriteFixture.h"

namespace {

using spritetest::SpriteFixture;

// Loads the demo content's sprite tables and checks that the listed sprites can be found and
// drawn, that the icon sheet has the right number of frames and that the demo map gets its
// decorations. SetUp scans the content and empties the global RuleDefines, and TearDown empties
// them again so that nothing carries over into the next test. The decoration test needs a fixed
// order: graphics, terrain, map, coarse grid, then MapDecor, which files its sprites in the grid's
// cells.
class DemoSpritesTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        GameFolder = std::string(VUX_CONTENT_DIR) + "/";
        ScanContentSources(false, true);
        RuleDefines.clear();
    }
    void TearDown() override {
        RuleDefines.clear();
        SpriteFixture::TearDown();
    }
};

TEST_F(DemoSpritesTest, EveryRowLoadsWithoutErrors) {
    LoadGraphics();
    ASSERT_NE(SpriteEffectFrame, nullptr);
    ASSERT_GE(SpriteTable.size(), 60u);
    // Going over copied keys keeps the loop independent of anything FindSprite might change in
    // SpriteTable.
    std::vector<std::string> keys;
    for (const auto& entry : SpriteTable) {
        keys.push_back(entry.first);
    }
    for (const std::string& key : keys) {
        // A unitFrame other than -1 makes the row a packed one, which FindSprite is told through
        // its last argument.
        const bool unitPack = SpriteTable.at(key)->unitFrame != -1;
        const std::string& file = SpriteTable.at(key)->file;
        const bool effect = file == "Smoke.dds" || file == "BatSmoke.dds" || file == "Dust.dds" ||
                            file == "Crater.dds" || file == "Shadows.dds";
        const bool misc =
            key == "DESTINATION" || key.starts_with("OBJECTIVE") || key.starts_with("GFX_OBJ_SBC_");
        // The first match wins: the flag prefix, then the misc keys, then the effect files, and
        // terrain takes the rest. A Smoke.dds row with an ordinary key ends up in the effects
        // folder.
        const char* folder = key.starts_with("FLAG_") ? "Graphics\\Flags\\"
                             : misc                   ? "Graphics\\Misc\\"
                             : effect                 ? "Graphics\\Effects\\"
                                                      : "Graphics\\Terrain\\";
        GfxSprite* sprite = FindSprite(folder, key, unitPack);
        ASSERT_NE(sprite, nullptr) << key;
        // Frames count from 0, so a sprite of 8 directions and 2 variants ends at 15. Asking for
        // the last frame tests the whole count at once.
        EXPECT_TRUE(GfxSprite::CanDraw(sprite, sprite->directions * sprite->variants - 1)) << key;
    }
    EXPECT_EQ(CountInLog("ERROR:"), 0) << LogText();
    EXPECT_EQ(CountInLog("Error"), 0) << LogText();
    ASSERT_NE(GetDestinationSprite(), nullptr);
    EXPECT_EQ(GetDestinationSprite()->key, "DESTINATION");
}

TEST_F(DemoSpritesTest, TheMapIconSheetHoldsTwoSidesOfIcons) {
    GfxSprite sheet;
    // 22 icons for each of 2 sides make 44 frames, numbered 0 to 43, so 43 can be drawn and 44
    // cannot.
    GfxSprite::InitScreenSprite(&sheet, "MapIcons.dds", 16, 16, 22, 2);
    ASSERT_TRUE(GfxSprite::Load(&sheet, "Graphics\\Misc\\"));
    EXPECT_TRUE(GfxSprite::CanDraw(&sheet, 2 * 22 - 1));
    EXPECT_FALSE(GfxSprite::CanDraw(&sheet, 2 * 22));
    // The sheet is a local that never entered SpriteTable, so its frames are freed by hand.
    GfxSprite::FreeFrames(&sheet);
}

TEST_F(DemoSpritesTest, TheDemoMapIsDecorated) {
    FindOption("ambientsnd")->value = 0;
    LoadGraphics();
    MakeTerrain(64, 256, [](int32_t, int32_t) { return uint16_t{0}; });
    TheMap.csvFile = "demo.csv";
    TheMap.grayscaleFile = GetMapIniString("Grayscale", "demo.ini", "Files");
    LoadMap();
    // With a single coarse cell all decorations land in coarseCells[0], and one list is enough to
    // count them.
    CoarseGridSize = 1;
    BuildCoarseGrid(TheMap);
    {
        // The inner block ends this object's life while CoarseGridSize is still 1.
        MapDecor decor;
        decor.Load(true);
        std::map<std::string, int> kinds;
        const MapSprite* debris = nullptr;
        for (void* item : TheMap.coarseCells[0].items) {
            // Items are stored as untyped pointers, so the cast holds only while the cell contains
            // nothing but map sprites.
            const auto* ms = static_cast<const MapSprite*>(item);
            ++kinds[ms->sprite->key];
            debris = ms->sprite->key == "FORT_DEBRIS" ? ms : debris;
        }
        EXPECT_GT(kinds["OAK1"] + kinds["OAK2"] + kinds["PINE1"], 20) << "the woods";
        EXPECT_EQ(kinds["HOUSE"], 1);
        EXPECT_EQ(kinds["CAMPFIRE"], 1);
        ASSERT_NE(debris, nullptr);
        EXPECT_EQ(debris->fortId, 40);
        EXPECT_EQ(debris->damageThreshold, 50);
        EXPECT_EQ(decor.soundSources.size(), 1u) << "the ambient row";
        for (const char* key : {"FALLEN_INF", "DEAD_HORSE", "WRECKED_GUN"}) {
            EXPECT_NE(FindSprite("Graphics\\Units\\", key, true), nullptr) << key;
        }
    }
    CoarseGridSize = 0;
    // The GUI's language file is not loaded here, so loading texts stay tags.
    EXPECT_EQ(CountInLog("not found"), CountInLog("Language Tag not found")) << LogText();
}

} // namespace
