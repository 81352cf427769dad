// Saved games whole: the fixture battle stored and loaded into an empty unit
// list, the file's path and versions, the load list's header, multiplayer and
// campaign saves, and the loads that must leave nothing behind.
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/threads/ThreadPool.h"
#include "platform/win32/Random.h"
#include "tests/game/scenario/save/SavedGameFixture.h"
#include "tests/support/FullDiskFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace unittest {
namespace {

// What the roster says about each unit, by id: its identifier, class,
// commander and the six lists of a headquarters.
struct RosterPicture {
    std::vector<std::string> lines;
    std::vector<std::string> topCommanders;

    static RosterPicture Take() {
        RosterPicture picture;
        for (size_t i = 0; i < TheUnitList.roster.size(); ++i) {
            const CUnit& unit = *TheUnitList.roster[i];
            std::string line = std::to_string(unit.m_id) + " " + unit.m_idName + " " +
                               unit.m_classType->name + " under " +
                               std::to_string(unit.m_superior ? unit.m_superior->m_id : -1);
            if (const auto* hq = dynamic_cast<const CUnitBrig*>(&unit))
                for (const auto* list :
                     {&hq->m_subordinates, &hq->m_artillery, &hq->m_supportUnits,
                      &hq->m_detachedUnits, &hq->m_routedUnits, &hq->m_hiddenUnits}) {
                    line += " [";
                    for (const CUnit* member : *list)
                        line += std::to_string(member->m_id) + ",";
                    line += "]";
                }
            EXPECT_EQ(unit.m_id, static_cast<int16_t>(i));
            picture.lines.push_back(line);
        }
        for (const CUnit* top : TheUnitList.topCommanders)
            picture.topCommanders.push_back(top->m_idName);
        return picture;
    }
};

class SavedGameTest : public SavedGameFixture {
protected:
    void TearDown() override {
        WorkerPool.Stop();
        BattleMapLoaded = false;
        MpSession = nullptr;
        SavedGameFixture::TearDown();
    }
    bool Save(const std::string& name) { return SerializeSavedGame(App, name, true); }
    bool LoadFresh(const std::string& name) {
        Forget();
        return SerializeSavedGame(App, name, false);
    }
    // The hash after the frames of one continuation.
    static uint64_t Continue() {
        plat::srand(777);
        RandDrawCount = 0;
        BattleMapLoaded = true;
        for (int frame = 0; frame < 40; ++frame) {
            CurrentGameTime += 36;
            TheUnitList.Update(36, false);
        }
        BattleMapLoaded = false;
        return BattleStateHash(TheUnitList);
    }
    // The hash of the saved fields: the generator, which the level load
    // draws from, is seeded alike, and visibility follows from the weather
    // at the next tick.
    static uint64_t SimulationHash() {
        plat::srand(99);
        RandDrawCount = 0;
        TheUnitList.visibility = FixedPos{};
        return BattleStateHash(TheUnitList);
    }
    // A load that must fail and leave no battle.
    void ExpectRefused(const std::string& name) {
        EXPECT_FALSE(LoadFresh(name)) << name;
        EXPECT_TRUE(TheUnitList.roster.empty()) << name;
        EXPECT_TRUE(App.commandQueue.Records().empty()) << name;
        EXPECT_FALSE(TheSaveArchive().IsOpen()) << name;
        EXPECT_NE(LogText().find("Error loading game: " + name), std::string::npos) << name;
    }
};

TEST_F(SavedGameTest, TheFixtureBattleComesBackAsItWasSaved) {
    ASSERT_TRUE(Save("fixture"));
    const std::string saved = FileBytes(SavePath("fixture.SAV"));
    const RosterPicture before = RosterPicture::Take();
    const uint64_t hash = SimulationHash();
    const auto garrison = FortLines[1].garrison[0];
    GfxSprite* marker = locations->locations[0]->sprites[0];

    ASSERT_TRUE(LoadFresh("fixture"));
    EXPECT_EQ(startedAs, "Fixture");
    EXPECT_EQ(startMode, kStartSavedGame);
    EXPECT_TRUE(TheSaveArchive().IsIntact());
    EXPECT_TRUE(App.battleRunning);
    const RosterPicture after = RosterPicture::Take();
    EXPECT_EQ(after.lines, before.lines);
    EXPECT_EQ(after.topCommanders, before.topCommanders);
    EXPECT_EQ(after.topCommanders, (std::vector<std::string>{"SIDE", "E1"}));
    EXPECT_EQ(SimulationHash(), hash);

    // Every saved field: the same battle stores the same bytes again.
    ASSERT_TRUE(Save("again"));
    const std::string again = FileBytes(SavePath("again.SAV"));
    EXPECT_EQ(again.size(), saved.size());
    EXPECT_EQ(std::mismatch(again.begin(), again.end(), saved.begin(), saved.end()).first -
                  again.begin(),
              static_cast<std::ptrdiff_t>(again.size()));

    EXPECT_EQ(FortLines[1].garrison[0], garrison);
    EXPECT_EQ(FortLines[1].damage, 11);
    EXPECT_EQ(TheMap.brushes[1]->garrisonMen, 650);
    ASSERT_EQ(locations->Count(), 1);
    EXPECT_EQ(locations->locations[0]->sprites[0], marker);
    EXPECT_EQ(locations->locations[0]->holdTime, 720);
    std::string text;
    EXPECT_TRUE(GameMessageTexts().Lookup("WARSTR7", text));
    EXPECT_EQ(text, "The ridge is ours");
    EXPECT_EQ(TheMap.skyMode, 1);
    EXPECT_EQ(TheMap.skyStepCountdown, 120);
    EXPECT_EQ(TheMap.skyEnd, 30000);
    EXPECT_EQ(TheMap.sunriseMinutes, 30);
    EXPECT_EQ(GradeThresholds[5], -4);
    EXPECT_EQ(PlayerRadiusSq.raw, FixedProduct(PlayerRadius, PlayerRadius).raw);
    ASSERT_EQ(TheUnitList.highlightLog->events.size(), 2u);
    EXPECT_EQ(TheUnitList.highlightLog->events[0].actors[0], Enemy()->m_id);
    EXPECT_EQ(App.commandQueue.Records().size(), 1u);
    EXPECT_EQ(TheBattleScript.timed.size() + TheBattleScript.triggered.size(), 3u);
    const auto* courier = dynamic_cast<CSoldCour*>(Named("RIDER"));
    ASSERT_EQ(courier->m_couriers.size(), 1u);
    EXPECT_EQ(courier->m_couriers[0]->m_orders.size(), 1u);
}

TEST_F(SavedGameTest, TwoContinuationsOfOneLoadedSaveStayAlike) {
    ASSERT_TRUE(Save("fixture"));
    ASSERT_TRUE(LoadFresh("fixture"));
    const int32_t time = CurrentGameTime;
    const uint64_t first = Continue();
    ASSERT_TRUE(LoadFresh("fixture"));
    EXPECT_EQ(CurrentGameTime, time);
    EXPECT_EQ(Continue(), first);
}

TEST_F(SavedGameTest, PathsTakeTheSaveFolderAndOneExtension) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", saveFolder + "defsave.sav"},
        {"a.SaV", saveFolder + "a.SaV"},
        {"x", saveFolder + "x.SAV"},
        {"..\\x", ""},
        {"C:\\x", ""},
        {"d\\x", ""},
        {"../x", ""},
    };
    for (const auto& [name, path] : cases)
        EXPECT_EQ(SavedGamePath(App, name), path) << name;
    EXPECT_FALSE(Save("..\\x"));
    EXPECT_FALSE(SerializeSavedGame(App, "C:\\x", false));
    EXPECT_NE(LogText().find("is not a plain file name"), std::string::npos);
}

