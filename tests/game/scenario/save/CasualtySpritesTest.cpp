/*
 * Saves casualty sprites through one MapDecor and loads them into another, then checks what ends
 * up on the coarse map grid. The store side puts its sprites straight into a throwaway decor's
 * pending list, so settling is seen on the load side alone. Each test builds bytes with
 * StoreSprites, sometimes cuts or patches them, and passes them to LoadSprites, which fills the
 * fixture's decor. Results are read back from the grid cells of TheMap and from the decor's
 * settled keys, so the grid must be built before a load.
 */
#include "game/app/shared/MapSettings.h"
#include "game/map/BattleMap.h"
#include "game/map/GfxSprite.h"
#include "game/map/MapDecor.h"
#include "game/map/SpriteTables.h"
#include "tests/game/scenario/save/SaveFixture.h"

#include <limits>

namespace unittest {
namespace {

class CasualtySpritesTest : public SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        CoarseGridSize = 1;
        BuildCoarseGrid(TheMap);
        for (const char* key : {"FALLEN", "SMOKE"}) {
            auto sprite = std::make_unique<GfxSprite>();
            sprite->key = key;
            sprite->flags = kSpriteLoaded;
            sprite->variants = 6;
            sprite->unitFrame = 0;
            SpriteTable[key] = std::move(sprite);
        }
    }
    // The decor goes first, while the coarse grid and the base fixture's state that it was used
    // with still stand.
    void TearDown() override {
        decor.reset();
        CoarseGridSize = 0;
        SaveFixture::TearDown();
    }
    // The variant is left unset, so the value 5 seen after a load comes from the loader. The extra
    // sprite goes into slot 1 with slot 0 empty, which lets a test see that loading packs the
    // extras from slot 0 on.
    static std::unique_ptr<MapSprite> Fallen(float x, float z, bool withExtra = false) {
        auto ms = std::make_unique<MapSprite>();
        ms->x = x;
        ms->z = z;
        ms->height = 2.5f;
        ms->flags = kDecorSettled;
        ms->phase = 33;
        ms->facing = FixedVec2{FixedPos::FromInt(1), FixedPos{}};
        ms->sprite = SpriteTable["FALLEN"].get();
        if (withExtra)
            ms->extraSprites[1] = SpriteTable["SMOKE"].get();
        return ms;
    }
    // Cells hold untyped pointers, so the cast is valid only while MapSprite objects are the sole
    // items in the grid.
    std::vector<MapSprite*> CellSprites() const {
        std::vector<MapSprite*> out;
        for (const CoarseCell& cell : TheMap.coarseCells)
            for (void* item : cell.items)
                out.push_back(static_cast<MapSprite*>(item));
        return out;
    }
    std::string StoreSprites(std::vector<std::unique_ptr<MapSprite>> sprites) {
        MapDecor source;
        for (auto& ms : sprites)
            source.pending.push_back(std::move(ms));
        return Store([&](SaveArchive& a) { source.SerializeCasualtySprites(a); });
    }
    bool LoadSprites(const std::string& bytes, int32_t version = SaveArchive::kVersion) {
        return Load(
            bytes, [&](SaveArchive& a) { decor->SerializeCasualtySprites(a); }, version);
    }

    std::unique_ptr<MapDecor> decor = std::make_unique<MapDecor>();
};

