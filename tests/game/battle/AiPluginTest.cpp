// The callback table as a plug-in sees it, module loading from the modules
// folder, and the walks over the arrays a module hands over.
#include "game/app/shared/GameApp.h"
#include "game/battle/MapLocation.h"
#include "game/foundation/log/GameLog.h"
#include "game/units/AiCallbackTable.h"
#include "game/units/AiDataWalk.h"
#include "game/units/AiModules.h"
#include "game/units/CUnitBrig.h"
#include "game/units/FormationTable.h"
#include "game/units/OrderTable.h"
#include "game/units/UnitList.h"
#include "game/units/UnitTypes.h"
#include "platform/win32/Module.h"
#include "tests/support/LogCount.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Loads a real test module, hands it the callback table and calls its exports, which call back
// into the game; the tests then read the answers, the command queue and the log file.
// LoadTestPlugin keeps the needed order: find, load, build the table, initialise. App is a global
// and is reset on both sides of a test, and the log goes to a temporary folder of the test's own.
class AiPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        App = GameApp{};
        UnitsPerYard = FixedPos::FromInt(16);
        OpenGameLog(dir.path() + "/game.log");
    }
    void TearDown() override {
        // Closed here because dir is destroyed after TearDown and takes the folder with the log
        // file along.
        GameLogFile.Close();
        App = GameApp{};
    }
    std::string LogText() const { return logcount::FileText(dir.path() + "/game.log"); }
    // The test plug-in, initialised with a fresh table.
    HMODULE LoadTestPlugin() {
        HMODULE module = LoadAiModule(FindAiModule("VUXTESTAI.DLL"));
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        // The tests therefore check the returned module themselves before they call into it.
        EXPECT_NE(module, nullptr);
        BuildAiCallbackTable(table);
        EXPECT_TRUE(InitAiModule(module, table));
        return module;
    }
    template <class F> F Entry(HMODULE module, const char* name) {
        // The cast is unchecked: F must match the export's real signature.
        return reinterpret_cast<F>(GetProcAddress(module, name));
    }

    TempDir dir;
    AiCallbackTable table;
};

TEST_F(AiPluginTest, EveryEntryIsFilledAndNamedInOrder) {
    BuildAiCallbackTable(table);
    // Reads the table as an array of pointers from its first entry on, which needs the entries to
    // lie in index order with nothing between them.
    const auto* entries = reinterpret_cast<void* const*>(&table.AiVecNew);
    for (int i = 0; i < VUX_AI_ENTRY_COUNT; ++i)
        EXPECT_NE(entries[i], nullptr) << AiEntryName(i);
    EXPECT_STREQ(AiEntryName(0), "AiVecNew");
    EXPECT_STREQ(AiEntryName(67), "AiFootprintsOverlap");
    EXPECT_STREQ(AiEntryName(216), "AiUnitName");
    EXPECT_STREQ(AiEntryName(327), "AiSbcArmyData");
    // 327 is the last index; one past it gives an empty name, not null.
    EXPECT_STREQ(AiEntryName(328), "");
    EXPECT_EQ(table.plays, nullptr);
}

TEST_F(AiPluginTest, PluginDrivesTheValueAndGameEntries) {
    HMODULE module = LoadTestPlugin();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Entry<int32_t (*)()>(module, "TestAiCheckEntries")(), 0);
    EXPECT_NE(CurrentAiData.orders, nullptr);
    // Entries whose game side is missing say so at most once in the run (an
    // earlier test may have called them first); built ones refuse a null
    // unit quietly.
    const std::string log = LogText();
    const int notes = logcount::CountIn(log, "AiHqOrderName");
    EXPECT_LE(notes, 1);
    EXPECT_EQ(logcount::CountIn(log, "AiUnitRout"), 0);
    EXPECT_EQ(logcount::CountIn(log, "AiScriptTrigger"), 0);
    // The second run calls the same entries again, and the number of notes must stay where the
    // first run left it.
    EXPECT_TRUE(Entry<int32_t (*)()>(module, "TestAiCheckEntries")() == 0);
    EXPECT_EQ(logcount::CountIn(LogText(), "AiHqOrderName"), notes);
}