TEST_F(SavedGameTest, TheLoadListReadsMapScenarioAndTime) {
    ASSERT_TRUE(Save("listed"));
    std::string map, scenario, time;
    ASSERT_TRUE(ReadSavedGameInfo(App, "listed.SAV", map, scenario, time));
    EXPECT_EQ(map, "demo");
    EXPECT_EQ(scenario, "Fixture");
    EXPECT_FALSE(time.empty());
    for (const char* refused : {"", "missing.sav", "..\\listed.SAV"})
        EXPECT_FALSE(ReadSavedGameInfo(App, refused, map, scenario, time)) << refused;
}

TEST_F(SavedGameTest, AMultiplayerSaveLoadsInModeSixWithTheLocalKey) {
    MultiplayerSession session;
    MpSession = &session;
    const OobKey local{{1, 1, 1, 1, 2, 0}, 0};
    SavedGameServices.localPlayerKey = [&](OobKey& key) { key = local; };
    ASSERT_TRUE(Save("multi"));
    App.playerKey = OobKey{};
    ASSERT_TRUE(LoadFresh("multi"));
    EXPECT_EQ(startMode, kStartSavedMultiplayer);
    EXPECT_TRUE(OobKey::Equals(App.playerKey, local));
}

TEST_F(SavedGameTest, ACampaignSaveStoresItsCampaignAndReopensItsBattle) {
    int timesSet = 0;
    bool stored = false;
    SavedGameServices.campaignBattle = [](CampaignBattleRef& battle) {
        battle = {"Spring", 3, 0};
        return true;
    };
    SavedGameServices.setCampaignBattleTime = [&](int32_t time) {
        EXPECT_EQ(time, CurrentGameTime);
        ++timesSet;
    };
    SavedGameServices.storeCampaign = [&] { stored = true; };
    ASSERT_TRUE(Save("campaign"));
    EXPECT_EQ(timesSet, 2);
    EXPECT_TRUE(stored);
    ResetSavedGameServices();
    SavedGameServices.startScenario = [](const std::string&, int32_t) {
        return SerializeGameState(App);
    };
    SavedGameServices.openCampaign = [this](const std::string& name, int32_t battle) {
        reopened = name + "#" + std::to_string(battle);
    };
    ASSERT_TRUE(LoadFresh("campaign"));
    EXPECT_EQ(reopened, "Spring#3");
}

