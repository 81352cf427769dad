// Smoke and dust puffs from a small efx.csv: three groups of four variants
// and a thirteenth row, the puff sprite in the sprite table, and a recording
// billboard draw.
#include "game/map/MapEffects.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/map/EffectSprites.h"
#include "game/map/MapDefinition.h"
#include "tests/support/MapFixture.h"

namespace {

using namespace maptest;

struct Drawn {
    GfxSprite* sprite;
    FixedVec2 at;
    float scale;
    int32_t alpha;
    float height;
};
// Filled by RecordDraw, a plain function that has no access to the fixture. SetUp empties it, and
// tests clear it again between two draws.
std::vector<Drawn> draws;

void RecordDraw(GfxSprite& sprite, FixedVec2 at, float scale, int32_t alpha, float height) {
    draws.push_back({&sprite, at, scale, alpha, height});
}

// name, sprite, chance, rise, height, forward, alpha, alpha rate, size, size rate
const char* const kTable = "id,name,sprite,chance,rise,height,forward,alpha,fade,size,grow\n"
                           "0,bat1,puff,40,0,0,0,200,-10,1,0\n"
                           "1,bat2,puff,30,0,0,0,200,-10,1,0\n"
                           "2,bat3,puff,20,0,0,0,200,-10,1,0\n"
                           "3,bat4,puff,10,0,0,0,200,-10,1,0\n"
                           ",a comment row\n"
                           "4,cas1,puff,10,0,0,0,200,-10,1,0\n"
                           "5,cas2,puff,10,0,0,0,200,-10,1,0\n"
                           "6,cas3,puff,10,0,0,0,200,-10,1,0\n"
                           "7,cas4,puff,10,0,0,0,200,-10,1,0\n"
                           "\n"
                           "8,imp1,puff,25,0,0,0,200,-10,1,0\n"
                           "9,imp2,puff,25,0,0,0,200,-10,1,0\n"
                           "10,imp3,puff,25,0,0,0,200,-10,1,0\n"
                           "11,imp4,missing,25,0,0,0,200,-10,1,0\n"
                           "12,smoke,puff,0,0.5,3,30,120,-40,2,0.25\n";

// The fixture swaps the billboard draw for a recorder, so tests can see what would be drawn. The
// old function is saved when the fixture is constructed, before SetUp replaces it, and is put back
// in TearDown.
class MapEffectsTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        // The sprite has to be in the table before LoadEffectTable, which looks up each row's
        // sprite by name and stores the pointer.
        AddTableSprite("PUFF");
        sprite = SpriteTable["PUFF"].get();
        Write("Logistics\\efx.csv", kTable);
        LoadEffectTable();
        draws.clear();
        DrawEffectSprite = RecordDraw;
        // The view covers map points 0-1000 on both axes.
        TheMap.viewQuad[0] = FixedVec2::FromInts(0, 0);
        TheMap.viewQuad[1] = FixedVec2::FromInts(1000, 0);
        TheMap.viewQuad[2] = FixedVec2::FromInts(1000, 1000);
        TheMap.viewQuad[3] = FixedVec2::FromInts(0, 1000);
    }
    void TearDown() override {
        DrawEffectSprite = saved;
        FreeRunningEffects();
        FreeEffectTable();
        // One test turns the campaign map on, and the global would outlast it if the test stopped
        // early.
        IsCampaignMap = 0;
        MapFixture::TearDown();
    }
    // The pose faces along +x, so a forward offset changes x alone.
    static FixedPose Pose(int x, int y) {
        return {FixedVec2::FromInts(x, y), FixedVec2::FromInts(1, 0)};
    }

    GfxSprite* sprite = nullptr;
    EffectSpriteDraw saved = DrawEffectSprite;
};