TEST_F(AiPluginTest, PluginReachesTheObjectivesAndTheScript) {
    HMODULE module = LoadTestPlugin();
    ASSERT_NE(module, nullptr);
    MapLocationSet set;
    // Against an area from 0 to 1000, the first place is inside and not minor, the second is
    // inside but minor, and the third is outside.
    const struct {
        int32_t minor, x, y;
    } places[] = {{0, 100, 100}, {1, 200, 200}, {0, 5000, 5000}};
    for (const auto& p : places) {
        auto location = std::make_unique<MapLocation>();
        location->minor = p.minor;
        location->active = true;
        location->pose.position = {FixedPos::FromInt(p.x), FixedPos::FromInt(p.y)};
        set.locations.push_back(std::move(location));
    }
    const auto objectives =
        Entry<int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*)>(
            module, "TestAiObjectives");
    for (const bool reversed : {false, true}) {
        // The first two marks start at -1 and the rest at 5, values the export is not expected to
        // write, so a written 0 can be told from a mark left alone.
        std::vector<int32_t> marks(VUX_AI_MAX_OBJECTIVES, 5);
        marks[0] = marks[1] = -1;
        int32_t triggered = -1;
        // Gives the corners in the opposite order; the results must be the same as for 0 to 1000.
        const int32_t any = reversed ? objectives(1000, 1000, 0, 0, marks.data(), &triggered)
                                     : objectives(0, 0, 1000, 1000, marks.data(), &triggered);
        EXPECT_EQ(any, 1);
        // Two marks are written for three places, which fits the two that are not minor: 1 for the
        // place at 100 and 0 for the one at 5000. The third mark keeps its 5.
        EXPECT_EQ(marks[0], 1);
        EXPECT_EQ(marks[1], 0);
        EXPECT_EQ(marks[2], 5);
        EXPECT_EQ(triggered, 0);
    }
    EXPECT_TRUE(App.commandQueue.Records().empty());
}

TEST_F(AiPluginTest, QueuedTextsAreCutAndLogTextIsNoFormat) {
    HMODULE module = LoadTestPlugin();
    ASSERT_NE(module, nullptr);
    Entry<void (*)()>(module, "TestAiQueueAndLog")();
    ASSERT_EQ(App.commandQueue.Records().size(), 1u);
    const GameCommand& queued = *App.commandQueue.Records().front();
    EXPECT_EQ(queued.code, 5);
    EXPECT_EQ(CommandTextOf(queued.text), std::string(255, 't'));
    EXPECT_TRUE(CommandTextEmpty(queued.text2));
    // Used as a format, this text would make %s and %n look for arguments that were never passed;
    // it has to reach the log letter by letter.
    EXPECT_NE(LogText().find("odd %s %n text"), std::string::npos);
}

TEST_F(AiPluginTest, ModulesAreFoundOnlyByPlainNameBesideTheProgram) {
    EXPECT_NE(FindAiModule("VUXTESTAI.DLL"), "");
    // Neither case nor extension decides: the same module is found under a lower-case name ending
    // in .so.
    EXPECT_NE(FindAiModule("vuxtestai.so"), "");
    for (const char* name :
         {"", "../Modules/VUXTESTAI.DLL", "Modules/VUXTESTAI.DLL", "Modules\\VUXTESTAI.DLL",
          "C:VUXTESTAI.DLL", "/tmp/VUXTESTAI.DLL", "..", "MISSING.DLL"})
        EXPECT_EQ(FindAiModule(name), "") << name;
    // An empty path is what FindAiModule gives on failure, so its answer can go straight into
    // LoadAiModule.
    EXPECT_EQ(LoadAiModule(""), nullptr);
}

TEST_F(AiPluginTest, ModuleWithoutOurVersionIsRefused) {
    // The platform tests' module has no VuxAbiVersion.
    const std::string path = FindAiModule("TESTMODULE.DLL");
    // Makes sure the module is really there, so that the null below means a refusal and not a
    // missing file.
    ASSERT_NE(path, "");
    EXPECT_EQ(LoadAiModule(path), nullptr);
    EXPECT_NE(LogText().find("interface version"), std::string::npos);
}

TEST(AiDataWalk, ArraysEndAtTheirMarkOrTheLimit) {
    std::vector<VuxOrderRecord> orders(3);
    orders[0].name = "a";
    // An empty name ends the orders just as the null further down does.
    orders[1].name = "";
    EXPECT_EQ(WalkOrders(orders.data()).size(), 1u);
    orders[1].name = "b";
    orders[2].name = nullptr;
    EXPECT_EQ(WalkOrders(orders.data()).size(), 2u);
    // No record here carries an end mark, so the limit alone must stop the walk; the ten records
    // beyond it show that it was not the array that ran out.
    std::vector<VuxPersonality> endless(VUX_AI_MAX_RECORDS + 10);
    for (auto& p : endless)
        p.values[0] = 1;
    EXPECT_EQ(WalkPersonalities(endless.data()).size(), size_t{VUX_AI_MAX_RECORDS});
    std::vector<VuxPlayRecord> plays(2);
    // Here a value of -5 ends the array, while the 0 in the first record does not.
    plays[1].value = -5;
    EXPECT_EQ(WalkPlays(plays.data()).size(), 1u);
    EXPECT_TRUE(WalkPlays(nullptr).empty());
}

