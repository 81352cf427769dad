// Loading the decorations: forests over the brushes, SOUNDS objects with
// their sounds and towns, and the casualties of casfx.csv.
#include "game/foundation/system/GameGlobals.h"
#include "tests/game/map/DecorFixture.h"

#include <cmath>

namespace {

using namespace decortest;

const std::string kGrass = maptest::Brush("Grass", 0, "1.0");
// Spacing 4, see-through trees of two kinds.
const std::string kWood = "Wood,1,0.5,4,4,9,0,0,0,0,1,0,Oak,Elm,,,,";

class DecorLoadTest : public DecorFixture {};

// The test checks the planting through the positions it left: each tree's x and z are turned back
// into a running cell number, and the steps between those numbers must fit the spacing. Positions
// are random within limits, so it tests ranges and not exact places.
TEST_F(DecorLoadTest, ForestsArePlantedWithTheSpacingInsideTheirCells) {
    Sprite("OAK");
    Sprite("ELM");
    Load({kGrass, kWood}, maptest::Picture(8, std::string(8, 'w')), {});
    const std::vector<MapSprite*> trees = Objects();
    // 64 brush cells: the first planted after 4 to 24, then every 2 to 6.
    ASSERT_GE(trees.size(), 7u);
    // The bounds follow from the spacing over cells 0 to 63. The fewest trees stand at 24, 30, 36
    // and so on to 60, which makes 7. The most stand at 4, 6, 8 and so on to 62, which makes 30.
    ASSERT_LE(trees.size(), 30u);
    const double side = FixedPos::ToDouble(GridCellSize);
    int previous = -1;
    for (size_t i = 0; i < trees.size(); ++i) {
        const MapSprite& tree = *trees[i];
        EXPECT_EQ(tree.x, std::floor(tree.x)) << "whole units";
        EXPECT_EQ(tree.z, std::floor(tree.z));
        // Counted from 0, trees 2, 5, 8 and so on carry the flag, so it depends on planting order
        // and Objects() has to return that order.
        EXPECT_EQ((tree.flags & kDecorThinned) != 0, i % 3 == 2) << "every third is thinned";
        EXPECT_NE(tree.flags & kDecorSeeThrough, 0);
        // A point on the far corner may belong to the cell before.
        const int cell = static_cast<int>(tree.x / side) * 8 + static_cast<int>(tree.z / side);
        // Division puts a point at exactly z = side * (k + 1) into cell k + 1, even if it was
        // planted for cell k. The step after such a tree reads one cell short, which is why 1 is
        // accepted below where planting leaves at least 2.
        const bool onEdge = std::fmod(tree.x, side) == 0.0 || std::fmod(tree.z, side) == 0.0;
        if (previous < 0) {
            EXPECT_GE(cell, onEdge ? 3 : 4);
            EXPECT_LE(cell, 24);
        } else if (!onEdge) {
            EXPECT_GE(cell - previous, 1);
            EXPECT_LE(cell - previous, 7);
        }
        previous = cell;
    }
}

TEST_F(DecorLoadTest, SoundsRowsKeepObjectsSourcesAndTheAmbientSound) {
    Sprite("HOUSE");
    Sprite("FIRE", 4, 1, 90);
    SfxEntry* wind = Sound("WIND");
    SfxEntry* rain = Sound("RAIN");
    SfxEntry* crackle = Sound("CRACKLE");
    Load({kGrass}, kOpen,
         {"0,0,1,0,,Wind", "0,0,0,1,,Rain", "3000,4000,1,0,House,,,25",
          "5000,6000,1,0,Fire,Crackle", ",skipped", "", "7000,7000,1,0,Nothing,Crackle",
          "100,100,1,0,House,,,,,Richmond"});
    // Both Wind and Rain stand at (0, 0), so a loader that let the later row win would leave Rain
    // here.
    EXPECT_EQ(MapAmbientSfx, wind) << "the first row at (0, 0) only";
    EXPECT_NE(MapAmbientSfx, rain);
    ASSERT_EQ(recorder.sounds.size(), 2u) << "(0, 0) rows play nothing";
    EXPECT_EQ(recorder.sounds[0].entry, crackle);
    const std::vector<MapSprite*> objects = Objects();
    // House, Fire and the second House become objects. The row with an empty first field and the
    // blank row add nothing, and Nothing has no sprite in the table.
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_FLOAT_EQ(objects[0]->height, 25.0f) << "ground 0 plus the row's height";
    EXPECT_LT(objects[1]->variant, 4);
    EXPECT_LE(objects[1]->phase, 90);
    EXPECT_EQ(recorder.sounds[0].owner, objects[1]);
    // The sources are Wind, Rain and the Nothing row, in row order. The last one therefore has
    // index 2 and owns the second played sound.
    ASSERT_EQ(decor->soundSources.size(), 3u) << "rows without sprite stay as sources";
    EXPECT_EQ(recorder.sounds[1].owner, decor->soundSources[2].get());
    EXPECT_TRUE(decor->towns.empty()) << "no town on a battle map";
    EXPECT_EQ(decor->townIndex, nullptr);
}

// The seventh column is the fort id. The picture brings in no fort, so 40, 300 and 1 all have to
// leave the object with fort id 0, and its sound is played during loading instead of being kept in
// fortSound.
TEST_F(DecorLoadTest, FortIdsCountOnlyForFortBrushes) {
    Sprite("DEBRIS");
    Sound("CRASH");
    Load({kGrass}, kOpen,
         {"300,300,1,0,Debris,Crash,40,,50", "300,300,1,0,Debris,Crash,300,,50",
          "300,300,1,0,Debris,Crash,1,,50"});
    for (const MapSprite* ms : Objects()) {
        EXPECT_EQ(ms->fortId, 0) << "no fort 40, 300 is out of range, brush 1 is no fort";
        EXPECT_EQ(ms->fortSound, nullptr);
    }
    EXPECT_EQ(recorder.sounds.size(), 3u) << "played at once like any other row";
}

// Squares are 100 units wide, and the key is two five-digit square numbers, found by rounding:
// (1000, 1000) gives 00010 and 00010. (1040, 960) rounds to 10.4 and 9.6, so to the same square,
// and is dropped because the first row holds it.
TEST_F(DecorLoadTest, CasualtiesSettleOnePerSquareOnTheGround) {
    UnitSprite("FALLEN", 3, 8);
    UnitSprite("SABRE");
    CurrentScenarioName = "Ridge";
    Write("Scenarios\\Ridge\\casfx.csv", "sprite,loc x,loc z,dir x,dir z,height\n"
                                         "Fallen,1000,1000,1,0,50,Sabre,,\n"
                                         "Fallen,1040,960,1,0,0,,,\n"
                                         "Missing,3000,3000,1,0,0,,,\n"
                                         ",4000,4000\n"
                                         "Fallen,2000,3000,0,1,0,,,\n"
                                         "Fallen,5000,3000,0,1,0,,,\n");
    Load({kGrass}, kOpen, {}, false);
    ASSERT_EQ(decor->settled.size(), 3u);
    const MapSprite& first = *decor->settled.at("0001000010");
    EXPECT_FLOAT_EQ(first.height, 0.0f) << "the ground's height, not the row's";
    EXPECT_EQ(first.variant, 2);
    EXPECT_EQ(first.flags, kDecorSettled);
    EXPECT_EQ(first.extraSprites[0], SpriteTable["SABRE"].get());
    // This is the third casualty to settle, so it is the thinned one. The duplicate, the unknown
    // sprite and the row without a sprite must not count, or the flag would fall on another.
    EXPECT_EQ(decor->settled.at("0005000030")->flags, kDecorSettled | kDecorThinned);
    EXPECT_EQ(Objects().size(), 3u);
}

TEST_F(DecorLoadTest, CasualtiesAreReadOnlyFromTheScenarioFolder) {
    UnitSprite("FALLEN");
    Write("Scenarios\\Ridge\\casfx.csv", "header\nFallen,1000,1000,1,0,0,,,\n");
    CurrentScenarioName = "Ridge";
    Load({kGrass}, kOpen, {}, true);
    EXPECT_TRUE(decor->settled.empty()) << "skipCasualties reads none";
    // The first name leads back to the file written above, so an empty result shows that the name
    // itself was refused and not that the file was absent.
    for (const char* name : {"..\\Scenarios\\Ridge", "/tmp/Ridge", "C:\\Ridge"}) {
        CurrentScenarioName = name;
        Load({kGrass}, kOpen, {}, false);
        EXPECT_TRUE(decor->settled.empty()) << name;
    }
}

TEST_F(DecorLoadTest, TownsOfTheCampaignMapSitOnRoadCorners) {
    Sprite("TOWN");
    IsCampaignMap = 1;
    maptest::Picture rows = kOpen;
    // Grass gets 0.5 in the Load below instead of the 1.0 of kGrass, because brushes that tie for
    // the largest modifier all count as roads.
    rows[5][6] = 'r';
    rows[1][1] = 'r';
    // The fastest brush is the road.
    Load({maptest::Brush("Grass", 0, "0.5"), maptest::Brush("Road", 2, "1.0")}, rows,
         {"10500,12500,1,0,Town,,,,,Richmond,10,20,30,1,First text,Second",
          "2500,2500,1,0,Town,,,,,Lexington,5,5,5,0,,", "2900,2900,1,0,Town,,,,,Staunton,5,5,5,0,,",
          "4000,4000,1,0,NoSprite,,,,,Ghost,1,1,1,1,,"});
    // Cells are 2048 units wide. Lexington at 2500 and Staunton at 2900 both fall into cell (1,
    // 1), so the later one stays. Ghost is dropped for want of a sprite.
    ASSERT_EQ(decor->towns.size(), 2u) << "a later town on a cell replaces the earlier";
    const CampaignTown* richmond = decor->FindTown("Richmond");
    ASSERT_NE(richmond, nullptr);
    EXPECT_EQ(richmond->cellX, 5);
    EXPECT_EQ(richmond->cellY, 6);
    // The town leaves its row's position for the corner of its cell: 5 * 2048 = 10240 and 6 * 2048
    // = 12288. Its map sprite moves along with it.
    EXPECT_EQ(richmond->position, FixedVec2::FromInts(10240, 12288));
    EXPECT_FLOAT_EQ(richmond->mapSprite->x, 10240.0f);
    EXPECT_EQ(richmond->woundedRecovery, 30);
    EXPECT_EQ(richmond->text1, "First text");
    EXPECT_EQ(decor->FindTown("richmond"), nullptr) << "case-sensitive";
    EXPECT_EQ(decor->FindTown("Lexington"), nullptr);
    EXPECT_NE(decor->FindTown("Staunton"), nullptr);
    EXPECT_EQ(decor->FindTown("Ghost"), nullptr);
    ASSERT_NE(decor->townIndex, nullptr);
    // The index holds three points for two towns, so its size cannot be used as a town count.
    EXPECT_EQ(decor->townIndex->points.size(), 3u);
}

TEST_F(DecorLoadTest, ACampaignMapWithoutTownsBuildsNoIndex) {
    IsCampaignMap = 1;
    Load({kGrass}, kOpen, {});
    EXPECT_EQ(decor->townIndex, nullptr);
    // A lookup must cope with the null index and answer null.
    EXPECT_EQ(decor->FindTown("Richmond"), nullptr);
}

} // namespace
