// Packed sheets: the property lists read into packed sprites, rows bound to
// them, and their pages loaded once.
#include "tests/game/map/SpriteFixture.h"

namespace {

using spritetest::Solid;
using spritetest::SpriteFixture;

constexpr const char* kUnits = "Graphics\\Units\\";

class PackedSpriteTest : public SpriteFixture {};

// A frame key is a sprite name followed by four digits and the extension. INFANTRY_0003.png is
// frame 3 of INFANTRY_ and lands at index 2, so the arrays grow to three entries although one
// frame is listed.
TEST_F(PackedSpriteTest, AFrameKeyMakesItsSpriteWithThatManyFrames) {
    WritePlist("Graphics\\Packed\\Men.plist",
               {{"INFANTRY_0003.png", 10, 20, 30, 40, 2, 3, 32, 44}});
    LoadPackedSheets();
    ASSERT_EQ(PackedSpriteTable.count("INFANTRY_"), 1u);
    const PackedSprite& packed = *PackedSpriteTable["INFANTRY_"];
    ASSERT_EQ(packed.FrameCount(), 3);
    EXPECT_EQ(packed.pages[0], 0);
    EXPECT_EQ(packed.pages[1], 0);
    EXPECT_EQ(packed.pages[2], 0);
    EXPECT_EQ(packed.rects[0].right, 0) << "unlisted frames stay zero";
    EXPECT_EQ(packed.rects[2].left, 10);
    EXPECT_EQ(packed.rects[2].top, 20);
    // The list gives width and height, but the rectangle stores edges: 10 + 30 = 40 and 20 + 40 =
    // 60.
    EXPECT_EQ(packed.rects[2].right, 40);
    EXPECT_EQ(packed.rects[2].bottom, 60);
    EXPECT_EQ(packed.trims[2].x, 2);
    EXPECT_EQ(packed.trims[2].y, 3);
    EXPECT_EQ(packed.sizes[2].x, 32);
    EXPECT_EQ(packed.sizes[2].y, 44);
    ASSERT_EQ(packed.pendingPages.size(), 1u);
    // Reading a list only notes the page, named after the list in upper case. Its texture is
    // loaded later, on first use.
    EXPECT_EQ(packed.pendingPages[0], "MEN.DDS");
}

TEST_F(PackedSpriteTest, TwoListsGiveTwoPagesInReadingOrder) {
    WritePlist("Graphics\\Packed\\A.plist", {Frame("Gun_0001.png", 0, 0, 16)});
    WritePlist("Graphics\\Packed\\B.plist", {Frame("Gun_0002.png", 16, 0, 16)});
    LoadPackedSheets();
    const PackedSprite& gun = *PackedSpriteTable["GUN_"];
    ASSERT_EQ(gun.pendingPages.size(), 2u);
    EXPECT_EQ(gun.pendingPages[0], "A.DDS");
    EXPECT_EQ(gun.pendingPages[1], "B.DDS");
    // A frame stores the index of its page within the sprite, so the order of the pages must not
    // change once frames refer to them.
    EXPECT_EQ(gun.pages[0], 0);
    EXPECT_EQ(gun.pages[1], 1);
}

// The broken entries are a dictionary without a key, a key too short to hold a frame number and an
// extension, numbers out of range and strings cut off in the middle. Each is passed over without
// stopping the reading, so the last key still creates its sprite.
TEST_F(PackedSpriteTest, ListsFromModsAreReadWithoutTrust) {
    const std::string text = R"(<plist><dict><key>frames</key><dict>
<dict><string>{{1,1},{1,1}}</string></dict>
<key>SHORT</key><dict><string>{{1,1},{1,1}}</string></dict>
<key>Far_10000.png</key><dict/>
<key>Zero_0000.png</key><dict/>
<key>Ok___0001.png</key><dict><string>{{5</string><string/><string>{</string><string>{9</string></dict>
</dict></dict></plist>)";
    ReadPackedList("P.DDS", text.data(), text.size());
    EXPECT_EQ(PackedSpriteTable.size(), 1u) << "short keys and frame numbers out of range skipped";
    const PackedSprite& ok = *PackedSpriteTable.at("OK___");
    ASSERT_EQ(ok.FrameCount(), 1);
    // The sprite and its frame exist because the key was valid. The values that could not be read
    // keep their zeros.
    EXPECT_EQ(ok.rects[0].right, 0) << "a string short of its form sets nothing";
    EXPECT_EQ(ok.sizes[0].y, 0);
}

TEST_F(PackedSpriteTest, RowsBindToTheirSheetAndReportMissingFrames) {
    WritePlist("Graphics\\Packed\\Men.plist",
               {Frame("Line_0001.png", 0, 0, 32), Frame("Line_0002.png", 32, 0, 32),
                Frame("Line_0004.png", 64, 0, 32)});
    WriteDds("Graphics\\Packed\\Men.dds", 128, 128, Solid);
    WriteDds("Graphics\\Units\\Lone.dds", 32, 32, Solid);
    WriteTable("unitpack.csv", {"Line,Line_,1,0,2,1,60,0,3", "Long,Line_,2,0,2,2,60,0,3",
                                "Under,Line_,0,0,1,1,60,0,3", "Lone,Lone.dds,1,0,1,1,0,0,0"});
    LoadGraphics();
    // The highest listed frame is 4, so the sheet counts four frames even though 3 is absent. LONG
    // wants 2 * 2 frames starting at 2, which would reach frame 5, while LINE needs just frames 1
    // and 2.
    EXPECT_EQ(CountInLog("ERROR: not enough frames for packed sprite LINE_ - LONG"), 1);
    EXPECT_EQ(CountInLog("ERROR: not enough frames for packed sprite LINE_ - UNDER"), 1);
    EXPECT_EQ(Table("UNDER")->packedSprite, nullptr) << "a first frame below 1 stays unbound";
    GfxSprite* line = Table("LINE");
    ASSERT_NE(line->packedSprite, nullptr);
    // The width comes from the sheet's frame size, since the row does not give one.
    EXPECT_EQ(line->frameWidth, 32);
    EXPECT_EQ(CountInLog("ERROR: unknown packed sprite LONE.DDS"), 1);
    GfxSprite* lone = FindSprite(kUnits, "Lone", true);
    ASSERT_NE(lone, nullptr) << "an unknown sheet name loads as a texture";
    EXPECT_EQ(lone->frames.size(), 1u);
}

TEST_F(PackedSpriteTest, PagesLoadOnceForEveryRowOfTheSheet) {
    WritePlist("Graphics\\Packed\\Men.plist",
               {Frame("Line_0001.png", 0, 0, 32), Frame("Line_0002.png", 32, 0, 32)});
    WriteDds("Graphics\\Packed\\Men.dds", 128, 128, Solid);
    WriteTable("unitpack.csv", {"Line,Line_,1,0,1,1,60,0,3", "Rank,Line_,2,0,1,1,60,0,3"});
    LoadGraphics();
    // Taken after LoadGraphics, which binds the rows but leaves the page pending. The difference
    // below is thus the work of FindSprite alone.
    const int32_t before = TextureCount();
    GfxSprite* line = FindSprite(kUnits, "Line", true);
    ASSERT_NE(line, nullptr);
    const PackedSprite& packed = *line->packedSprite;
    ASSERT_EQ(packed.pageFrames.size(), 1u);
    // Once loaded, a page moves from the pending names to pageFrames, and that is how a later call
    // knows there is nothing left to do.
    EXPECT_TRUE(packed.pendingPages.empty());
    EXPECT_EQ(TextureCount(), before + 1);
    EXPECT_EQ(line->textureWidth, 128);
    GfxFrame* page = packed.pageFrames[0];
    EXPECT_TRUE(page->packedPage);
    // Every frame of a packed sprite lies on a page, so asking for a frame yields the page's
    // texture, and the rectangle picks the part.
    EXPECT_EQ(GfxSprite::GetFrame(line, 1), page);
    GfxSprite* rank = FindSprite(kUnits, "Rank", true);
    ASSERT_NE(rank, nullptr);
    EXPECT_EQ(LoadPackedPages(rank), page) << "a second call loads nothing";
    EXPECT_EQ(packed.pageFrames.size(), 1u);
    EXPECT_EQ(TextureCount(), before + 1);
}

// Loading the pages is all or nothing. If one fails, those already loaded are released and the
// full list of names stays pending, so a later call starts again from the first page.
TEST_F(PackedSpriteTest, AFailedPageLeavesTheSheetForARetry) {
    WritePlist("Graphics\\Packed\\A.plist", {Frame("Gun_0001.png", 0, 0, 16)});
    WritePlist("Graphics\\Packed\\B.plist", {Frame("Gun_0002.png", 0, 0, 16)});
    WriteDds("Graphics\\Packed\\A.dds", 64, 64, Solid);
    WriteTable("gfxpack.csv", {"Gun,Gun_,1,0,2,1,0,0"});
    LoadGraphics();
    GfxSprite* gun = Table("GUN");
    EXPECT_EQ(LoadPackedPages(gun), nullptr) << "page B is missing";
    EXPECT_EQ(CountInLog("Packed Texture file not found NAME:GUN at PATH:"), 1);
    const PackedSprite& packed = *gun->packedSprite;
    EXPECT_TRUE(packed.pageFrames.empty());
    EXPECT_EQ(packed.pendingPages.size(), 2u);
    EXPECT_TRUE(TextureCache.empty()) << "page A was let go again";

    WriteDds("Graphics\\Packed\\B.dds", 64, 64, Solid);
    GfxFrame* last = LoadPackedPages(gun);
    ASSERT_NE(last, nullptr);
    // Had page A been kept from the failed attempt, the retry would have added it a second time
    // and made three.
    EXPECT_EQ(packed.pageFrames.size(), 2u) << "no duplicate pages";
    // On success the call returns the last page loaded, here B.
    EXPECT_EQ(packed.pageFrames[1], last);
    EXPECT_EQ(TextureCache.size(), 2u);
}

} // namespace
