// The sprite tables over a temporary content tree: lookups, replacement,
// kinds, the default flag, shared textures, scaling, reloads and the report
// of unused sprites.
#include "engine/scene/QVEntity.h"
#include "game/foundation/tables/RuleDefines.h"
#include "tests/game/map/SpriteFixture.h"

namespace {

using spritetest::Solid;
using spritetest::SpriteFixture;

constexpr const char* kSpriteTablesUnits = "Graphics\\Units\\";
constexpr const char* kFlags = "Graphics\\Flags\\";
constexpr const char* kSpriteTablesMisc = "Graphics\\Misc\\";

class SpriteTablesTest : public SpriteFixture {
protected:
    // Two 64 x 64 textures and rows naming them in each table.
    void WriteDemoTables() {
        // The sheet has room for two 64 x 64 frames side by side: Oak uses both and Elm the first.
        WriteDds("Graphics\\Units\\Sheet.dds", 128, 64, Solid);
        WriteDds("Graphics\\Flags\\Flag.dds", 64, 64, Solid);
        WriteDds("Graphics\\Misc\\Mark.dds", 64, 64, Solid);
        // Oak and Elm name the same file in different case, which must still lead to one texture.
        // Elm also has a row in unitpack.csv, so its key occurs twice.
        WriteTable("gfx.csv",
                   {"Oak,Sheet.dds,64,64,0,0,0,1,2,10,0", "Elm,sheet.DDS,64,64,0,0,0.5,1,1,10,0",
                    "RedFlag,Flag.dds,64,64,0,0,0,1,1,0,0", "Marker,Mark.dds,64,64,0,0,0,1,1,0,0"});
        WriteTable("unitpack.csv", {"Line,Sheet,1,0,1,1,60,0,3", "Elm,Nothing,1,0,1,1,0,0,2"});
        WriteTable("gfxpack.csv", {});
    }
};

TEST_F(SpriteTablesTest, NamesAreFoundInAnyCaseAndLoadOnFirstUse) {
    WriteDemoTables();
    LoadGraphics();
    GfxSprite* oak = Table("OAK");
    ASSERT_NE(oak, nullptr);
    // Table reads the entry without loading it, so the flag still shows the state after
    // LoadGraphics alone.
    EXPECT_FALSE(oak->flags & kSpriteLoaded) << "nothing loads before a lookup";
    EXPECT_EQ(FindSprite(kSpriteTablesUnits, "oak", false), oak);
    EXPECT_EQ(FindSprite(kSpriteTablesUnits, "OaK", false), oak);
    EXPECT_TRUE(oak->flags & kSpriteLoaded);
    EXPECT_NE(oak->entity, nullptr);
    // The width comes from the file, 128, and not from the frame width of 64 in the row.
    EXPECT_EQ(oak->textureWidth, 128);
    EXPECT_EQ(CountInLog("Graphic not found"), 0);
    EXPECT_EQ(FindSprite(kSpriteTablesUnits, "Beech", false), nullptr);
    EXPECT_EQ(CountInLog("Graphic not found Beech"), 1);
    EXPECT_EQ(FindSprite(kSpriteTablesUnits, "", false), nullptr);
}

TEST_F(SpriteTablesTest, ALaterRowOfAKeyReplacesTheEarlierOne) {
    WriteDemoTables();
    LoadGraphics();
    // "Elm" of unitpack.csv is replaced by the gfx.csv row read after it.
    GfxSprite* elm = Table("ELM");
    ASSERT_NE(elm, nullptr);
    // A unit frame of -1 marks a row that is not from the unit pack; the replaced row would have
    // given 2.
    EXPECT_EQ(elm->unitFrame, -1);
    EXPECT_EQ(elm->file, "sheet.DDS");
    EXPECT_FLOAT_EQ(elm->scale, 0.5f);
}

TEST_F(SpriteTablesTest, TheKindCheckRefusesTheOtherTable) {
    WriteDemoTables();
    LoadGraphics();
    // The last argument says which kind of sprite is wanted. Oak is a plain texture row, so asking
    // for a packed one fails and is logged as a failed load.
    EXPECT_EQ(FindSprite(kSpriteTablesUnits, "Oak", true), nullptr);
    EXPECT_EQ(CountInLog("Could not load sprite Oak at Graphics\\Units\\"), 1);
    EXPECT_EQ(FindSprite(kSpriteTablesUnits, "Line", false), nullptr);
    EXPECT_NE(FindSprite(kSpriteTablesUnits, "Line", true), nullptr);
    EXPECT_EQ(Table("LINE")->unitFrame, 3);
}

TEST_F(SpriteTablesTest, AMissingFlagGivesTheFirstFlagFound) {
    WriteDemoTables();
    LoadGraphics();
    EXPECT_EQ(FindSprite(kFlags, "BlueFlag", false), nullptr) << "no flag found yet";
    GfxSprite* red = FindSprite(kFlags, "RedFlag", false);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(FindSprite(kFlags, "BlueFlag", false), red);
    EXPECT_EQ(FindSprite(kSpriteTablesMisc, "BlueFlag", false), nullptr)
        << "only in the flags folder";
}

TEST_F(SpriteTablesTest, TwoRowsOnOneTextureShareItAndEitherCanGo) {
    WriteDemoTables();
    LoadGraphics();
    // Counted before the lookups, because textures are loaded by them and not by LoadGraphics.
    const int32_t before = TextureCount();
    GfxSprite* oak = FindSprite(kSpriteTablesUnits, "Oak", false);
    GfxSprite* elm = FindSprite(kSpriteTablesUnits, "Elm", false);
    ASSERT_NE(oak, nullptr);
    ASSERT_NE(elm, nullptr);
    EXPECT_EQ(TextureCount(), before + 1) << "one texture for both";
    ASSERT_EQ(oak->frames.size(), 1u);
    GfxFrame* shared = oak->frames[0];
    EXPECT_EQ(elm->frames[0], shared);
    // Counts the holders beyond the first, so two sprites on one frame make 1. The sprite that
    // loaded the frame carries the owner flag and the second does not.
    EXPECT_EQ(shared->shareCount, 1);
    EXPECT_TRUE(oak->flags & kSpriteOwnsFrames);
    EXPECT_FALSE(elm->flags & kSpriteOwnsFrames);
    // The index counts from 0: Oak's two frames need 1, and Elm's single frame does not lower it.
    EXPECT_EQ(shared->lastIndex, 1) << "raised to the larger frame count";

    // The first holder goes (a replaced row): the second still draws.
    SpriteTable.erase("OAK");
    // The frame outlives the sprite that loaded it and stays in the cache, while the count drops
    // from 1 to 0 for the one holder left. After the next erase `shared` must not be used again.
    ASSERT_EQ(TextureCache.size(), 1u);
    EXPECT_EQ(TextureCache.begin()->second, shared);
    EXPECT_EQ(shared->shareCount, 0);
    EXPECT_NE(shared->object, nullptr);
    SpriteTable.erase("ELM");
    EXPECT_TRUE(TextureCache.empty()) << "the last holder releases the frame";
}

TEST_F(SpriteTablesTest, AScreenSpriteSharingATableTextureClosesSafely) {
    WriteDemoTables();
    WriteDds("Graphics\\Screens\\Flag.dds", 64, 64, Solid);
    LoadGraphics();
    GfxSprite* flag = FindSprite(kFlags, "RedFlag", false);
    ASSERT_NE(flag, nullptr);
    // This sprite belongs to the test and is not in the table, so its frames are given back by an
    // explicit FreeFrames.
    GfxSprite screen;
    // The name climbs out of the screens folder to a file that does exist, so the refusal is due
    // to the path and not to a missing texture.
    GfxSprite::InitScreenSprite(&screen, "..\\Flags\\Flag.dds", 64, 64, 1, 1);
    EXPECT_FALSE(GfxSprite::Load(&screen, "Graphics\\Screens\\")) << "no way out of its folder";
    GfxSprite::InitScreenSprite(&screen, "Flag.dds", 64, 64, 1, 1);
    // Load the screen's texture from the flags folder to share the frame.
    ASSERT_TRUE(GfxSprite::Load(&screen, kFlags));
    EXPECT_EQ(screen.key, "ScreenSprite");
    EXPECT_EQ(screen.value, 720);
    ASSERT_EQ(screen.frames.size(), 1u);
    EXPECT_EQ(screen.frames[0], flag->frames[0]);
    GfxSprite::FreeFrames(&screen);
    EXPECT_TRUE(screen.frames.empty());
    EXPECT_EQ(screen.entity, nullptr);
    // Freeing the screen sprite only gives up its share: the count returns to 0, and the frame
    // stays cached for the flag.
    ASSERT_NE(flag->frames[0]->texture, nullptr) << "the table sprite still draws";
    EXPECT_EQ(flag->frames[0]->shareCount, 0);
    EXPECT_EQ(TextureCache.size(), 1u);
}

TEST_F(SpriteTablesTest, ATooSmallTextureLoadsAndIsReported) {
    WriteDds("Graphics\\Misc\\Small.dds", 64, 64, Solid);
    // Puff asks for 4 x 2 frames of 32 x 32, so 128 x 64 texels from a texture of 64 x 64. Bad has
    // a frame width of 0. Both are reported once but still returned.
    WriteTable("gfx.csv",
               {"Puff,Small.dds,32,32,0,0,0,4,2,0,0", "Bad,Small.dds,0,32,0,0,0,1,1,0,0"});
    LoadGraphics();
    EXPECT_NE(FindSprite(kSpriteTablesMisc, "Puff", false), nullptr);
    EXPECT_EQ(CountInLog("not big enough for defined frames."), 1);
    EXPECT_NE(FindSprite(kSpriteTablesMisc, "Bad", false), nullptr);
    EXPECT_EQ(CountInLog("SMALL.DDS Frame Width is invalid."), 1);
}

TEST_F(SpriteTablesTest, AScaleHalvesTheFrameAndScalesTheEntity) {
    WriteDemoTables();
    LoadGraphics();
    GfxSprite* elm = FindSprite(kSpriteTablesUnits, "Elm", false);
    ASSERT_NE(elm, nullptr);
    // The drawn size is 64 x 0.5 = 32, while the loaded width keeps the unscaled 64, which is what
    // has to fit the texture.
    EXPECT_EQ(elm->frameWidth, 32);
    EXPECT_EQ(elm->frameHeight, 32);
    EXPECT_EQ(elm->loadedFrameWidth, 64);
    ASSERT_NE(elm->entity, nullptr);
    EXPECT_FLOAT_EQ(elm->entity->transform.scale.x, 0.5f);
}

TEST_F(SpriteTablesTest, AMissingTextureLeavesTheSpriteWithoutFrames) {
    WriteTable("gfx.csv", {"Ghost,Gone.dds,64,64,0,0,0,1,1,0,0"});
    LoadGraphics();
    GfxSprite* ghost = FindSprite(kSpriteTablesMisc, "Ghost", false);
    // A row without its texture still gives a sprite, so a result that is not null does not mean
    // it can be drawn. SelectFrame returns null for it.
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->frames.empty());
    EXPECT_EQ(CountInLog("Texture file not found NAME:GHOST at PATH: FILE:GONE.DDS"), 1);
    EXPECT_EQ(CountInLog("Could not load sprite Ghost at Graphics\\Misc\\"), 1);
    EXPECT_EQ(GfxSprite::SelectFrame(ghost, 0, false), nullptr);
}

