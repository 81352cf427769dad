// The town tip of the campaign map: which town lies under the mouse and the
// four lines it shows.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/VariableStore.h"
#include "game/map/MapDecor.h"
#include "game/map/UnitAttributeTable.h"
#include "tests/game/map/SpriteFixture.h"
#include "tests/support/TestLanguage.h"

namespace {

using spritetest::Solid;

// Checks the town tip by planting towns, pointing a mouse at them and reading back the text the
// tip leaves in the variable store. SetUp loads one town sprite, sets a camera at z -800 looking
// at the origin and hooks the store and the attribute table into App. AddTown then fills
// decor.towns, and a test calls TownTipAt and compares its position, its distance and the store's
// texts. The globals set here outlive the fixture, so TearDown puts them back.
class TownTipTest : public spritetest::SpriteFixture {
    TestLanguage language{{"IDS_HILL", "The Hill"}, {"Richmond", "City of Richmond"}};

protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        IsCampaignMap = 1;
        WriteDds("Graphics\\Terrain\\Town.dds", 64, 64, Solid);
        WriteTable("gfx.csv", {"Town,Town.dds,64,64,0,0,0,1,1,0,0"});
        LoadGraphics();
        sprite = FindSprite("Graphics\\Terrain\\", "Town", false);
        ASSERT_NE(sprite, nullptr);
        camera.SetPosition(D3DXVECTOR3(0.0f, 0.0f, -800.0f));
        camera.SetTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        camera.SetActive();
        TheMap.cameraGround = FixedVec2::FromInts(0, -800);
        App.variables = &store;
        // Eleven rows make index 10 exist. Its name is the one the tip shows for trainingSkill 1,
        // after the language table turns IDS_HILL into "The Hill".
        App.unitAttributes->attributes.resize(11);
        App.unitAttributes->attributes[10].name = "IDS_HILL";
    }
    void TearDown() override {
        // Towns hold plain pointers to sprites owned by objects. Members die in reverse order,
        // objects before decor, so the towns are dropped here first.
        decor.towns.clear();
        IsCampaignMap = 0;
        App.variables = nullptr;
        SpriteFixture::TearDown();
    }
    // A town at (x, z) kept on cell (cellX, 0).
    CampaignTown& AddTown(const std::string& name, int32_t cellX, float x, float z) {
        auto ms = std::make_unique<MapSprite>();
        ms->sprite = sprite;
        ms->x = x;
        ms->z = z;
        auto town = std::make_unique<CampaignTown>();
        town->name = name;
        town->mapSprite = ms.get();
        town->fatigueRecovery = 10;
        town->moraleRecovery = 20;
        town->woundedRecovery = 30;
        town->trainingSkill = 1;
        objects.push_back(std::move(ms));
        // Taken before the move: the town itself stays where it is on the heap, so the reference
        // remains good until its cell is reassigned or the towns are cleared.
        CampaignTown& out = *town;
        decor.towns[{cellX, 0}] = std::move(town);
        return out;
    }

    GfxSprite* sprite = nullptr;
    VariableStore store;
    MapDecor decor;
    std::vector<std::unique_ptr<MapSprite>> objects;
};

TEST_F(TownTipTest, TheNearerTownUnderTheMouseGivesTheTip) {
    AddTown("Lexington", 0, 6.0f, 0.0f);
    AddTown("Richmond", 1, 0.0f, 0.0f);
    FixedVec2 at;
    // Starts far from the answer, so the 0 expected below shows that the call wrote it.
    FixedPos distance = FixedPos::FromInt(99);
    ASSERT_TRUE(decor.TownTipAt(at, distance, true, POINT{32, 32}));
    EXPECT_EQ(at, FixedVec2::FromInts(0, 0)) << "distance 0 beats 6, though later";
    EXPECT_EQ(distance, FixedPos{});
    EXPECT_EQ(store.GetTextByIndex(127), "Richmond");
    EXPECT_EQ(store.GetTextByIndex(121), "City of Richmond") << "the name as a language tag";
    EXPECT_EQ(store.GetTextByIndex(126), "Fatigue recovers 10% every 2 hours.\n"
                                         "Morale recovers 20% every 4 hours.\n"
                                         "Wounded recover 30% every 24 hours.\n"
                                         "Soldiers can train The Hill in this town in 24 hours.");
}

TEST_F(TownTipTest, NoTownUnderTheMouse) {
    AddTown("Richmond", 1, 0.0f, 0.0f);
    FixedVec2 at = FixedVec2::FromInts(5, 5);
    FixedPos distance = FixedPos::FromInt(7);
    // This mouse point misses the town. The position keeps its old value, but the distance is set
    // to 0 even on a miss, so only the return value tells a miss from a direct hit.
    EXPECT_FALSE(decor.TownTipAt(at, distance, true, POINT{2, 60}));
    EXPECT_EQ(at, FixedVec2::FromInts(5, 5));
    EXPECT_EQ(distance, FixedPos{});
    EXPECT_EQ(store.GetTextByIndex(127), "$townid") << "untouched: its own name";
}

} // namespace