// Each chance becomes a running total within its group of four, so a roll can be compared with one
// number per row. The first group turns 40, 30, 20, 10 into 40, 70, 90, 100, and the sum starts
// afresh at row 4.
TEST_F(MapEffectsTest, TheTableSumsChancesWithinEachGroup) {
    ASSERT_EQ(EffectTable.size(), 13u);
    const float sums[12] = {40, 70, 90, 100, 10, 20, 30, 40, 25, 50, 75, 100};
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(EffectTable[i].chance, sums[i]) << i;
    }
    EXPECT_EQ(EffectTable[12].name, "SMOKE");
    EXPECT_EQ(EffectTable[12].sprite, sprite);
    // A row whose sprite is unknown is reported but keeps its place, since dropping it would shift
    // the rows after it.
    EXPECT_EQ(EffectTable[11].sprite, nullptr);
    EXPECT_EQ(CountInLog("Effect file not found FILE:missing"), 1);
    Write("Logistics\\efx.csv", std::string(kTable) + "13,Bat2,puff,5,0,0,0,0,0,0,0\n");
    LoadEffectTable();
    EXPECT_EQ(EffectTable.size(), 13u) << "a name given again replaces its row";
    // Names match without regard to case, so Bat2 replaces bat2 in row 1. Its chance of 5 is added
    // to the 40 before it.
    EXPECT_EQ(EffectTable[1].chance, 45.0f);
}

// The first variant whose total is not below the roll wins: 40 gives row 0, 41 gives row 1. The
// second group's totals end at 40, so a roll of 100 passes them all and falls to the last variant,
// row 7. Row 12 stands outside the groups and ignores the roll.
TEST_F(MapEffectsTest, TheRollPicksTheVariant) {
    struct Case {
        int32_t kind;
        int32_t roll;
        int32_t entry;
    };
    const Case cases[] = {
        {0, 40, 0}, {0, 41, 1},  {0, 90, 2},  {0, 100, 3},   {4, 35, 7},   {4, 100, 7},
        {4, 1, 4},  {8, 51, 10}, {12, 1, 12}, {12, 100, 12}, {13, 50, -1}, {-1, 50, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PickEffectEntry(c.kind, c.roll), c.entry) << c.kind << " rolled " << c.roll;
    }
    EffectTable.resize(6);
    // Six rows leave the second group with rows 4 and 5. A roll of 100 runs past the end and finds
    // nothing, while a roll of 5 is settled by row 4 before the gap matters.
    EXPECT_EQ(PickEffectEntry(4, 100), -1) << "a short table has no fourth variant";
    EXPECT_EQ(PickEffectEntry(4, 5), 4);
}

TEST_F(MapEffectsTest, APuffIsDrawnAtItsStartThenRisesAndFades) {
    FixedPose pose = Pose(100, 200);
    SpawnEffect(12, pose, 10.0f);
    // SpawnEffect changes the caller's pose: 100 plus the forward offset of 30 gives 130.
    EXPECT_EQ(pose.position, FixedVec2::FromInts(130, 200)) << "moved by the forward offset";
    DrawEffects();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].sprite, sprite);
    EXPECT_EQ(draws[0].at, FixedVec2::FromInts(130, 200));
    // The height passed in plus the row's own: 10 + 3.
    EXPECT_EQ(draws[0].height, 13.0f);
    EXPECT_EQ(draws[0].scale, 2.0f);
    EXPECT_EQ(draws[0].alpha, 120);
    UpdateEffects(6);
    // A new puff is drawn once at its start values before it ages, so this update changes its
    // state and nothing else.
    EXPECT_EQ(Effects.front().state, kEffectLive);
    EXPECT_EQ(Effects.front().position[1], 13.0f) << "the first update only makes it live";
    UpdateEffects(6); // dt 1
    const EffectInstance& puff = Effects.front();
    // The rise is an acceleration. With dt 1 the speed becomes 0.5 and the height 13 + 0.5, while
    // the size grows by 0.25 and alpha drops by 40.
    EXPECT_EQ(puff.position[1], 13.5f);
    EXPECT_EQ(puff.size, 2.25f);
    EXPECT_EQ(puff.alpha, 80.0f);
    UpdateEffects(12); // dt 2: the speed grows to 1.5, the puff rises by 3
    EXPECT_EQ(Effects.front().position[1], 16.5f);
    // Two more steps of 40 take alpha from 80 to 0, which ends the puff.
    EXPECT_EQ(Effects.front().state, kEffectFree) << "alpha ran out";
    draws.clear();
    DrawEffects();
    EXPECT_TRUE(draws.empty());
}