TEST_F(SpriteTablesTest, AReloadFindsDestinationAndFlagAfresh) {
    WriteDemoTables();
    Write("Logistics\\defines.ini", "[Defines]\nDestinationSprite=Marker\n");
    // Values read earlier are dropped so that the defines file just written is the one consulted.
    RuleDefines.clear();
    LoadGraphics();
    GfxSprite* marker = GetDestinationSprite();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->key, "MARKER");
    EXPECT_EQ(GetDestinationSprite(), marker);
    ASSERT_NE(FindSprite(kFlags, "RedFlag", false), nullptr);

    // Frees every table sprite, so `marker` points nowhere from here on. That is why the sprite
    // found after the reload is compared with the new table entry.
    FreeGraphics();
    EXPECT_TRUE(SpriteTable.empty());
    EXPECT_EQ(SpriteEffectFrame, nullptr);
    // The remembered flag pointed into the freed table and has to be dropped with it.
    EXPECT_EQ(FindSprite(kFlags, "BlueFlag", false), nullptr) << "the old flag is forgotten";
    LoadGraphics();
    GfxSprite* again = GetDestinationSprite();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, Table("MARKER"));
    // Asked twice, because a failed lookup must not itself become the remembered flag.
    EXPECT_EQ(FindSprite(kFlags, "BlueFlag", false), nullptr);
    EXPECT_EQ(FindSprite(kFlags, "BlueFlag", false), nullptr);
    GfxSprite* red = FindSprite(kFlags, "RedFlag", false);
    EXPECT_EQ(FindSprite(kFlags, "BlueFlag", false), red);
    // Clears the destination sprite's name so that it does not reach later tests.
    RuleDefines.clear();
}

TEST_F(SpriteTablesTest, TheUnusedReportListsSpritesNobodyLookedUpInOrder) {
    WriteDemoTables();
    LoadGraphics();
    // Oak is the one sprite looked up, so it is missing from the list. The four other keys follow
    // in alphabetical order, and Elm appears once although two tables name it.
    FindSprite(kSpriteTablesUnits, "Oak", false);
    WriteUnusedSprites();
    EXPECT_EQ(logcount::FileText(dir.path() + "/User/unusedsprites.txt"),
              "ELM\nLINE\nMARKER\nREDFLAG\n");
}

} // namespace
