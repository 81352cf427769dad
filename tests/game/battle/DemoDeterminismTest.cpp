// The demo battle over three game minutes (or as many as VUX_DEMO_MINUTES
// says) runs alike in two processes, after an unload, on one and on eight
// workers, and from a game saved halfway; its recording, played back, shows
// what its rows record.
#include "game/map/LineOfSight.h"
#include "game/scenario/Replay.h"
#include "game/scenario/save/SavedGame.h"
#include "game/units/UnitList.h"
#include "tests/game/battle/HeadlessGameFixture.h"
#include "tests/support/TestChild.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

constexpr int32_t kDemoDeterminismGameMinute = 21600;

// The battle's length in game minutes: three, or as many as VUX_DEMO_MINUTES
// says, so that the sanitizer builds play a slice of what the optimised build
// plays whole.
int32_t BattleMinutes() {
    const char* minutes = std::getenv("VUX_DEMO_MINUTES");
    const int32_t chosen = minutes ? std::atoi(minutes) : 0;
    return chosen > 0 ? chosen : 3;
}

const int32_t kBattleTicks = BattleMinutes() * kDemoDeterminismGameMinute;
const int32_t kSaveTicks = kBattleTicks / 2;
const size_t kBattlePoints = static_cast<size_t>(kBattleTicks / kRecordingInterval);
// Playback shows the next snapshot every so many ticks.
constexpr size_t kReplayStepTicks = 360;
// "<workers> <1: a short battle is unloaded first> <points file>" for the
// run in a process of its own.
constexpr const char* kChildVariable = "VUX_DEMO_CHILD_RUN";
constexpr const char* kChildTest = "DemoDeterminismTest.RunInAProcessOfItsOwn";

// What a unit row of a recording shows: where the unit stands, its men and
// its state.
struct RecordedUnit {
    FixedVec2 at;
    int32_t men = 0;
    int32_t state = 0;
};

std::vector<std::string> SplitRow(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    return fields;
}

std::string KeyText(const OobKey& key) {
    std::string text;
    OobKey::PrependTo(text, key);
    return text;
}

// Per row time, the units the rows record, by their order-of-battle key.
// Unit rows: time, the key's levels, id, "0" (first row, with the unit's
// description) or "1", then ammunition, facing, position, state, men,
// fatigue, morale, points, losses, kills and formation.
std::map<int32_t, std::map<std::string, RecordedUnit>> ReadRows(const std::string& path) {
    constexpr size_t kKeyEnd = 1 + OobKey::LevelCount;
    constexpr size_t kTail = 13;
    std::map<int32_t, std::map<std::string, RecordedUnit>> rows;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> f = SplitRow(line);
        if (f.size() < kKeyEnd + 2 || f[0] == "SP" || f[0] == "MP")
            continue;
        const int32_t time = std::atoi(f[0].c_str());
        const std::string& marker = f[kKeyEnd + 1];
        if (marker != "0" && marker != "1") {
            rows[time];
            continue;
        }
        std::string key;
        for (size_t i = 1; i < kKeyEnd; ++i)
            key += f[i] + ",";
        const size_t t = f.size() - kTail;
        RecordedUnit unit;
        unit.at = FixedVec2::FromFloats(std::strtof(f[t + 3].c_str(), nullptr),
                                        std::strtof(f[t + 4].c_str(), nullptr));
        unit.state = std::atoi(f[t + 5].c_str());
        unit.men = std::atoi(f[t + 6].c_str());
        EXPECT_TRUE(rows[time].emplace(key, unit).second) << "two rows for " << key;
    }
    return rows;
}

std::string Shown(FixedVec2 at, int32_t men, int32_t state) {
    return " at " + std::to_string(at.x.raw) + "," + std::to_string(at.y.raw) + " men " +
           std::to_string(men) + " state " + std::to_string(state);
}

// Empty when the units show what the rows of their time record.
std::string SnapshotDifference(const std::map<std::string, RecordedUnit>& recorded) {
    size_t shown = 0;
    for (const CUnit* unit : TheUnitList.roster) {
        const auto row = recorded.find(KeyText(unit->m_key));
        if (row == recorded.end()) {
            if (unit->m_seen)
                return KeyText(unit->m_key) + " is shown without a row";
            continue;
        }
        ++shown;
        const RecordedUnit& want = row->second;
        if (!unit->m_seen || unit->Location() != want.at || unit->m_menNow != want.men ||
            unit->m_state != want.state)
            return row->first + " shows" + Shown(unit->Location(), unit->m_menNow, unit->m_state) +
                   " seen " + std::to_string(unit->m_seen) + ", its row" +
                   Shown(want.at, want.men, want.state);
    }
    if (shown != recorded.size())
        return std::to_string(recorded.size() - shown) + " recorded units are not in the replay";
    return {};
}

class DemoDeterminismTest : public HeadlessGame {
protected:
    // The demo battle from its start on that many workers, saved as "demo"
    // halfway, where the generators are seeded afresh (a saved game does not
    // carry them); the battle as saved goes to `atSave`.
    std::vector<BattlePoint> Play(int workers, BattlePoint* atSave = nullptr) {
        std::vector<BattlePoint> points;
        EXPECT_TRUE(Start("Demo", 0, workers));
        Run(kSaveTicks, &points);
        EXPECT_TRUE(SerializeSavedGame(App, "demo", true));
        // A saved game does not carry the line-of-sight cache: a loaded
        // battle works its sight out afresh, and so does this one.
        ClearLosCache();
        Reseed();
        if (atSave)
            *atSave = TakeBattlePoint();
        Run(kBattleTicks - kSaveTicks, &points);
        return points;
    }
    static void Reseed() {
        plat::srand(777);
        RandDrawCount = 0;
        QV.math.RestartRandom();
    }
    static void UseWorkers(int workers) {
        WorkerPool.Stop();
        WorkerPool.Start(workers);
    }

