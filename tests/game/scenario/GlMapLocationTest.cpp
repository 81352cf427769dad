// Map locations drawn on the OpenGL device and read back by pixels: the
// sprite of the holding army, nothing while inactive, a replay marker (alone
// and in a playback frame) and the command-map icons.
#include "game/battle/MapLocationViews.h"
#include "game/scenario/MapLocationDraw.h"
#include "game/units/UnitList.h"
#include "tests/game/map/GlSpriteFixture.h"

#include <algorithm>

namespace {

using spritetest::kBlue;
using spritetest::kGreen;
using spritetest::kRed;

// Gives each holder its own plain colour, green for none, red for side 1 and blue for side 2, so
// that counting pixels tells which sprite was drawn. The single location stands at the map origin.
class GlLocationTest : public spritetest::GlSpriteFixture {
protected:
    void SetUp() override {
        GlSpriteFixture::SetUp();
        for (const auto& [file, colour] :
             {std::pair{"None.dds", kGreen}, {"Side1.dds", kRed}, {"Side2.dds", kBlue}})
            WriteDds(std::string("Graphics\\Misc\\") + file, 32, 32,
                     [colour](int32_t, int32_t) { return colour; });
        // An icon sheet of 16 green frames of 32 x 32 pixels, four a row.
        WriteDds("Graphics\\Misc\\Icons.dds", 128, 128, [](int32_t, int32_t) { return kGreen; });
        WriteTable("gfx.csv",
                   {"None,None.dds,32,32,0,0,0,1,1,0,0", "Side1,Side1.dds,32,32,0,0,0,1,1,0,0",
                    "Side2,Side2.dds,32,32,0,0,0,1,1,0,0", "Icons,Icons.dds,32,32,0,0,0,1,16,0,0"});
        LoadGraphics();
        // The view corners are pushed far out in all four directions, so that the location at the
        // origin lies well inside them.
        const FixedPos far = FixedPos::FromInt(100000);
        TheMap.viewQuad[0] = {-far, -far};
        TheMap.viewQuad[1] = {far, -far};
        TheMap.viewQuad[2] = {far, far};
        TheMap.viewQuad[3] = {-far, far};
        auto location = std::make_unique<MapLocation>();
        location->active = true;
        location->pose.facing = {FixedPos{}, FixedPos::FromInt(1)};
        // The order matters: the holder's army number is the index into this list, with 0 for
        // nobody.
        for (const char* name : {"None", "Side1", "Side2"})
            location->sprites.push_back(FindSprite("Graphics\\Misc\\", name, false));
        set.locations.push_back(std::move(location));
    }
    void TearDown() override {
        // The view quad belongs to the global map, so it is zeroed for the tests that follow.
        std::fill(std::begin(TheMap.viewQuad), std::end(TheMap.viewQuad), FixedVec2{});
        // The locations point at sprites of the fixture, so they go before the base class takes
        // the graphics down.
        set.locations.clear();
        GlSpriteFixture::TearDown();
    }
    // How many pixels are close to the colour.
    static int32_t Count(const std::vector<uint32_t>& pixels, uint32_t colour) {
        // The colour's top byte is masked off and a difference of 2 is tolerated, so small
        // rounding by the device does not matter. Counting colour 0 gives the untouched
        // background.
        return static_cast<int32_t>(std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) {
            return Close(p, colour & 0xFFFFFF, 2);
        }));
    }

    MapLocationSet set;
};

TEST_F(GlLocationTest, TheSpriteChangesWithTheHolderAndHidesWhileInactive) {
    MapLocation& location = *set.locations[0];
    const struct {
        int32_t holder;
        uint32_t shown;
    } cases[] = {{0, kGreen}, {1, kRed}, {2, kBlue}};
    for (const auto& c : cases) {
        location.holderArmy = c.holder;
        const std::vector<uint32_t> pixels = Drawn([&] { DrawMapLocations(set, 0); });
        EXPECT_GT(Count(pixels, c.shown), 50) << c.holder;
        for (uint32_t other : {kGreen, kRed, kBlue}) {
            if (other != c.shown) {
                EXPECT_EQ(Count(pixels, other), 0) << c.holder;
            }
        }
    }
    // Three sprites cover holders 0 to 2, so holder 3 has none and nothing may be drawn. All 64 *
    // 64 = 4096 pixels then stay background.
    location.holderArmy = 3;
    EXPECT_EQ(Count(Drawn([&] { DrawMapLocations(set, 0); }), 0), 64 * 64);
    // Back to a holder that did draw above, so only the inactive state can explain the empty
    // picture.
    location.holderArmy = 1;
    location.active = false;
    EXPECT_EQ(Count(Drawn([&] { DrawMapLocations(set, 0); }), 0), 64 * 64);
}

