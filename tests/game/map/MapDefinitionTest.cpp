// Reading the map definition: sections over two copies, brush values under
// the options, the water brush, forts and their firing lines, the road
// layout and the replacement roster.
#include "game/map/MapDefinition.h"
#include "engine/core/QVEngine.h"
#include "engine/core/QVGraphics.h"
#include "game/app/shared/FrameServices.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/MapLaterSteps.h"
#include "tests/support/MapFixture.h"
#include "tests/support/TestLanguage.h"

namespace {

using namespace maptest;

// A decimal as the map reader takes it.
FixedPos Fixed(std::string text) {
    // Expected values go through the same reader as the loaded ones, so both carry the same
    // rounding and can be compared with EXPECT_EQ.
    FixedPos out;
    return CsvReadFixed(text, out, ',');
}

// For values that were calculated, such as unit directions, where fixed-point rounding rules out
// an exact match.
void ExpectNear(FixedVec2 got, double x, double y) {
    EXPECT_NEAR(FixedPos::ToDouble(got.x), x, 1e-6);
    EXPECT_NEAR(FixedPos::ToDouble(got.y), y, 1e-6);
}

// It stands at namespace scope because the hook below is a lambda without captures, which could
// not reach a local counter.
int MessageListsEmptied = 0;

const Picture kPicture = {"0000", "0000", "0000", "0000"};
const Legend kZero = {{'0', 0}};

// Flat terrain has to exist before a definition is loaded. SetUp provides it for the first load,
// and a test that calls ResetMap to load again must repeat the MakeTerrain call first.
class MapDefinitionTest : public MapFixture {
    TestLanguage language{{"IDS_HILL", "The Hill"},
                          {"IDS_Applying_layout_to_map", "Applying layout to map"}};

protected:
    void SetUp() override {
        MapFixture::SetUp();
        MakeTerrain(8, 128, [](int32_t, int32_t) { return uint16_t{0}; });
    }
    void Load(const std::string& csv) { LoadMapFromText(csv, kPicture, kZero); }
    // The pointer is dereferenced unchecked, so the brush must exist. Tests for an absent brush
    // ask TheMap.Brush directly.
    const MapBrush& B(int id) const { return *TheMap.Brush(id); }
};

// The base copy is read first and the expansion's copy after it. Grass from the expansion
// therefore overrides the base's 1.0, and Church comes after The Hill in the objective list.
TEST_F(MapDefinitionTest, TwoCopiesAddTheirRowsAndEachSkipsOnlyItsOwnTitles) {
    dir.Write("Game/DLC/Expansion1/Maps/test.csv",
              MapCsv({Brush("Mud", 3, "0.5"), Brush("Grass", 0, "0.9")}, {"Church,10,20"}));
    ScanContentSources(false, true);
    Load(MapCsv({Brush("Grass", 0, "1.0"), ",comment row", Brush("Wood", 1, "0.5")},
                {"IDS_HILL,100.5,200.25"}));
    EXPECT_EQ(B(0).speedMod, Fixed("0.9")) << "the later row replaces";
    EXPECT_EQ(B(3).name, "Mud");
    EXPECT_EQ(B(1).name, "Wood");
    ASSERT_EQ(MapObjectives.size(), 2u);
    EXPECT_EQ(MapObjectives[0].name, "The Hill");
    ExpectNear(MapObjectives[0].position, 100.5, 200.25);
    EXPECT_EQ(MapObjectives[1].name, "Church");
    // Mud has the highest id in either copy, so a brush above 3 could come only from a misread
    // row. The water brush is left out because it exists without a row.
    for (int id = 4; id < kBrushCount; ++id) {
        EXPECT_TRUE(id == kWaterBrush || !TheMap.Brush(id)) << id << ": no title row read";
    }
    std::vector<std::string> names, indices;
    ListMapObjectives(names, indices);
    EXPECT_EQ(names, (std::vector<std::string>{"The Hill", "Church"}));
    EXPECT_EQ(indices, (std::vector<std::string>{"0", "1"}));
    // The box is given as lowest x, lowest y, highest x, highest y. Church lies exactly on its
    // lowest corner and counts, while The Hill at (100.5, 200.25) lies just beyond the highest
    // one.
    const FixedPos box[4] = {FixedPos::FromInt(10), FixedPos::FromInt(20), FixedPos::FromInt(100),
                             FixedPos::FromInt(200)};
    EXPECT_EQ(CountObjectivesInBox(box), 1) << "edges count";
}

TEST_F(MapDefinitionTest, WaterBrushExistsAndKeepsOnlyItsOwnFlag) {
    Load(MapCsv({Brush("Grass", 0, "1.0")}));
    // Without a row of its own the brush still exists, with speed 0. Grass is faster, so no road
    // flag gets in and the flags can be compared whole.
    EXPECT_EQ(B(25).flags, kBrushWater);
    EXPECT_EQ(B(25).speedMod, FixedPos{});
    ResetMap();
    MakeTerrain(8, 128, [](int32_t, int32_t) { return uint16_t{0}; });
    Load(MapCsv({"River,25,-0.5,3,4,6,10,0,1,1,1,2,,,,,,"}));
    // The river's row sets its flag columns to 1, 1, 1 and 2, and none of them may reach the
    // flags. The road bit is masked out because it comes from comparing the brushes' speeds and
    // not from these columns.
    EXPECT_EQ(B(25).flags & ~kBrushRoad, kBrushWater);
    EXPECT_EQ(B(25).cover, 10);
    EXPECT_EQ(B(25).speedMod, Fixed("-0.5"));
    // The table has three kinds of value: 0 for a road, -1 for an ordinary brush that is no road,
    // as the road test below shows, and -2 here.
    EXPECT_EQ(RoadTable[25], -2);
}

TEST_F(MapDefinitionTest, BrushValuesFollowTheOptions) {
    const std::string rows = MapCsv({
        "Wood,1,0.5,7,4,10,20,3,1,1,0,1,Oak,Elm,,,,",
        "Field,2,0.8,7,0,5,0,0,0,0,1,2,,,,,,",
        "Bad,300,0.5,7,4,10,20,3,1,1,0,1,,,,,,",
        "Neg,-1,0.5,7,4,10,20,3,1,1,0,1,,,,,,",
    });
    FindOption("densityfact")->value = 50;
    Load(rows);
    // The density is a percentage that divides the spacing: 7 * 100 / 50 = 14, so half the density
    // doubles the gap.
    EXPECT_EQ(B(1).spacing, 14);
    EXPECT_EQ(B(1).sightCost, FixedPos::FromInt(2500));
    EXPECT_EQ(B(1).terrainValue, 3);
    EXPECT_EQ(B(1).blocksLowDetail, 3);
    // Columns nine to eleven are switches and the twelfth picks the detail flag, 1 for low and 2
    // for high. Wood has 1, 1, 0, 1 there and Field has 0, 0, 1, 2.
    EXPECT_EQ(B(1).flags & ~kBrushRoad, kBrushNoStanding | kBrushSolidTrees | kBrushDetailLow);
    EXPECT_EQ(B(1).spriteNames[1], "Elm");
    EXPECT_EQ(B(2).spacing, 7) << "flag 0x02 keeps the spacing";
    EXPECT_EQ(B(2).sightCost, FixedPos{});
    EXPECT_EQ(B(2).flags & ~kBrushRoad, kBrushFixedSpacing | kBrushDetailHigh);
    EXPECT_EQ(CountInLog("outside 0-255; row skipped"), 2);

    ResetMap();
    MakeTerrain(8, 128, [](int32_t, int32_t) { return uint16_t{0}; });
    FindOption("densityfact")->value = 0;
    FindOption("transall")->value = 1;
    FindOption("objlevel")->value = 0;
    Load(rows);
    // A density of 0 cannot be divided by, so it stands for no planting at all.
    EXPECT_EQ(B(1).spacing, kNoSpacing);
    EXPECT_EQ(B(2).spacing, kNoSpacing) << "objlevel 0 clears flag 0x02";
    // Wood still asks for solid trees in its row, but transall overrides that.
    EXPECT_EQ(B(1).flags & (kBrushSolidTrees | kBrushFixedSpacing), 0);

    ResetMap();
    MakeTerrain(8, 128, [](int32_t, int32_t) { return uint16_t{0}; });
    FindOption("densityfact")->value = 1;
    Load(MapCsv({"Sparse,4,0.5,50000,4,10,20,3,1,1,0,1,,,,,,"}));
    // 50000 * 100 / 1 is 5000000, which is past the limit.
    EXPECT_EQ(B(4).spacing, kNoSpacing) << "scaled spacing stops at 999999";
}

// Keeps the last line the loading screen was asked to show.
struct LoadingTexts : FrameServices {
    void DrawLoadingFrame(float, int32_t, int32_t, const std::string& text) override {
        last = text;
    }
    std::string last;
};

// Every brush that shares the largest speed modifier is a road, so Road and Lane both qualify at
// 1.2 and Grass at 1.0 does not. A fort has no speed column and takes part with 0.
TEST_F(MapDefinitionTest, RoadsAreTheBrushesOfTheLargestModifier) {
    LoadingTexts loading;
    InstallFrameServices(&loading);
    Load(MapCsv({Brush("Road", 1, "1.2"), Brush("Lane", 2, "1.2"), Brush("Grass", 3, "1.0")}, {},
                {"Redoubt,40,0,30,500,500"}));
    EXPECT_TRUE(B(1).flags & kBrushRoad);
    EXPECT_TRUE(B(2).flags & kBrushRoad);
    EXPECT_FALSE(B(3).flags & kBrushRoad);
    EXPECT_FALSE(B(40).flags & kBrushRoad);
    EXPECT_EQ(RoadTable[1], 0);
    EXPECT_EQ(RoadTable[3], -1);
    EXPECT_EQ(loading.last, "Applying layout to map");
    // The services object is a local of this test, so its pointer must be taken out before the
    // test ends.
    InstallFrameServices(nullptr);

    ResetMap();
    MakeTerrain(8, 128, [](int32_t, int32_t) { return uint16_t{0}; });
    Load(MapCsv({Brush("Swamp", 1, "-0.5")}, {}, {"Redoubt,40,0,30,500,500"}));
    EXPECT_TRUE(B(40).flags & kBrushRoad) << "a fort counts as 0, above every negative brush";
    EXPECT_EQ(MapBrush::SpeedMod(B(40)), FixedPos{});
}

// A fort has room for six line indices, but a seventh line is still stored in FortLines and still
// adds to the fort's capacity and damage.
TEST_F(MapDefinitionTest, FortKeepsSevenLinesButListsSix) {
    std::vector<std::string> forts = {"Redoubt,40,7,30,500,600"};
    for (int i = 0; i < 7; ++i) {
        forts.push_back("FIRING LINE,40,100,0,0,30,40,0,10," + std::to_string(10 + i));
    }
    forts.push_back("FIRING LINE,41,100,0,0,30,40,0,10,5");
    forts.push_back("FIRING LINE,0,100,0,0,30,40,0,10,5");
    Load(MapCsv({Brush("Grass", 0, "1.0")}, {}, forts));
    const MapBrush& fort = B(40);
    EXPECT_EQ(fort.flags & ~kBrushRoad, kBrushFort);
    EXPECT_EQ(fort.fortX, FixedPos::FromInt(500));
    EXPECT_EQ(fort.fortValue, 7);
    ASSERT_EQ(FortLines.size(), 7u);
    // Seven lines of 100 make 700. With only the six listed ones it would be 600.
    EXPECT_EQ(fort.capacity, 700);
    EXPECT_EQ(fort.maxDamage, 10 + 11 + 12 + 13 + 14 + 15 + 16);
    EXPECT_EQ(std::vector<int32_t>(std::begin(fort.fortLines), std::end(fort.fortLines)),
              (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    const FortLine& line = FortLines[0];
    // The line runs from (0, 0) to (30, 40), so its length is 50 and its direction (30 / 50, 40 /
    // 50). The facing (0, 10) is scaled to length 1 as well.
    EXPECT_EQ(line.length, 50);
    ExpectNear(line.dir, 0.6, 0.8);
    ExpectNear(line.facing, 0.0, 1.0);
    EXPECT_EQ(line.garrison[4], -1);
    // Brush 41 does not exist, and brush 0 exists but is Grass. Both are refused.
    EXPECT_EQ(CountInLog("FIRING LINE names no fort"), 2);
}

TEST_F(MapDefinitionTest, FiringLinesThatOverflowTheFortAreSkipped) {
    Load(MapCsv({Brush("Grass", 0, "1.0")}, {},
                {"Redoubt,40,0,30,500,600", "FIRING LINE,40,2147483647,0,0,30,40,0,10,5",
                 "FIRING LINE,40,1,0,0,30,40,0,10,5", "FIRING LINE,40,0,0,0,30,40,0,10,-2147483648",
                 "FIRING LINE,40,0,0,0,30,40,0,10,-6"}));
    EXPECT_EQ(B(40).capacity, 2147483647);
    // The first line gives damage 5, and 5 - 2147483648 = -2147483643 still fits; a further -6
    // would not. The refused second line must not leave its damage of 5 behind either, so a row is
    // added whole or not at all.
    EXPECT_EQ(B(40).maxDamage, -2147483643);
    EXPECT_EQ(FortLines.size(), 2u);
    EXPECT_EQ(CountInLog("overflows its capacity or damage"), 2);
}

TEST_F(MapDefinitionTest, RosterRowsBySideAndArmy) {
    Write("Logistics\\replroster.csv", "side,army,name\n1,0,Smith\n1,2,Jones\n2,1,Brown\n"
                                       ",1,Skipped\n0,1,Skipped\n1,-1,Bad\n300,1,Bad\n1,0,Young\n");
    Load(MapCsv({Brush("Grass", 0, "1.0")}));
    // The roster is indexed by side, so its size is the highest side plus one, and entry 0 stays
    // as a gap.
    ASSERT_EQ(ReplacementRoster.size(), 3u);
    EXPECT_EQ(ReplacementRoster[1][0], (std::vector<std::string>{"Smith", "Young"}));
    EXPECT_EQ(ReplacementRoster[1][2], (std::vector<std::string>{"Jones"}));
    EXPECT_EQ(ReplacementRoster[2][1], (std::vector<std::string>{"Brown"}));
    // Only sides or armies outside the range are reported, here army -1 and side 300. An empty
    // side or side 0 is passed over silently.
    EXPECT_EQ(CountInLog("out of range; row skipped"), 2);
    FreeMap();
    EXPECT_TRUE(ReplacementRoster.empty());
    EXPECT_TRUE(FortLines.empty());
    EXPECT_TRUE(MapObjectives.empty());
}

// Freeing the map frees the engine's particle pools and empties the message
// list through the game's hook.
TEST_F(MapDefinitionTest, FreeingTheMapFreesTheParticlesAndEmptiesTheMessages) {
    Load(MapCsv({Brush("Grass", 0, "1.0")}));
    QV.particleEngine.AllocParticles(8);
    QV.particleEngine.AllocEmitters(4);
    MessageListsEmptied = 0;
    ResetOnScreenMessagesHook = [] { ++MessageListsEmptied; };
    FreeMap();
    // Taken out again, or a later FreeMap would go on counting here.
    ResetOnScreenMessagesHook = nullptr;
    EXPECT_TRUE(QV.particleEngine.particlePool.empty());
    EXPECT_TRUE(QV.particleEngine.emitterPool.empty());
    EXPECT_EQ(MessageListsEmptied, 1);
    EXPECT_EQ(CountInLog("not part of this build"), 0);
}

TEST_F(MapDefinitionTest, MessagePanelColoursComeFromTheDefines) {
    Write("Logistics\\defines.ini", "[Defines]\nTBRColor=200\nTBGColor=100\nTBBColor=50\n"
                                    "TBRDark=1\nTBGDark=2\nTBBDark=3\nTBRLite=250\n");
    // Cleared before loading so that no define from an earlier test remains, and again before the
    // checks, which shows that the colours were copied out while loading.
    RuleDefines.clear();
    Load(MapCsv({Brush("Grass", 0, "1.0")}));
    RuleDefines.clear();
    using Quorvane::QVGraphics;
    EXPECT_EQ(MessageColours.normal, QVGraphics::MakeColor(200, 100, 50));
    EXPECT_EQ(MessageColours.dark, QVGraphics::MakeColor(1, 2, 3));
    EXPECT_EQ(MessageColours.lite, QVGraphics::MakeColor(250, 0, 0)) << "missing keys read 0";
}

} // namespace