    // The same run in a fresh process of this program, started now.
    struct ChildRun {
        ChildRun(const std::string& folder, int workers, bool unloadFirst)
            : points(folder + "/points.txt"), output(folder + "/output.txt"),
              process(kChildTest,
                      std::string(kChildVariable) + "=" + std::to_string(workers) +
                          (unloadFirst ? " 1 " : " 0 ") + points,
                      output) {}
        // Its points, empty (with its output logged) when it failed.
        std::vector<BattlePoint> Points() {
            if (process.Wait())
                return ReadBattlePoints(points);
            std::ifstream in(output);
            ADD_FAILURE() << "the run in its own process failed:\n" << in.rdbuf();
            return {};
        }
        std::string points;
        std::string output;
        TestChild process;
    };

    // The kept recording of the replay folder.
    static std::string KeptReplay() {
        std::string name;
        for (const auto& entry :
             std::filesystem::directory_iterator(UserDataFolder + "Saved Games/Replay"))
            if (entry.path().extension() == ".rep")
                name = entry.path().filename().string();
        return name;
    }

    // Plays the kept recording back: every snapshot, as playback reaches
    // it, shows the units its rows record, where they record them, and no
    // other.
    static void ExpectPlaybackAsRecorded(size_t snapshots) {
        const std::string name = KeptReplay();
        ASSERT_FALSE(name.empty());
        const auto rows = ReadRows(UserDataFolder + "Saved Games/Replay/" + name);
        ASSERT_EQ(rows.size(), snapshots);
        ASSERT_TRUE(PlayReplay(App, name));
        ASSERT_TRUE(App.replayMode);
        std::map<int32_t, std::string> checked;
        const auto frames = static_cast<int32_t>(
            (kRecordingInterval + kReplayStepTicks * snapshots) / kHeadlessFrameTicks);
        for (int32_t frame = 0; frame < frames && checked.size() < rows.size(); ++frame) {
            const auto row = rows.find(CurrentGameTime);
            ASSERT_NE(row, rows.end()) << "no rows at " << CurrentGameTime;
            if (!checked.contains(CurrentGameTime))
                checked[CurrentGameTime] = SnapshotDifference(row->second);
            App.realTicks = App.frameTicks = kHeadlessFrameTicks;
            WarRender(App);
        }
        ASSERT_EQ(checked.size(), rows.size()) << "snapshots reached";
        for (const auto& [time, difference] : checked)
            EXPECT_EQ(difference, "") << "snapshot at " << time;
    }
};

TEST_F(DemoDeterminismTest, RunInAProcessOfItsOwn) {
    const char* run = std::getenv(kChildVariable);
    if (!run)
        GTEST_SKIP() << "started by the whole-battle test in a process of its own";
    int workers = 1;
    int unloadFirst = 0;
    std::string points;
    std::istringstream(run) >> workers >> unloadFirst >> points;
    if (unloadFirst) {
        ASSERT_TRUE(Start("Demo", 0, 1));
        Run(kRecordingInterval);
        App.UnloadLevel(true);
    }
    WriteBattlePoints(points, Play(workers));
}

// The same hashes at every recording point: run A on one worker; a fresh
// process; a process that ran and unloaded a battle first, on eight
// workers; and A's save loaded after an unload, as saved, going on like A
// on eight workers. A's recording then plays back as its rows record.
TEST_F(DemoDeterminismTest, TheBattleRunsAlikeAndPlaysBackAsRecorded) {
    std::filesystem::create_directories(dir.path() + "/fresh");
    std::filesystem::create_directories(dir.path() + "/unloaded");
    ChildRun fresh(dir.path() + "/fresh", 1, false);
    ChildRun unloaded(dir.path() + "/unloaded", 8, true);

    BattlePoint atSave;
    const std::vector<BattlePoint> a = Play(1, &atSave);
    ASSERT_EQ(a.size(), kBattlePoints);
    ASSERT_TRUE(SaveReplay());
    App.UnloadLevel(true);

    UseWorkers(8);
    ASSERT_TRUE(SerializeSavedGame(App, "demo", false));
    EXPECT_EQ(App.scenarioKind, 1);
    Reseed();
    const BattlePoint loaded = TakeBattlePoint();
    EXPECT_EQ(loaded.hash, atSave.hash) << FirstUnitDifference(loaded, atSave);
    std::vector<BattlePoint> resumed;
    Run(kBattleTicks - kSaveTicks, &resumed);
    const std::vector<BattlePoint> aAfterSave(a.begin() + kSaveTicks / kRecordingInterval, a.end());
    EXPECT_EQ(FirstDifference(aAfterSave, resumed), "")
        << "the loaded save, points counted from halfway";

    EXPECT_EQ(FirstDifference(a, fresh.Points()), "") << "the fresh process";
    EXPECT_EQ(FirstDifference(a, unloaded.Points()), "") << "after an unload, eight workers";

    App.UnloadLevel(true);
    ExpectPlaybackAsRecorded(kBattlePoints + 1);
}

} // namespace
