// Carried-over scenario state: battle A stored after its losses and taken
// over by battle B (the same order of battle built afresh), the file's path,
// and damaged files that must leave B as it was.
#include "game/scenario/CarryOver.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/PathText.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/UnitCreation.h"
#include "tests/game/scenario/save/SavedGameFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace unittest {
namespace {

// The search resumes one character past each hit, so overlapping matches count as well. A part
// that is absent gives 0, which lets a test compare counts taken before and after a load.
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Built by position in the tables below, so the field order is part of the tests: {0, 1, 1, 1, -5,
// 0.0f} means morale taken over with 1 added and fatigue taken over with 5 removed. A default
// object is all zero and doubles as the reset state.
struct CarrySettings {
    int32_t carryOver = 0;
    int32_t morale = 0;
    int32_t moraleValue = 0;
    int32_t fatigue = 0;
    int32_t fatigueValue = 0;
    // A fraction despite the name: 0.5 gives back half of the casualties, and values above 1 count
    // as 1.
    float casPct = 0.0f;
};

// Works on globals, the App settings, CarryOverFolder and TheUnitList, so whatever a test sets
// there must be put back in TearDown.
class CarryOverTest : public SavedGameFixture {
protected:
    void SetUp() override {
        SavedGameFixture::SetUp();
        // The closing slash matters, since CarryOverPath puts the file name directly behind this
        // text.
        CarryOverFolder = dir.path() + "/User/Saved Games/Cont/";
        std::filesystem::create_directories(CarryOverFolder);
    }
    void TearDown() override {
        // Goes through the same function as the tests, so a setting added to CarrySettings and
        // Apply is reset here as well.
        Apply(CarrySettings{});
        CarryOverFolder.clear();
        SavedGameFixture::TearDown();
    }
    static void Apply(const CarrySettings& settings) {
        App.carryOver = settings.carryOver;
        App.carryOverMorale = settings.morale;
        App.carryOverMoraleValue = settings.moraleValue;
        App.carryOverFatigue = settings.fatigue;
        App.carryOverFatigueValue = settings.fatigueValue;
        App.carryOverCasPct = settings.casPct;
    }
    // Battle A built afresh and changed, stored; then battle B built afresh.
    void StoreAndRestart(const std::function<void()>& changeA) {
        StartB();
        if (changeA)
            changeA();
        ASSERT_TRUE(SerializeCarryOver("Fixture", true));
        // Battle A's units are dropped here, so any of their changes that later show in B's units
        // must have come through the stored file.
        StartB();
    }
    // Serves both battles: the same rows give A and B the same order of battle. Units are looked
    // up by identifier again after each rebuild, and no pointer from before it is used.
    void StartB() {
        TheUnitList.Clear();
        BuildChain(CommandRowsWithCavalry(100));
    }
    // Changes the level alone and leaves m_attrValue as it was; the morale test checks that value
    // separately after a load.
    static void SetLevel(CUnit& unit, int attribute, int level) {
        unit.m_attrLevel[static_cast<size_t>(attribute)] = static_cast<int16_t>(level);
    }
    static int Level(const char* id, int attribute) {
        return Named(id)->m_attrLevel[static_cast<size_t>(attribute)];
    }
    // Asks for the level of the largest 32-bit value and takes it as the highest one, so the tests
    // need not know how many levels the attribute table holds.
    static int TopLevel(int attribute) { return App.unitAttributes->LevelOf(attribute, INT32_MAX); }
    // B1R1 of battle A lost 200 of its 500 men.
    static void Losses() {
        Named("B1R1")->m_menNow = 300;
        // Morale 1 and fatigue 2 are the starting points of the sums in the morale test, so
        // changing them changes its expected levels.
        SetLevel(*Named("B1R1"), kAttrMorale, 1);
        SetLevel(*Named("B1R1"), kAttrFatigue, 2);
    }
};

// Every case stores a changed A, rebuilds B, loads the file and looks at B1R1 alone. A result of
// 500 means either that no stored record matched or that all casualties came back.
TEST_F(CarryOverTest, SurvivorsAndTheirStateEnterTheNextBattle) {
    struct Case {
        const char* name;
        CarrySettings settings;
        // Runs on battle A before it is stored, while changeB runs on the fresh battle B before
        // the load; either may be null.
        std::function<void()> changeA;
        std::function<void()> changeB;
        int men;
    };
    // Returns the change instead of making it. Named must run only when the case does, because the
    // unit list is rebuilt after this table is written.
    const auto renamed = [](const char* id, const char* name) {
        return [=] { Named(id)->m_name = name; };
    };
    // With 300 survivors of 500, CasPct 0.5 gives 300 + 0.5 * 200 = 400, and 2.5 is held to 1,
    // giving 500 instead of 800. The matching cases show the rule for names and keys: names
    // compare without regard to case, while identifiers and army numbers must agree unless one
    // identifier is empty or the unit's army is 0.
    const std::vector<Case> cases = {
        {"all settings 0", {}, Losses, nullptr, 300},
        {"CasPct 0", {0, 0, 0, 0, 0, 0.0f}, Losses, nullptr, 300},
        {"CasPct 50", {0, 0, 0, 0, 0, 0.5f}, Losses, nullptr, 400},
        {"CasPct 100", {0, 0, 0, 0, 0, 1.0f}, Losses, nullptr, 500},
        {"CasPct 250 held to every casualty", {0, 0, 0, 0, 0, 2.5f}, Losses, nullptr, 500},
        {"a split-off detachment stands for nobody",
         {},
         [] {
             Losses();
             // The flag takes the record out of the count, so B1R1 keeps its fresh 500 although
             // the stored record holds 300 men and matches in name.
             Named("B1R1")->m_flags |= kWorkSplitOff;
         },
         nullptr,
         500},
        {"names differing in case match",
         {},
         [] {
             Losses();
             Named("B1R1")->m_name = LowerText(Named("B1R1")->m_name);
         },
         nullptr,
         300},
        {"identifiers differing do not match",
         {},
         Losses,
         [] { Named("B1R1")->m_idName = "OTHER"; },
         500},
        {"one identifier empty matches", {}, Losses, [] { Named("B1R1")->m_idName.clear(); }, 300},
        {"army 0 takes any army", {}, Losses, [] { Named("B1R1")->m_key.levels[0] = 0; }, 300},
        {"another army does not match",
         {},
         Losses,
         [] { Named("B1R1")->m_key.levels[0] = 2; },
         500},
        {"ordinary then linked adds the piece",
         {},
         [] {
             Losses();
             CUnit& piece = *Named("B1R2");
             piece.m_name = Named("B1R1")->m_name;
             piece.m_idName = "B1R1";
             // The primary id marks B1R2 as a piece of B1R1. Both records now match B's B1R1: the
             // ordinary one sets 300, then the linked one adds its 100, giving 400.
             piece.m_primaryId = Named("B1R1")->m_id;
             piece.m_menNow = 100;
         },
         nullptr,
         400},
        {"linked then ordinary: the ordinary unit sets the count",
         {},
         [] {
             Losses();
             CUnit& regiment = *Named("B1R2");
             regiment.m_name = Named("B1R1")->m_name;
             regiment.m_idName = "B1R1";
             regiment.m_menNow = 120;
             // A primary id turns B1R1 itself into the linked record, which comes first with 300
             // men. The ordinary record behind it sets the count instead of adding to it, so the
             // result is 120 and not 420.
             Named("B1R1")->m_primaryId = 3;
         },
         nullptr,
         120},
        {"renamed in B: nothing matches", {}, Losses, renamed("B1R1", "Elsewhere"), 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Apply(c.settings);
        StoreAndRestart(c.changeA);
        // Has to come after the rebuild, which would discard the change, and before the load,
        // which does the matching.
        if (c.changeB)
            c.changeB();
        ASSERT_TRUE(SerializeCarryOver("Fixture", false));
        const CUnit& regiment = *Named("B1R1");
        EXPECT_EQ(regiment.m_menNow, c.men);
        // The survivors become the new full strength: a regiment that enters with 300 men also
        // starts with 300, so its old losses do not count again as losses of battle B.
        EXPECT_EQ(regiment.m_menStart, c.men);
        EXPECT_FALSE(regiment.m_outOfPlay);
        // A reduced head count must still leave at least one figure slot.
        EXPECT_GE(regiment.m_figureSlots, 1);
    }
}

// The stored level counts only when its switch is 1; otherwise the adjustment works on B's own
// level. Results stay within the attribute's levels: fatigue 2 - 5 stops at 0, morale 1 + 1 gives
// 2, and 1000 added to B's own morale stops at the top level.
TEST_F(CarryOverTest, MoraleAndFatigueFollowTheSettingsWithinTheirLevels) {
    const struct {
        CarrySettings settings;
        int morale;
        int fatigue;
    } cases[] = {
        {{0, 1, 0, 1, 0, 0.0f}, 1, 2},
        {{0, 1, 1, 1, -5, 0.0f}, 2, 0},
        {{0, 0, 1000, 0, 0, 0.0f}, TopLevel(kAttrMorale), -1},
    };
    for (const auto& c : cases) {
        Apply(c.settings);
        StoreAndRestart(Losses);
        // Read after the rebuild and before the load, since the case marked -1 expects exactly
        // this level to survive.
        const int ownFatigue = Level("B1R1", kAttrFatigue);
        ASSERT_TRUE(SerializeCarryOver("Fixture", false));
        EXPECT_EQ(Level("B1R1", kAttrMorale), c.morale);
        EXPECT_EQ(Level("B1R1", kAttrFatigue), c.fatigue < 0 ? ownFatigue : c.fatigue);
        // Level and value are separate fields, so a load that changed only the level would leave
        // the two out of step.
        EXPECT_EQ(Named("B1R1")->m_attrValue[kAttrMorale],
                  App.unitAttributes->LevelValue(kAttrMorale, Level("B1R1", kAttrMorale)));
    }
}

TEST_F(CarryOverTest, AStoredUnitWithoutHeadCountStandsForNobody) {
    // A file's unit record always holds one man at least; the list may not.
    StartB();
    CUnit& regiment = *Named("B1R1");
    std::vector<std::unique_ptr<CUnit>> stored;
    stored.push_back(CreateUnit("LINEINF", regiment.m_key, true));
    stored[0]->m_name = regiment.m_name;
    // Without a starting strength the record is passed over, although its name and key match and
    // it claims 40 men present.
    stored[0]->m_menStart = 0;
    stored[0]->m_menNow = 40;
    // Called directly, without a file, because a record with no starting men can only be made in
    // memory.
    TheUnitList.ApplyCarryOver(stored);
    // The list is emptied even when no record was used, so a caller must not expect to find its
    // units there afterwards.
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(regiment.m_menNow, 500);
}

TEST_F(CarryOverTest, ASurrenderedUnitLeavesItsBrigadeForTheRouted) {
    StoreAndRestart([] { Named("B1R1")->m_unitFlags |= kUnitEliminated; });
    ASSERT_TRUE(SerializeCarryOver("Fixture", false));
    const CUnit* regiment = Named("B1R1");
    EXPECT_TRUE(regiment->m_outOfPlay);
    EXPECT_TRUE(regiment->m_unitFlags & kUnitEliminated);
    const CUnitBrig& brigade = *Hq("B1");
    // Compares pointers, so it proves that this very regiment moved: gone from the subordinates
    // and entered once, not twice, among the routed.
    EXPECT_EQ(std::count(brigade.m_subordinates.begin(), brigade.m_subordinates.end(), regiment),
              0);
    EXPECT_EQ(std::count(brigade.m_routedUnits.begin(), brigade.m_routedUnits.end(), regiment), 1);
}

TEST_F(CarryOverTest, CommandersTakeTheirLastReplacementAndPlacement) {
    // The other tests leave carryOver at 0; this one sets it to 2 and is the one that checks
    // positions.
    Apply({2, 0, 0, 0, 0, 0.0f});
    const FixedPose moved{FixedVec2::FromInts(1234, 2345), FixedVec2::FromInts(0, 1)};
    StoreAndRestart([&] {
        // B1 was replaced by B2, whose own replacement ARTY serves on.
        CUnit& first = *Named("B1");
        CUnit& second = *Named("B2");
        CUnit& last = *Named("ARTY");
        // Builds the chain B1, B2, ARTY by m_offshootId. The first two are out of play, so the
        // walk has to pass both and stop at ARTY, whose name and morale level B's B1 then takes.
        first.m_outOfPlay = second.m_outOfPlay = true;
        first.m_offshootId = second.m_id;
        second.m_offshootId = last.m_id;
        last.m_name = "Colonel Last";
        SetLevel(last, kAttrMorale, 3);
        first.m_men[0].pose = moved;
        Named("DIV")->m_men[0].pose = moved;
        Named("B1R1")->m_men[0].pose = moved;
    });
    // Battle B's own count, read before the load, because a commander takes over a name and levels
    // but no casualties.
    const int men = Named("B1")->m_menNow;
    ASSERT_TRUE(SerializeCarryOver("Fixture", false));
    EXPECT_EQ(Named("B1")->m_name, "Colonel Last");
    EXPECT_EQ(Named("B1")->m_attrLevel[kAttrMorale], 3);
    EXPECT_EQ(Named("B1")->m_menNow, men) << "no head count changes for a commander";
    for (const char* id : {"DIV", "B1R1"}) {
        // Raw fixed-point values are compared, so the position must come back exactly, without a
        // tolerance for rounding.
        EXPECT_EQ(Named(id)->m_men[0].pose.position.x.raw, moved.position.x.raw) << id;
        EXPECT_EQ(Named(id)->m_men[0].pose.position.y.raw, moved.position.y.raw) << id;
    }
}

TEST_F(CarryOverTest, AReplacementPastTheStoredListEndsTheWalk) {
    StoreAndRestart([] {
        Named("B1")->m_outOfPlay = true;
        // An id far beyond the stored units: the walk must end there without reading past the
        // list, and B1 keeps the name it was built with.
        Named("B1")->m_offshootId = 30000;
    });
    ASSERT_TRUE(SerializeCarryOver("Fixture", false));
    EXPECT_EQ(Named("B1")->m_name, "#{B1}");
}

// An .nsc ending is recognised in any case and kept as written. Otherwise .vux is cut out wherever
// it stands, so "a.VUXb" becomes "ab", and .NSC is added. Names with a backslash or a drive give
// an empty path.
TEST_F(CarryOverTest, PathsTakeTheContinueFolderAndOneExtension) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Fixture", CarryOverFolder + "Fixture.NSC"},
        {"kept.nsc", CarryOverFolder + "kept.nsc"},
        {"Kept.NsC", CarryOverFolder + "Kept.NsC"},
        {"pack.vux", CarryOverFolder + "pack.NSC"},
        {"a.VUXb", CarryOverFolder + "ab.NSC"},
        {"..\\x", ""},
        {"C:\\x", ""},
        {"d\\x", ""},
    };
    for (const auto& [name, path] : cases)
        EXPECT_EQ(CarryOverPath(name), path) << name;
    // An empty path makes storing fail, and a file that does not exist makes loading fail; both
    // report false.
    EXPECT_FALSE(SerializeCarryOver("..\\x", true));
    EXPECT_FALSE(SerializeCarryOver("missing", false));
}

TEST_F(CarryOverTest, ADamagedFileAppliesNothingAndTheBattleGoesOn) {
    StoreAndRestart(Losses);
    const std::string path = CarryOverPath("Fixture");
    const std::string good = FileBytes(path);
    const std::string unknownClass = [&] {
        std::string bytes = good;
        const size_t at = bytes.find("LINEINF");
        // Turns the first LINEINF into LINEINX. The length stays the same, so the fields behind
        // the name keep their places and only the class is unknown.
        bytes[at + 6] = 'X';
        return bytes;
    }();
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"a summed item changed",
         [&] {
             std::string bytes = good;
             // An exclusive or with a value other than zero always changes the byte, whatever it
             // held before.
             bytes[12] = static_cast<char>(bytes[12] ^ 0x41);
             return bytes;
         }()},
        {"a cut file", good.substr(0, good.size() / 2)},
        {"an unknown class", unknownClass},
    };
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        WriteBytes(path, bytes);
        // A copy taken before the load, so that a file refused halfway cannot leave some of its
        // fort damage behind unnoticed.
        const auto forts = FortLines;
        // The log keeps growing over the cases, so each one measures its own start and expects
        // exactly one more line.
        const int refused = Count(LogText(), "Invalid Scenario Saved Game: Fixture");
        EXPECT_FALSE(SerializeCarryOver("Fixture", false));
        EXPECT_EQ(Named("B1R1")->m_menNow, 500);
        EXPECT_EQ(FortLines.size(), forts.size());
        for (size_t i = 0; i < forts.size(); ++i)
            EXPECT_EQ(FortLines[i].damage, forts[i].damage);
        EXPECT_EQ(Count(LogText(), "Invalid Scenario Saved Game: Fixture"), refused + 1);
        EXPECT_EQ(LogText().find("App Exiting"), std::string::npos);
        // A refused load must close the shared archive too; the next case and the good file below
        // open it again.
        EXPECT_FALSE(TheSaveArchive().IsOpen());
    }
    // The undamaged bytes load in the same battle, which shows that the three refusals left
    // nothing behind that blocks a later load.
    WriteBytes(path, good);
    EXPECT_TRUE(SerializeCarryOver("Fixture", false));
    EXPECT_EQ(Named("B1R1")->m_menNow, 300);
}

} // namespace
} // namespace unittest