TEST_F(SavedGameTest, BrokenFilesLoadNothing) {
    ASSERT_TRUE(Save("whole"));
    const std::string bytes = FileBytes(SavePath("whole.SAV"));
    std::string unknown = bytes;
    const size_t at = unknown.find(std::string("LINEINF\0", 8));
    ASSERT_NE(at, std::string::npos);
    unknown.replace(at, 7, "NOCLASS");
    WriteBytes(SavePath("unknown.SAV"), unknown);
    std::string future = bytes;
    future[0] = 22;
    WriteBytes(SavePath("future.SAV"), future);
    std::string strange = bytes;
    strange.replace(12, 7, "..\\evil");
    WriteBytes(SavePath("strange.SAV"), strange);
    for (size_t cut :
         {size_t{6}, size_t{300}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 2})
        WriteBytes(SavePath("cut" + std::to_string(cut) + ".SAV"), bytes.substr(0, cut));

    // Refused before the start: the running battle stays.
    const size_t units = TheUnitList.roster.size();
    for (const char* name : {"future", "strange"}) {
        EXPECT_FALSE(SerializeSavedGame(App, name, false)) << name;
        EXPECT_EQ(TheUnitList.roster.size(), units) << name;
        EXPECT_NE(LogText().find(std::string("Error loading game: ") + name), std::string::npos);
    }
    EXPECT_TRUE(startedAs.empty());
    ExpectRefused("unknown");
    EXPECT_NE(LogText().find("Invalid Class: NOCLASS"), std::string::npos);
    for (size_t cut : {size_t{300}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 2})
        ExpectRefused("cut" + std::to_string(cut));
    EXPECT_FALSE(LoadFresh("cut6"));
    EXPECT_FALSE(LoadFresh("missing"));
}