TEST_F(GlLocationTest, ReplayMarkersDrawTheirKindsSprite) {
    set.markerSprites = {"None", "Side1", "Side2"};
    // The first number is the marker's kind, an index into markerSprites: 2 picks Side2, which is
    // blue. Kind 3 below lies past the end and draws nothing.
    const ObjectiveMarker blue{2, 0.0f, 1.0f, 0.0f, 0.0f};
    EXPECT_GT(Count(Drawn([&] { DrawObjectiveMarker(set, blue); }), kBlue), 50);
    const ObjectiveMarker unknown{3, 0.0f, 1.0f, 0.0f, 0.0f};
    EXPECT_EQ(Count(Drawn([&] { DrawObjectiveMarker(set, unknown); }), 0), 64 * 64);
}

TEST_F(GlLocationTest, APlaybackFrameDrawsTheShownSnapshotsMarkers) {
    set.markerSprites = {"None", "Side1", "Side2"};
    for (int32_t time : {100, 200}) {
        TheUnitList.snapshots.push_back(std::make_unique<ReplaySnapshot>());
        TheUnitList.snapshots.back()->gameTime = time;
    }
    // The first snapshot's marker lies far outside the view, the second's in it.
    TheUnitList.snapshots[0]->markers.push_back(
        std::make_unique<ObjectiveMarker>(ObjectiveMarker{2, 0.0f, 1.0f, 90000.0f, 90000.0f}));
    TheUnitList.snapshots[1]->markers.push_back(
        std::make_unique<ObjectiveMarker>(ObjectiveMarker{2, 0.0f, 1.0f, 0.0f, 0.0f}));
    TheUnitList.replayStep = 0;
    // Both snapshots hold a blue marker, but only the second one's is in view. Blue must therefore
    // appear for snapshot 1 and stay away for snapshot 0, or the wrong snapshot was drawn.
    for (const auto& [shown, blue] : {std::pair{0, false}, {1, true}}) {
        TheUnitList.replaySnapshot = shown;
        const std::vector<uint32_t> pixels = Drawn([] { TheUnitList.StepReplay(1); });
        EXPECT_EQ(Count(pixels, kBlue) > 50, blue) << shown;
    }
    // The snapshots sit in the global unit list and would otherwise still be there for the next
    // test.
    TheUnitList.snapshots.clear();
}

TEST_F(GlLocationTest, CommandMapIconsSitOnTheirWidgetPoint) {
    GfxSprite* icons = FindSprite("Graphics\\Misc\\", "Icons", false);
    ASSERT_NE(icons, nullptr);
    MapLocation& location = *set.locations[0];
    location.minor = kLocationMajor;
    // Map x a quarter down the widget, map z half across: the 32-pixel icon
    // centres on (32, 16).
    location.pose.position = {FixedPos::FromInt(MapSize / 4), FixedPos::FromInt(MapSize / 2)};
    std::string tip;
    SpriteRect hovered{};
    // Draws the icons into a widget that fills the whole 64 x 64 picture, so widget points and
    // pixel positions are the same.
    const auto drawn = [&] {
        return Drawn([&] {
            ObjectiveTipAt(icons, tip, set, 20.0f, SpriteRect{0, 0, 64, 64}, hovered, POINT{});
        });
    };
    std::vector<uint32_t> pixels = drawn();
    EXPECT_NE(At(pixels, 32, 16), 0u);
    // Centred on (32, 16), a 32-pixel icon spans 16 to 48 across and 0 to 32 down. The point (17,
    // 1) is just inside its corner, while (32, 40) lies below it and (8, 16) to its left.
    EXPECT_NE(At(pixels, 17, 1), 0u);
    EXPECT_EQ(At(pixels, 32, 40), 0u);
    EXPECT_EQ(At(pixels, 8, 16), 0u);
    // A completed objective loses its icon although nothing else about it changed.
    location.completed = true;
    pixels = drawn();
    EXPECT_EQ(Count(pixels, 0), 64 * 64);
}

} // namespace
