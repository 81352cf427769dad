// The campaign map's sprites drawn on the OpenGL device and read back by
// pixels: a battle's sprite at army A, an army at a town in its side's
// colour, nothing for a marching army.
#include "game/app/shared/MapSettings.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/kdtree/KdTree.h"
#include "game/map/MapCells.h"
#include "game/map/MapDecor.h"
#include "game/scenario/CampaignMapDraw.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "tests/game/map/GlSpriteFixture.h"

#include <algorithm>

namespace {

using spritetest::kBlue;
using spritetest::kGreen;
using spritetest::kRed;

// Draws the campaign map into pixels and counts those of each sprite's colour, which tells which
// sprites appeared. Set-up gives the two sides and the battles plain red, blue and green images,
// one town in cell (0, 0) and one army for each side. Tests then move the armies with Stand and
// March, edit the battle list and draw again. The image files and the table have to be written
// before the graphics are loaded.
class GlCampaignMapTest : public spritetest::GlSpriteFixture {
protected:
    void SetUp() override {
        GlSpriteFixture::SetUp();
        // Both battle sprites share green, so a count of no green rules out either of them.
        for (const auto& [name, colour] : {std::pair{"GFX_Obj_SBC_SIDE1", kRed},
                                           {"GFX_Obj_SBC_SIDE2", kBlue},
                                           {"GFX_Obj_SBC_BATTLE", kGreen},
                                           {"GFX_Obj_SBC_BATTLE_DONE", kGreen}})
            WriteDds(std::string("Graphics\\Misc\\") + name + ".dds", 32, 32,
                     [colour](int32_t, int32_t) { return colour; });
        WriteTable("gfx.csv", {"GFX_Obj_SBC_SIDE1,GFX_Obj_SBC_SIDE1.dds,32,32,0,0,0,1,1,0,0",
                               "GFX_Obj_SBC_SIDE2,GFX_Obj_SBC_SIDE2.dds,32,32,0,0,0,1,1,0,0",
                               "GFX_Obj_SBC_BATTLE,GFX_Obj_SBC_BATTLE.dds,32,32,0,0,0,1,1,0,0",
                               "GFX_Obj_SBC_BATTLE_DONE,GFX_Obj_SBC_BATTLE_DONE.dds,32,32,0,0,0,1,"
                               "1,0,0"});
        LoadGraphics();
        // With cells of 100 units, x 10 falls in the town's cell (0, 0) and x 400 in cell 4, away
        // from it.
        GridCellSize = FixedPos::FromInt(100);
        UnitsPerYard = FixedPos::FromInt(1);
        TheUnitList.mapDecor = std::make_unique<MapDecor>();
        MapDecor& decor = *TheUnitList.mapDecor;
        decor.townIndex = std::make_unique<KdTree>();
        auto town = std::make_unique<CampaignTown>();
        town->name = "HOME";
        decor.townIndex->points.push_back({0, 0, 1});
        decor.towns[{0, 0}] = std::move(town);
        decor.townIndex->Build();
        for (int side = 1; side <= 2; ++side) {
            auto unit = std::make_unique<CUnit>();
            // The id is the unit's index in the roster, taken before it is added, so the armies
            // get ids 0 and 1. These match the indexes of units and the ids the battle names.
            unit->m_id = static_cast<int32_t>(TheUnitList.roster.size());
            // The first key level carries the side, 1 or 2, and must be set before the key is
            // handed to the campaign's army record.
            unit->m_key.levels[0] = static_cast<uint8_t>(side);
            TheUnitList.roster.push_back(unit.get());
            campaign.armies.push_back(CampaignArmy{unit->m_id, 0, unit->m_key});
            units.push_back(std::move(unit));
        }
        Stand(0, 10);
        Stand(1, 400);
        IsCampaignMap = 1;
    }
    void TearDown() override {
        IsCampaignMap = 0;
        // The roster holds bare pointers to units owned by this fixture, so it is emptied before
        // they are destroyed.
        TheUnitList.roster.clear();
        units.clear();
        TheUnitList.mapDecor.reset();
        GridCellSize = FixedPos{};
        GlSpriteFixture::TearDown();
    }
    // The army stands still at (x, 0), at the town when x is small.
    void Stand(size_t army, int x) {
        CUnit& unit = *units[army];
        unit.m_men.assign(1, ManRecord{});
        unit.m_men[0].pose.position = FixedVec2::FromInts(x, 0);
        unit.m_men[0].pose.facing = FixedVec2::FromInts(0, 1);
        // A destination equal to the position is what makes the army count as standing still.
        unit.m_destination.position = unit.m_men[0].pose.position;
    }
    void March(size_t army) {
        // Only the destination changes; the army stays where it is, so a sprite that vanishes does
        // so because of the march and not the place.
        units[army]->m_destination.position = FixedVec2::FromInts(5000, 5000);
    }
    static int32_t Count(const std::vector<uint32_t>& pixels, uint32_t colour) {
        return static_cast<int32_t>(std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) {
            // The top byte of the wanted colour is dropped and a difference of 2 is allowed, so
            // slight rounding in drawing does not lose pixels.
            return Close(p, colour & 0xFFFFFF, 2);
        }));
    }
    std::vector<uint32_t> Draw() {
        return Drawn([&] { DrawCampaignMap(campaign); });
    }

    SbcCampaign campaign;
    std::vector<std::unique_ptr<CUnit>> units;
};

TEST_F(GlCampaignMapTest, ArmiesAtTownsShowTheirSideAndBattlesTheirSprite) {
    std::vector<uint32_t> pixels = Draw();
    // A sprite has 32 * 32 = 1024 texels; asking for more than 50 pixels proves it was drawn
    // without fixing its size on screen.
    EXPECT_GT(Count(pixels, kRed), 50) << "side 1 stands at the town";
    EXPECT_EQ(Count(pixels, kBlue), 0) << "side 2 stands away from every town";
    EXPECT_EQ(Count(pixels, kGreen), 0);

    // Sending army 0 off removes the red sprite, while the battle is still drawn at that army's
    // position.
    March(0);
    campaign.battles.push_back(CampaignBattle{.armyA = 0, .armyB = 1});
    pixels = Draw();
    EXPECT_GT(Count(pixels, kGreen), 50) << "the open battle at army A";
    EXPECT_EQ(Count(pixels, kRed), 0) << "a marching army has no sprite";

    campaign.battles[0].flags = kBattleWon | kBattleAnnounced;
    // Army 1 moves into the town's cell while army 0 still marches, so blue now appears where red
    // did at first.
    Stand(1, 0);
    pixels = Draw();
    EXPECT_EQ(Count(pixels, kGreen), 0) << "an announced battle is not drawn";
    EXPECT_GT(Count(pixels, kBlue), 50) << "side 2 now at the town";
}

} // namespace