TEST_F(MapEffectsTest, FinishedPuffsAreReusedFromTheBack) {
    FixedPose pose = Pose(100, 100);
    SpawnEffect(12, pose, 0.0f);
    SpawnEffect(12, pose, 0.0f);
    for (int i = 0; i < 4; ++i) {
        // The first round makes the puffs live. The second has dt 10 and takes 400 from an alpha
        // of 120, so both are finished well before the loop ends.
        UpdateEffects(60);
    }
    ASSERT_EQ(Effects.size(), 2u);
    const EffectInstance* last = &Effects.back();
    EXPECT_EQ(last->state, kEffectFree);
    SpawnEffect(12, pose, 0.0f);
    EXPECT_EQ(Effects.size(), 2u) << "no new instance";
    // The same address is now at the front, so the finished instance was moved within the list and
    // not copied. Free instances therefore gather at the back, where the next spawn looks.
    EXPECT_EQ(&Effects.front(), last);
    EXPECT_EQ(Effects.front().state, kEffectStarted);
    EXPECT_EQ(Effects.back().state, kEffectFree);
    SpawnEffect(12, pose, 0.0f);
    SpawnEffect(12, pose, 0.0f);
    // The first of these two spawns takes the remaining free instance. The second finds none and
    // adds a third.
    EXPECT_EQ(Effects.size(), 3u);
}

TEST_F(MapEffectsTest, NothingSpawnsWithoutSmokeOrAnEntry) {
    FindOption("showsmoke")->value = 0;
    FixedPose pose = Pose(100, 200);
    SpawnEffect(12, pose, 0.0f);
    EXPECT_TRUE(Effects.empty());
    // The forward offset is applied only when a puff is really created, so callers get their pose
    // back unchanged otherwise.
    EXPECT_EQ(pose.position, FixedVec2::FromInts(100, 200)) << "the pose keeps its place";
    FindOption("showsmoke")->value = 1;
    SpawnEffect(13, pose, 0.0f);
    SpawnEffect(-4, pose, 0.0f);
    EXPECT_TRUE(Effects.empty());
    EXPECT_EQ(pose.position, FixedVec2::FromInts(100, 200));
}

TEST_F(MapEffectsTest, OnlyPuffsInViewWithASpriteAreDrawn) {
    FixedPose outside = Pose(2000, 200);
    SpawnEffect(12, outside, 0.0f);
    DrawEffects();
    EXPECT_TRUE(draws.empty()) << "outside the view quad";
    IsCampaignMap = 1;
    DrawEffects();
    EXPECT_EQ(draws.size(), 1u) << "the campaign map draws everywhere";
    IsCampaignMap = 0;
    draws.clear();
    // The entry is shared, so the earlier puff loses its sprite as well. The new one lies inside
    // the view, which leaves the missing sprite as the only reason not to draw it.
    EffectTable[12].sprite = nullptr;
    FixedPose inside = Pose(100, 200);
    SpawnEffect(12, inside, 0.0f);
    DrawEffects();
    EXPECT_TRUE(draws.empty()) << "an entry without a sprite is not drawn";
}

TEST_F(MapEffectsTest, FreeMapLeavesNoPuffsAndNoTable) {
    FixedPose pose = Pose(100, 200);
    SpawnEffect(12, pose, 0.0f);
    FreeMap();
    EXPECT_TRUE(Effects.empty());
    EXPECT_TRUE(EffectTable.empty());
    ReadEffectRows("title\n0,only,puff,0,0,0,0,1,0,1,0\n");
    FinishEffectTable();
    EXPECT_EQ(EffectTable.size(), 1u);
    // The one row has a chance of 0, so a roll from 1 up passes it, and rows 1 to 3 do not exist.
    // No entry is picked and nothing spawns.
    SpawnEffect(0, pose, 0.0f);
    EXPECT_TRUE(Effects.empty()) << "a one-row table has no group of four";
}

} // namespace