TEST(AiDataWalk, NamesAreCutAndNullIsEmpty) {
    const std::string longName(400, 'x');
    EXPECT_EQ(AiName(longName.c_str()), std::string(VUX_AI_MAX_NAME, 'x'));
    EXPECT_EQ(AiName(nullptr), "");
    EXPECT_EQ(AiName("Attack"), "Attack");
}

} // namespace

namespace {

class TestHq : public CUnitBrig {
public:
    FixedVec2 Location() const override { return {}; }
};

// Asks a headquarters for a formation by phase and reads the request back from the global command
// queue. The class type, the order and its record are members linked by pointers, so a test can
// change one of them between two calls and the next request sees it.
class RequestFormationTest : public ::testing::Test {
protected:
    void SetUp() override {
        App = GameApp{};
        unitClass.formations = {4, 2, -1};
        hq.m_id = 7;
        hq.m_classType = &unitClass;
        record.name = "hold";
        order.record = &record;
    }
    void TearDown() override { App = GameApp{}; }
    // The argument of the only queued command; -2 when none was queued.
    int32_t Requested(int phase) {
        // A new queue for each request, so that exactly one record means this call queued it.
        App.commandQueue = CommandQueue{};
        hq.RequestFormation(phase, &order);
        const auto& records = App.commandQueue.Records();
        if (records.size() != 1)
            return -2;
        const GameCommand& c = *records.front();
        EXPECT_EQ(c.code, 6);
        EXPECT_EQ(c.unitId, 7);
        EXPECT_EQ(c.flags, 1u);
        return c.arg;
    }

    UnitClassType unitClass;
    TestHq hq;
    VuxOrderRecord record{};
    OrderDef order;
    FormationDef firing;
};

TEST_F(RequestFormationTest, PhasesPickTheFormation) {
    // The class lists 4, 2, -1: phase 0 asks for the second entry and phase 1 for the first. Phase
    // 2 still queues a command, with -1 in it.
    EXPECT_EQ(Requested(0), 2);
    EXPECT_EQ(Requested(1), 4) << "without a personality the first entry of the class's list";
    EXPECT_EQ(Requested(2), -1);
    firing.firingFormation = true;
    hq.m_formation = &firing;
    // In a firing formation phase 1 asks for nothing, while phase 0 goes on as before.
    EXPECT_EQ(Requested(1), -2);
    EXPECT_EQ(Requested(0), 2);
    record.noFormationRequest = 1;
    EXPECT_EQ(Requested(0), -2);
}

} // namespace

namespace {

class RosterUnit : public CUnit {
public:
    FixedVec2 Location() const override { return {}; }
};

TEST(AiGameEntries, RosterFootprintsAndSightRange) {
    AiCallbackTable table;
    BuildAiCallbackTable(table);
    RosterUnit a, b;
    a.m_tiles[0] = {3, 4};
    b.m_tiles[0] = {3, 4};
    TheUnitList.roster = {&a, &b};
    const auto handle = [](CUnit* u) { return reinterpret_cast<VuxUnit*>(u); };
    // The units were given no ids, so 1 finds b by its place in the roster, and 2 is the first
    // place past the end.
    EXPECT_EQ(table.AiUnitById(1), handle(&b));
    EXPECT_EQ(table.AiUnitById(2), nullptr);
    EXPECT_EQ(table.AiFootprintsOverlap(handle(&a), handle(&b)), 1);
    b.m_tiles[0] = {9, 9};
    EXPECT_EQ(table.AiFootprintsOverlap(handle(&a), handle(&b)), 0);
    EXPECT_EQ(table.AiRangeSquaredSet(), 0);
    TheUnitList.visibilitySq = FixedPos::FromInt(4);
    EXPECT_EQ(table.AiRangeSquaredSet(), 1);
    // The roster points at locals of this test and has to be emptied before they go, and before
    // Clear gets to see them.
    TheUnitList.roster.clear();
    TheUnitList.Clear();
}

} // namespace
