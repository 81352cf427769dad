// The demo content's sprite tables and the pictures the content build draws
// load cleanly: every row finds its texture or its packed frames.
#include "game/foundation/tables/RuleDefines.h"
#include "tests/game/map/SpriteFixture.h"

namespace {

using spritetest::SpriteFixture;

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
    std::vector<std::string> keys;
    for (const auto& entry : SpriteTable) {
        keys.push_back(entry.first);
    }
    for (const std::string& key : keys) {
        const bool unitPack = SpriteTable.at(key)->unitFrame != -1;
        const char* folder = key.starts_with("FLAG_") ? "Graphics\\Flags\\"
                             : key == "DESTINATION"   ? "Graphics\\Misc\\"
                                                      : "Graphics\\Terrain\\";
        GfxSprite* sprite = FindSprite(folder, key, unitPack);
        ASSERT_NE(sprite, nullptr) << key;
        EXPECT_TRUE(GfxSprite::CanDraw(sprite, sprite->directions * sprite->variants - 1)) << key;
    }
    EXPECT_EQ(CountInLog("ERROR:"), 0) << LogText();
    EXPECT_EQ(CountInLog("Error"), 0) << LogText();
    ASSERT_NE(GetDestinationSprite(), nullptr);
    EXPECT_EQ(GetDestinationSprite()->key, "DESTINATION");
}

} // namespace