TEST_F(SavedGameTest, AFailedStartUnloadsWhatTheBodyBuilt) {
    ASSERT_TRUE(Save("whole"));
    SavedGameServices.startScenario = [](const std::string&, int32_t) {
        SerializeGameState(App);
        return false;
    };
    ExpectRefused("whole");
    SavedGameServices.startScenario = [](const std::string&, int32_t) { return false; };
    ExpectRefused("whole");
}

TEST_F(SavedGameTest, AChangedSumLoadsWithThePlayerOnSideOne) {
    ASSERT_TRUE(Save("whole"));
    std::string bytes = FileBytes(SavePath("whole.SAV"));
    // The stored game kind, a summed item of the header.
    bytes[12 + 256 + 4 + 6] = 5;
    WriteBytes(SavePath("changed.SAV"), bytes);
    ASSERT_TRUE(LoadFresh("changed"));
    EXPECT_FALSE(TheSaveArchive().IsIntact());
    EXPECT_FALSE(TheUnitList.roster.empty());
    EXPECT_TRUE(OobKey::Equals(App.playerKey, OobKey{{1, 1, 1, 1, 1, 1}, 0}));
    EXPECT_NE(LogText().find("Error loading game: changed"), std::string::npos);
}

TEST_F(SavedGameTest, BytesAfterTheClosingWordAreIgnored) {
    ASSERT_TRUE(Save("whole"));
    WriteBytes(SavePath("longer.SAV"), FileBytes(SavePath("whole.SAV")) + "trailing");
    ASSERT_TRUE(LoadFresh("longer"));
    EXPECT_TRUE(TheSaveArchive().IsIntact());
}

TEST_F(SavedGameTest, AWriteFailingMidwayKeepsThePreviousSave) {
    ASSERT_TRUE(Save("kept"));
    const std::string before = FileBytes(SavePath("kept.SAV"));
    CurrentGameTime += 1000;
    FullDiskFile full(static_cast<uint32_t>(before.size() / 2));
    EXPECT_FALSE(StoreSavedGameFile(App, full, SavePath("kept.SAV")));
    EXPECT_FALSE(TheSaveArchive().IsOpen());
    EXPECT_EQ(FileBytes(SavePath("kept.SAV")), before);
}

// Saves of a small battle seed the saved-game fuzz target and stand for
// files of earlier builds: they must keep loading. VUX_WRITE_FUZZ_SEEDS
// writes them anew after a deliberate format change.
TEST_F(SavedGameTest, TheFuzzSeedsStillLoad) {
    const std::string seeds = VUX_FIXTURES_DIR "/fuzz/fuzz_saved_game/";
    if (std::getenv("VUX_WRITE_FUZZ_SEEDS")) {
        TheUnitList.Clear();
        std::vector<OobRow> rows = CommandRows();
        rows = {rows[0], rows[3], rows[4], rows[5], rows[14], rows.back()};
        BuildChain(rows);
        TheUnitList.currentUnitId = 1;
        ASSERT_TRUE(Save("plain"));
        WriteBytes(seeds + "plain.sav", FileBytes(SavePath("plain.SAV")));
        FortLines[0].garrison[0] = 3;
        AddHighlight(3, 4);
        AddHighlightActor(5);
        CarryRider();
        ASSERT_TRUE(Save("dressed"));
        WriteBytes(seeds + "dressed.sav", FileBytes(SavePath("dressed.SAV")));
    }
    for (const char* seed : {"plain", "dressed"}) {
        WriteBytes(SavePath(std::string(seed) + ".SAV"), FileBytes(seeds + seed + ".sav"));
        ASSERT_TRUE(LoadFresh(seed)) << seed;
        EXPECT_TRUE(TheSaveArchive().IsIntact()) << seed;
        EXPECT_EQ(TheUnitList.roster.size(), 6u) << seed;
    }
    EXPECT_EQ(FortLines[0].garrison[0], 3);
    EXPECT_EQ(TheUnitList.highlightLog->events.size(), 1u);
}

} // namespace
} // namespace unittest
