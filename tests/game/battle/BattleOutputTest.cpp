/*
 * Checks the text files that the unit list writes about a battle: start locations, casualty
 * sprites and results. A test arranges the roster, decorations, clock or player session, calls a
 * writer on TheUnitList, then reads the file back from the user folder and compares it whole or by
 * chosen lines. The writers work from global state, so the fixture keeps the sprites alive while
 * the decorations refer to them, and resets the session afterwards.
 */
#include "game/app/shared/MpSession.h"
#include "game/map/MapDecor.h"
#include "tests/game/battle/OutputFixture.h"
#include "tests/support/TestLanguage.h"

#include <memory>

namespace unittest {
namespace {

class BattleOutputTest : public OutputFixture {
protected:
    void TearDown() override {
        // The session is a local of the test that set it and is gone by now, so the pointer is
        // cleared before the base class tears down.
        MpSession = nullptr;
        OutputFixture::TearDown();
    }
    // A settled casualty with up to two extra sprites.
    void AddCasualty(const std::string& key, float x, float z, FixedVec2 facing, float height,
                     GfxSprite* first = nullptr, GfxSprite* second = nullptr) {
        auto ms = std::make_unique<MapSprite>();
        ms->sprite = Sprite(key);
        ms->x = x;
        ms->z = z;
        ms->facing = facing;
        ms->height = height;
        ms->extraSprites[0] = first;
        ms->extraSprites[1] = second;
        // The map stores a plain pointer under the cell of the position, while the vector below
        // owns the sprite. A second casualty in the same cell would replace the first.
        TheUnitList.mapDecor->settled[CasualtyCellKey(x, z)] = ms.get();
        casualties.push_back(std::move(ms));
    }
    GfxSprite* Sprite(const std::string& key) {
        sprites.push_back(std::make_unique<GfxSprite>());
        sprites.back()->key = key;
        // The address stays good as the vector grows, because only the owning pointers move, not
        // the sprites.
        return sprites.back().get();
    }

