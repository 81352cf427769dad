// Battle recordings: the fixture battle recorded over three snapshots, kept,
// listed and read back into units and snapshots; and the rows a damaged or
// hand-made recording holds.
#include "game/foundation/text/GameTime.h"
#include "game/map/UnitAttributeTable.h"
#include "tests/game/scenario/ReplayFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace unittest {
namespace {

// What a snapshot row says of a unit.
struct Shown {
    int men = 0;
    int state = 0;
    int fatigue = 0;
    float x = 0.0f;
    float y = 0.0f;
};

// Record appends to the active recording and returns what it wrote, so a test can compare the
// playback with it. BeginReplayRecording has to come first, because it writes the header those
// rows follow.
class ReplayTest : public ReplayFixture {
protected:
    // Records the battle at three times 1800 ticks apart; HORSE is first
    // recorded in the second. What each snapshot recorded, by unit key.
    std::vector<std::map<std::string, Shown>> Record() {
        std::vector<std::map<std::string, Shown>> recorded;
        for (int k = 0; k < 3; ++k) {
            // The three rounds fall at 10800, 12600 and 14400, all after the 9000 at which the
            // playback test expects the scenario to start.
            CurrentGameTime = 9000 + 1800 * (k + 1);
            CUnit& regiment = *Named("B1R1");
            // B1R1 changes in every round so that a snapshot cannot be mistaken for another: men
            // go 500, 450, 400, the state 1, 2, 3 and fatigue 0, 1, 2.
            regiment.m_menNow = 500 - 50 * k;
            regiment.m_state = static_cast<uint8_t>(k + 1);
            regiment.m_attrLevel[kAttrFatigue] = static_cast<int16_t>(k);
            regiment.m_men[0].pose.position = FixedVec2::FromInts(2800 + 100 * k, 3200);
            CWStdioFile file;
            // Append mode keeps the header and the earlier rounds in the file.
            EXPECT_TRUE(file.Open(ActiveReplayPath, "at"));
            WriteObjectiveLines(*locations, file);
            std::map<std::string, Shown>& shown = recorded.emplace_back();
            for (CUnit* unit : TheUnitList.roster) {
                // Leaving HORSE out of the first round gives one snapshot that lacks a unit and
                // one in which a unit appears late.
                if (k == 0 && unit == Named("HORSE"))
                    continue;
                unit->WriteLogRow(file);
                const FixedVec2 at = unit->Location();
                // The expected values are read from the unit after its row is written. Positions
                // are rounded because playback gives them back as whole numbers.
                shown[OobKey::ToMapKey(unit->m_key)] = {
                    unit->m_menNow, unit->m_state, unit->m_attrLevel[kAttrFatigue],
                    std::round(FixedPos::ToFloat(at.x)), std::round(FixedPos::ToFloat(at.y))};
            }
        }
        return recorded;
    }
    // The one kept replay in the folder.
    std::string KeptReplay() const {
        // The name stays empty when nothing was kept; with several replays the last one visited
        // wins, so callers keep just one.
        std::string found;
        for (const auto& entry : std::filesystem::directory_iterator(ReplayFolder))
            if (entry.path().extension() == ".rep")
                found = entry.path().filename().string();
        return found;
    }
    static std::string DateName() {
        std::string date;
        FormatLocalDateTime(date);
        // Slashes and colons are taken out of the date for the file name, while the space between
        // date and time remains.
        std::erase_if(date, [](char c) { return c == '/' || c == ':'; });
        return "Fixture-" + date + ".rep";
    }
};

TEST_F(ReplayTest, ARecordedBattleIsKeptListedAndPlayedBack) {
    BeginReplayRecording(App);
    const OobKey player = App.playerKey;
    const OobKey horse = Named("HORSE")->m_key;
    const std::vector<std::map<std::string, Shown>> recorded = Record();
    // The clock may move on while the replay is saved, so the kept name may match the date taken
    // before or the one taken after.
    const std::string before = DateName();
    ASSERT_TRUE(SaveReplay());
    const std::string kept = KeptReplay();
    EXPECT_TRUE(kept == before || kept == DateName()) << kept;
    EXPECT_NE(kept.find(' '), std::string::npos) << "date and time stay apart";

    std::string scenario, map;
    ASSERT_TRUE(ReadReplayInfo(kept, scenario, map));
    EXPECT_EQ(scenario, "Fixture");
    EXPECT_EQ(map, "demo");

    const size_t units = TheUnitList.roster.size();
    Forget();
    // The key is emptied so that the later comparison proves it was read from the recording and
    // not left over.
    App.playerKey = OobKey{};
    ASSERT_TRUE(PlayReplay(App, kept));
    EXPECT_EQ(startedAs, "Fixture");
    EXPECT_EQ(startMode, kStartReplay);
    EXPECT_FALSE(ReplayPlaybackFile());
    EXPECT_TRUE(App.replayMode);
    EXPECT_EQ(OptionLimits.noAi, 1);
    EXPECT_TRUE(OobKey::Equals(App.playerKey, player)) << "the ME line's key";
    ASSERT_EQ(TheUnitList.roster.size(), units);
    // The ME line's time, then one snapshot per recorded time.
    ASSERT_EQ(TheUnitList.snapshots.size(), 4u);
    // Snapshot 0 belongs to the ME line and carries the start time, so recorded round k is found
    // in snapshot k + 1.
    EXPECT_EQ(ScenarioStartTime, 9000);
    for (size_t k = 0; k < recorded.size(); ++k) {
        SCOPED_TRACE(k);
        const ReplaySnapshot& snapshot = *TheUnitList.snapshots[k + 1];
        EXPECT_EQ(snapshot.gameTime, 9000 + 1800 * static_cast<int>(k + 1));
        EXPECT_EQ(snapshot.markers.size(), 1u);
        EXPECT_EQ(snapshot.states.size(), recorded[k].size());
        TheUnitList.replaySnapshot = static_cast<int32_t>(k + 1);
        TheUnitList.replayStep = 0;
        TheUnitList.StepReplay(1);
        EXPECT_EQ(CurrentGameTime, snapshot.gameTime);
        for (const auto& [mapKey, want] : recorded[k]) {
            OobKey key;
            OobKey::FromMapKey(mapKey, key);
            const CUnit& unit = *TheUnitList.FindUnitByKey(key);
            SCOPED_TRACE(unit.m_name);
            EXPECT_TRUE(unit.m_seen);
            EXPECT_EQ(unit.m_menNow, want.men);
            EXPECT_EQ(unit.m_state, want.state);
            EXPECT_EQ(unit.m_attrLevel[kAttrFatigue], want.fatigue);
            // HORSE reads back at -1,-1 in the second round, where it is first recorded, and at
            // its real position in the third.
            const bool late = k == 1 && OobKey::Equals(key, horse);
            const FixedVec2 at = unit.Location();
            EXPECT_EQ(FixedPos::ToFloat(at.x), late ? -1.0f : want.x);
            EXPECT_EQ(FixedPos::ToFloat(at.y), late ? -1.0f : want.y);
        }
    }
    // Going back from the last snapshot must hide HORSE again, so the seen mark has to follow the
    // shown snapshot in both directions.
    TheUnitList.replaySnapshot = 1;
    TheUnitList.StepReplay(1);
    EXPECT_FALSE(TheUnitList.FindUnitByKey(horse)->m_seen) << "not recorded in the first snapshot";
}

TEST_F(ReplayTest, TheRecordingHeaderNamesScenarioPlayersAndRecorder) {
    CurrentGameTime = 4321;
    ScenarioStartTime = 3600;
    BeginReplayRecording(App);
    // The header holds the start time 3600, whereas the ME line begins with the current time 4321.
    // The player's key appears both in the SP line and in the ME line.
    EXPECT_EQ(FileBytes(ActiveReplayPath), "1.00\nFixture\ndemo\n3600\n" +
                                               std::to_string(FindOption("difficulty")->value) +
                                               "\nSP,1,1,1,1,0,0,\n4321,1,1,1,1,0,0,1,ME,\n");
    MultiplayerSession session;
    session.players.push_back({});
    session.players.back().name = "Anna";
    session.players.back().key = OobKey{{2, 1, 0, 0, 0, 0}, 0};
    MpSession = &session;
    BeginReplayRecording(App);
    // MpSession points to a local object, so it is cleared before the checks; a pointer left
    // behind would outlive the session.
    MpSession = nullptr;
    const std::string text = FileBytes(ActiveReplayPath);
    EXPECT_NE(text.find("\nMP,2,1,0,0,0,0,\"Anna\"\n4321,"), std::string::npos) << text;
    EXPECT_EQ(text.find("SP,"), std::string::npos);
}

TEST_F(ReplayTest, NamesOutsideTheReplayFolderAreRefused) {
    std::string scenario, map;
    // The names cover an empty one, a file that is not there, a parent folder, a drive path and a
    // subfolder.
    for (const char* name : {"", "missing.rep", "..\\x.rep", "C:\\x.rep", "d\\x.rep"}) {
        EXPECT_FALSE(ReadReplayInfo(name, scenario, map)) << name;
        EXPECT_FALSE(PlayReplay(App, name)) << name;
    }
    // This file lies in the replay folder under a plain name, but the scenario named inside it
    // leads out of its folder. The empty startedAs below shows that no scenario start was reached.
    WriteBytes(ReplayFolder + "far.rep", "1.00\n..\\Fixture\ndemo\n");
    EXPECT_FALSE(PlayReplay(App, "far.rep"));
    EXPECT_TRUE(startedAs.empty());
    CurrentScenarioName = "..\\x";
    EXPECT_FALSE(SaveReplay());
    CurrentScenarioName = "Fixture";
    // The scenario name is valid again, but this test never began a recording, so there is no
    // active file to keep.
    EXPECT_FALSE(SaveReplay()) << "no recording to copy";
    EXPECT_FALSE(LoadReplayUnits(App)) << "no replay open";
}

TEST_F(ReplayTest, MalformedRowsAreSkippedOrReadAsZero) {
    const std::string key = "1,1,1,1,1,1,";
    const std::string good = FirstRow(200, key, 7, State(2000, 3000, 450));
    const std::string later = LaterRow(300, key, 7, State(2100, 3000, 440));
    // Each case gives the rows after the header, then the units and snapshots expected from them.
    // Skipped rows must leave no trace: a second first row at 300 adds neither a unit nor a
    // snapshot.
    const struct Case {
        const char* name;
        std::string rows;
        size_t units;
        size_t snapshots;
        std::function<void()> check;
    } cases[] = {
        {"a good unit", good + later, 1, 2, nullptr},
        {"a key number above 255", FirstRow(200, "1,1,256,1,1,1,", 7, State(1, 1, 1)), 0, 0,
         nullptr},
        {"a negative key number", FirstRow(200, "1,-1,1,1,1,1,", 7, State(1, 1, 1)), 0, 0, nullptr},
        {"a later row before the first", later + good, 1, 1, nullptr},
        {"a class that failed", FirstRow(200, key, 7, State(1, 1, 1), "NOSUCHCLASS") + later, 0, 0,
         nullptr},
        {"a second first row", good + FirstRow(300, key, 7, State(9, 9, 9)), 1, 1, nullptr},
        {"a line over 8 KiB", good + "300," + key + "7,1," + std::string(9000, '9') + "\n", 1, 1,
         nullptr},
        {"SP and MP lines", "SP,1,1,1,1,1,1,\nMP,2,1,1,1,1,1,\"Anna\"\n" + good, 1, 1, nullptr},
        {"no snapshot at all", "SP,1,1,1,1,1,1,\n", 0, 0, nullptr},
        {"malformed and non-finite numbers read 0",
         FirstRow(200, key, 7, "x1,nan,inf,1e40,zz,abc,12q,2,3,-nan,5,6,Line"), 1, 1,
         [] {
             // The state is found under 0 although the row recorded 7, so states are not keyed by
             // the recorded number. A number with a trailing letter such as 12q counts as
             // malformed and gives 0, not 12, and 1e40 is too large for a float.
             const UnitStartState& state = *StateOf(0, 0);
             EXPECT_EQ(state.ammo, 0);
             EXPECT_EQ(state.facingX, 0.0f);
             EXPECT_EQ(state.facingY, 0.0f);
             EXPECT_EQ(state.positionX, 0.0f);
             EXPECT_EQ(state.positionY, 0.0f);
             EXPECT_EQ(state.state, 0);
             EXPECT_EQ(state.menNow, 0);
             EXPECT_EQ(state.points, 0.0f);
         }},
        {"values held within their fields",
         FirstRow(200, key, 7, "99999,0,1,5,5,999,99999,300,-4,0,70000,-3,Line"), 1, 1,
         [] {
             // Values are held at the limits of their fields instead of wrapping: fatigue 300
             // becomes 255, morale -4 becomes 0 and 70000 lost men become 32767.
             const UnitStartState& state = *StateOf(0, 0);
             EXPECT_EQ(state.ammo, INT16_MAX);
             EXPECT_EQ(state.state, 255);
             EXPECT_EQ(state.menNow, INT16_MAX);
             EXPECT_EQ(state.fatigueLevel, 255);
             EXPECT_EQ(state.moraleLevel, 0);
             EXPECT_EQ(state.menLost, INT16_MAX);
             EXPECT_EQ(state.kills, 0);
         }},
        {"equal times share a snapshot, objectives join it",
         good + FirstRow(200, "1,1,1,1,1,2,", 8, State(5, 5, 5)) +
             "200,0,0,0,0,0,0,2,OBJ,0.0000,1.0000,3000,4000\n" + later,
         2, 2,
         [] {
             // Both units and the objective carry time 200 and share the first snapshot; the row
             // at 300 opens the second. The start time becomes 200, the first snapshot's, not the
             // 100 that Play writes into the header.
             const ReplaySnapshot& first = *TheUnitList.snapshots[0];
             EXPECT_EQ(first.states.size(), 2u);
             ASSERT_EQ(first.markers.size(), 1u);
             EXPECT_EQ(first.markers[0]->kind, 2);
             EXPECT_EQ(first.markers[0]->x, 3000.0f);
             EXPECT_EQ(first.markers[0]->z, 4000.0f);
             EXPECT_EQ(ScenarioStartTime, 200);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Playing succeeds only if at least one snapshot was read, and the playback file must be
        // closed after success and failure alike.
        EXPECT_EQ(Play(c.rows), c.snapshots > 0);
        EXPECT_EQ(TheUnitList.roster.size(), c.units);
        EXPECT_EQ(TheUnitList.snapshots.size(), c.snapshots);
        EXPECT_FALSE(ReplayPlaybackFile());
        // A check reads snapshot 0, so it may run only where one is expected.
        if (c.check && c.snapshots > 0)
            c.check();
        App.replayMode = false;
    }
}

TEST_F(ReplayTest, AFileAboveTheBoundIsRefused) {
    const std::string path = ReplayFolder + "huge.rep";
    WriteBytes(path, "1.00\nFixture\ndemo\n");
    // The header is well formed and the file is merely stretched to one byte over the bound, so
    // its size is what sets it apart.
    std::filesystem::resize_file(path, kMaxReplayBytes + 1);
    std::string scenario, map;
    EXPECT_FALSE(ReadReplayInfo("huge.rep", scenario, map));
    EXPECT_FALSE(PlayReplay(App, "huge.rep"));
}

} // namespace
} // namespace unittest