TEST_F(CasualtySpritesTest, LoadedSpritesSettleOneACellInTheirLastVariant) {
    std::vector<std::unique_ptr<MapSprite>> sprites;
    sprites.push_back(Fallen(260.0f, -80.0f, true));
    sprites.push_back(Fallen(50.0f, 10.0f));
    // Cells are 100 wide and centred on multiples of 100: 50 and 149 both round to column 1, while
    // 49 rounds to column 0. The first sprite in a cell wins, so x = 50 survives and 149 is
    // dropped.
    sprites.push_back(Fallen(149.0f, 10.0f)); // the same cell as the one before
    sprites.push_back(Fallen(49.0f, 10.0f));
    auto smoke = Fallen(900.0f, 900.0f);
    smoke->flags = kDecorOneShot;
    sprites.push_back(std::move(smoke));
    const std::string bytes = StoreSprites(std::move(sprites));

    // A sprite already waiting before the load must not survive it.
    decor->pending.push_back(Fallen(1.0f, 1.0f));
    ASSERT_TRUE(LoadSprites(bytes));
    EXPECT_TRUE(decor->pending.empty());
    const std::vector<MapSprite*> placed = CellSprites();
    ASSERT_EQ(placed.size(), 3u);
    for (const MapSprite* ms : placed) {
        EXPECT_EQ(ms->flags, kDecorSettled);
        // The sprites have 6 variants, so the last index is 5.
        EXPECT_EQ(ms->variant, 5);
        EXPECT_EQ(ms->phase, 33);
        EXPECT_EQ(ms->sprite, SpriteTable["FALLEN"].get());
    }
    EXPECT_EQ(placed[0]->extraSprites[0], SpriteTable["SMOKE"].get());
    EXPECT_EQ(placed[0]->height, 2.5f);
    EXPECT_EQ(placed[1]->x, 50.0f);
    EXPECT_EQ(decor->settled.size(), 3u);
    // The key is column then row, five characters each with the sign counted: 260 gives 00003 and
    // -80 gives -0001.
    EXPECT_TRUE(decor->settled.contains("00003-0001"));
    EXPECT_TRUE(decor->settled.contains("0000100000"));
    EXPECT_TRUE(decor->settled.contains("0000000000"));

    // Loading again replaces them.
    ASSERT_TRUE(LoadSprites(bytes));
    EXPECT_EQ(CellSprites().size(), 3u);
}

TEST_F(CasualtySpritesTest, OldFilesCarryNoExtraSprites) {
    std::vector<std::unique_ptr<MapSprite>> sprites;
    sprites.push_back(Fallen(10.0f, 10.0f));
    const std::string bytes = StoreSprites(std::move(sprites));
    // Version 18: the trailing extra count is not in the file.
    ASSERT_TRUE(LoadSprites(bytes.substr(0, bytes.size() - 4), 18));
    ASSERT_EQ(CellSprites().size(), 1u);
    EXPECT_EQ(CellSprites()[0]->extraSprites[0], nullptr);
}

TEST_F(CasualtySpritesTest, SpritesOffTheMapOrCarriedOverAreDeleted) {
    std::vector<std::unique_ptr<MapSprite>> sprites;
    // NaN fails every ordered comparison, so it tests the bounds check in a way that the huge 1e30
    // does not.
    sprites.push_back(Fallen(std::numeric_limits<float>::quiet_NaN(), 1.0f));
    sprites.push_back(Fallen(1e30f, 1.0f));
    sprites.push_back(Fallen(10.0f, 10.0f));
    const std::string bytes = StoreSprites(std::move(sprites));
    ASSERT_TRUE(LoadSprites(bytes));
    EXPECT_EQ(CellSprites().size(), 1u);

    // The same bytes still load without error, but the sprite placed by the load above must go
    // too.
    archive.carryOver = true;
    ASSERT_TRUE(LoadSprites(bytes));
    archive.carryOver = false;
    EXPECT_TRUE(CellSprites().empty());
    EXPECT_TRUE(decor->settled.empty());
}

TEST_F(CasualtySpritesTest, DamagedSpriteRecordsFail) {
    std::vector<std::unique_ptr<MapSprite>> sprites;
    sprites.push_back(Fallen(10.0f, 10.0f, true));
    const std::string bytes = StoreSprites(std::move(sprites));
    for (size_t length = 1; length < bytes.size(); length += 11)
        EXPECT_FALSE(LoadSprites(bytes.substr(0, length))) << length;
    std::string many = bytes;
    // The file ends with the extra count (4 bytes), a name length (4) and SMOKE (5), so the count
    // starts 13 bytes from the end. It rises from 1 to 9 with a single name behind it.
    many.replace(many.size() - 4 - 4 - 5, 4, "\x09\0\0\0", 4);
    EXPECT_FALSE(LoadSprites(many));
    std::string path = bytes;
    // The sprite name starts at byte 37. The new text has six characters like FALLEN, so nothing
    // after it moves, and the record loads with no sprite.
    path.replace(4 + 1 + 4 + 12 + 16, 6, "..\\..\\", 6);
    ASSERT_TRUE(LoadSprites(path));
    ASSERT_EQ(CellSprites().size(), 1u);
    EXPECT_EQ(CellSprites()[0]->sprite, nullptr);
}

} // namespace
} // namespace unittest