    std::vector<std::unique_ptr<GfxSprite>> sprites;
    std::vector<std::unique_ptr<MapSprite>> casualties;
};

TEST_F(BattleOutputTest, StartLocationsListEveryUnitUnderTheGameTime) {
    // Without a formation the row still gets written, with Form_Not_Found in that column.
    Named("R2A")->m_formation = nullptr;
    TheUnitList.WriteStartLocations();
    const std::string text = StampedFile("startlocs_");
    EXPECT_EQ(text, Golden("startlocs.csv", text));
    EXPECT_EQ(Lines(text).size(), TheUnitList.roster.size() + 1);
    EXPECT_EQ(LineStarting(text, "R2A,"), "R2A,4000,0.000000,1.000000,3400.000000,2000.000000,"
                                          "Form_Not_Found,100,5,8");
}

TEST_F(BattleOutputTest, StartLocationsHeaderWritesDaysOnlyOnceOnePassed) {
    const struct {
        int32_t ticks;
        const char* time;
    } cases[] = {{1296000, "01:00:00"}, {31104000 + 21960, "1 00:01:01"}, {0, "00:00:00"}};
    // There are 360 ticks to a second, so 1296000 is one hour. 31104000 is a full day, and the
    // further 21960 are 61 seconds, giving 1 00:01:01.
    for (const auto& c : cases) {
        // The folder is emptied for each case so that the stamped file found is the one just
        // written.
        std::filesystem::remove_all(UserFolder());
        std::filesystem::create_directories(UserFolder());
        CurrentGameTime = c.ticks;
        TheUnitList.WriteStartLocations();
        EXPECT_EQ(Lines(StampedFile("startlocs_"))[0],
                  std::string("Name,Ammo,dir x,dir z,loc x,loc z,Formation,Head Count,Fatigue,"
                              "Morale,") +
                      c.time)
            << c.ticks;
    }
}

TEST_F(BattleOutputTest, CasualtyRowsEndWithBothExtraSpriteFields) {
    // The two sprite fields come after the six columns of the header and are written even when
    // empty, so a row without sprites ends in three commas.
    TheUnitList.mapDecor = std::make_unique<MapDecor>();
    AddCasualty("FALLEN", 1000.0f, 1200.0f, FixedVec2::FromInts(1, 0), 50.0f, Sprite("SABRE"),
                Sprite("HAT"));
    AddCasualty("FALLEN", 5000.0f, 3000.0f, FixedVec2::FromInts(0, 1), 0.0f);
    TheUnitList.WriteCasualtyEffects();
    EXPECT_EQ(UserFile("casfx.csv"),
              "sprite,loc x,loc z,dir x,dir z,height\n"
              "FALLEN,1000.000000,1200.000000,1.000000,0.000000,50.000000,SABRE,HAT,\n"
              "FALLEN,5000.000000,3000.000000,0.000000,1.000000,0.000000,,,\n");
}

TEST_F(BattleOutputTest, CasualtyFileWithoutDecorationsHoldsTheHeader) {
    TheUnitList.mapDecor.reset();
    TheUnitList.WriteCasualtyEffects();
    EXPECT_EQ(UserFile("casfx.csv"), "sprite,loc x,loc z,dir x,dir z,height\n");
}

TEST_F(BattleOutputTest, BattleResultsGiveALinePerCasualtySource) {
    const TestLanguage language{{"IDS_Resting", "At rest"}};
    TheUnitList.WriteBattleResults();
    const std::string text = StampedFile("VuxKT_gamedb_");
    EXPECT_EQ(text, Golden("gamedb.csv", text));
    const auto lines = Lines(text);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1], "Ridge");
    EXPECT_EQ(lines[2], "Fixture");
    // R1 lost 30 men to E1 and 12 to EGUNS: two lines, one unit part.
    const std::string unitPart = "1,1,1,1,1,1,R1,43,At rest,0,6,36,";
    EXPECT_EQ(lines[5], unitPart + "2,1,1,1,1,1,Doe  A.,30");
    EXPECT_EQ(lines[6], unitPart + "2,1,1,1,1,3,#{EGUNS},12");
    // Three lines come before the units, and the extra one at the end of the sum is the second
    // casualty line of R1.
    EXPECT_EQ(lines.size(), 3 + TheUnitList.roster.size() + 1);
    // A commander has no rounds per man; an untranslated key stays as it is.
    EXPECT_EQ(lines[3], "1,0,0,0,0,0,S1,,At rest,0,0,0,");
    EXPECT_EQ(LineStarting(text, "1,1,1,1,1,3,GUNS,"), "1,1,1,1,1,3,GUNS,0,IDS_UATT_ROUTED,0,0,0,");
}

TEST_F(BattleOutputTest, ACasualtySourceNamingNoUnitKeepsItsCountWithAnEmptyKiller) {
    // No unit has id 999, so the killer's key is six zeros and its name is empty. The row ends
    // with 7, the second number of the record.
    Named("R2")->m_attackers[999] = {10, 7};
    TheUnitList.WriteBattleResults();
    EXPECT_EQ(LineStarting(StampedFile("VuxKT_gamedb_"), "1,1,1,1,1,2,R2,"),
              "1,1,1,1,1,2,R2,40,IDS_Resting,0,0,0,0,0,0,0,0,0,,7");
}

TEST_F(BattleOutputTest, InAMultiplayerGameTheHoldingPlayerIsNamed) {
    MultiplayerSession session;
    // A player holds a commander, and the name also appears on units below it: the holder of B1 is
    // shown on R1. The killer's name is marked in the same way.
    session.players.push_back({"Anna", 100, Named("B1")->m_key});
    session.players.push_back({"Ben", 100, Named("E1")->m_key});
    MpSession = &session;
    TheUnitList.WriteBattleResults();
    const std::string text = StampedFile("VuxKT_gamedb_");
    EXPECT_EQ(LineStarting(text, "1,1,1,1,1,1,R1 (Anna),"),
              "1,1,1,1,1,1,R1 (Anna),43,IDS_Resting,0,6,36,2,1,1,1,1,1,Doe  A. (Ben),30");
    EXPECT_NE(LineStarting(text, "2,1,1,1,1,2,E2,"), "") << "nobody holds E2";
    EXPECT_NE(LineStarting(text, "1,0,0,0,0,0,S1,"), "") << "the side is above every player";
}

} // namespace
} // namespace unittest
