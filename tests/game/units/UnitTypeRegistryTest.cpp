// Unit models, types and classes: the three tables over the content sources,
// the AI modules bound to the types, and finding classes with their sprite
// sets.
#include "game/app/shared/Options.h"
#include "game/units/UnitTypes.h"
#include "platform/win32/Module.h"
#include "tests/game/units/RulesFixture.h"

#include "game/units/AiModules.h"
#include "game/units/UnitRules.h"

namespace {

// The reader drops the first line of each table whatever it holds, so these headers only name the
// columns for people. The row strings passed to WriteTables start right after them.
const char* const kModelHeader = "name,alt,s1,s2,s3,s4,s5,s6,s7,s8,s9,s10,s11,sub1,sub2\n";
const char* const kTypeHeader = "name,arm,module,function,p0,p1,p2,p3,p4\n";
const char* const kClassHeader = "name,type,alt1,alt2,mph1,mph2,mph3,sets...\n";

// Each test writes its tables first and builds a UnitTypeRegistry afterwards, because the
// constructor is what reads the files and loads the modules.
class UnitTypeRegistryTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        // Level 3 is neither 0 nor 2, the two levels at which a model's alternate is followed, so
        // models are taken as named here.
        FindOption("uniformlvl")->value = 3;
    }
    // The arguments are rows without a header, each ending in a newline. An empty string leaves a
    // table that has just its header.
    void WriteTables(const std::string& models, const std::string& types,
                     const std::string& classes) {
        dir.Write("Game/Base/Logistics/unitmodel.csv", kModelHeader + models);
        dir.Write("Game/Base/Logistics/unittype.csv", kTypeHeader + types);
        Write("unitglobal.csv", kClassHeader + classes);
    }
    // The plug-in keeps this counter itself, so a reading means something only as a difference
    // from an earlier one.
    int32_t InitCount() {
        HMODULE module = LoadAiModule(FindAiModule("VUXTESTAI.DLL"));
        return reinterpret_cast<int32_t (*)()>(GetProcAddress(module, "TestAiInitCount"))();
    }
};

// The two rows spell the module in different case. They must fold to one key, or the module would
// get a second entry and a second init.
TEST_F(UnitTypeRegistryTest, TwoTypesShareOneModuleAndOneInit) {
    const int32_t before = InitCount();
    WriteTables("",
                "INF,1,vuxtestai.dll,TestAiThink,0,0,0,10,100\n"
                "CAV,2,VUXTESTAI.DLL,TestAiHold\n",
                "");
    UnitTypeRegistry registry;
    EXPECT_EQ(InitCount(), before + 1);
    ASSERT_EQ(registry.modules.size(), 1u);
    EXPECT_NE(registry.modules.begin()->second, nullptr);
    const UnitType* inf = registry.FindType("INF");
    const UnitType* cav = registry.FindType("CAV");
    ASSERT_TRUE(inf && cav);
    EXPECT_NE(inf->aiFunc, nullptr);
    // Calling through the pointer shows that the function the row names is really bound.
    EXPECT_EQ(cav->aiFunc(5, nullptr), 0);
    EXPECT_EQ(cav->arm, 2);
    // Parameter 4 in ticks does not fit 16 bits.
    EXPECT_EQ(inf->params[4], 36000);
    // Parameter 3 stays 10 as written, whereas parameter 4 went from 100 to 36000, a factor of
    // 360.
    EXPECT_EQ(inf->params[3], 10);
    EXPECT_NE(CurrentAiData.orders, nullptr);
    // The CAV row stops after its function, so this also shows that leaving out the parameters
    // draws no message.
    EXPECT_EQ(LogText(), "");
}

// INF logs one message for each failed step: find, load, VuxInit and function. CAV meets the
// result already stored for the same module and logs just its missing function, which makes 4 + 1
// = 5 lines.
TEST_F(UnitTypeRegistryTest, AbsentModuleLogsFourMessagesAndLoadsNothing) {
    WriteTables("", "INF,1,NOSUCH.DLL,Think\nCAV,2,NOSUCH.DLL,Think\n", "");
    UnitTypeRegistry registry;
    EXPECT_TRUE(Logged("Could not find ai dll for INF, NOSUCH.DLL"));
    EXPECT_TRUE(Logged("Could not load ai dll for INF, NOSUCH.DLL"));
    EXPECT_TRUE(Logged("Could not find VuxInit for INF, NOSUCH.DLL"));
    EXPECT_TRUE(Logged("Could not find VuxAIFunc Think for INF, NOSUCH.DLL"));
    EXPECT_TRUE(Logged("Could not find VuxAIFunc Think for CAV, NOSUCH.DLL"));
    EXPECT_EQ(LogLines(), 5);
    // The failure is stored as a null entry. That entry spares later types the search, and at()
    // would throw without it.
    EXPECT_EQ(registry.modules.at("NOSUCH.DLL"), nullptr);
}

TEST_F(UnitTypeRegistryTest, NamesOutsideTheModulesFolderAndStrangersAreRefused) {
    WriteTables("", "A,1,../Modules/VUXTESTAI.DLL,TestAiThink\nB,1,TESTMODULE.DLL,X\n", "");
    UnitTypeRegistry registry;
    // The whole name is put in upper case, folder part included, before it is looked up and
    // logged.
    EXPECT_TRUE(Logged("Could not find ai dll for A, ../MODULES/VUXTESTAI.DLL"));
    // Found, but without our interface version.
    EXPECT_FALSE(Logged("Could not find ai dll for B"));
    EXPECT_TRUE(Logged("Could not load ai dll for B, TESTMODULE.DLL"));
    // A refused module does not drop its type: the type stays registered with a null aiFunc.
    EXPECT_EQ(registry.FindType("A")->aiFunc, nullptr);
}

TEST_F(UnitTypeRegistryTest, HeaderIgnoredLaterSourcesReplaceAndCaseIsFolded) {
    // The first line is a well-formed type row on purpose: HEAD must still be missing, since the
    // first line is skipped by position and not by content.
    dir.Write("Game/Base/Logistics/unittype.csv", "HEAD,1\nINF,1\n");
    dir.Write("Game/Base/Logistics/unitmodel.csv", kModelHeader);
    // The first text repeats LINE with speed 3, and the second text stands for a later source that
    // gives 6. The last row read wins.
    Write("unitglobal.csv", "LINE,INF\nLINE,INF,,,3\n",
          std::string(kClassHeader) + "LINE,INF,,,6\n");
    UnitTypeRegistry registry;
    EXPECT_EQ(registry.FindType("HEAD"), nullptr);
    UnitClassType* line = registry.FindClass("line", false, false);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->ArmCode(), 1);
    // A lookup with both flags false leaves the row unparsed, so the speeds have to be filled in
    // here before they are read.
    UnitClassType::ParseRowWithoutSprites(*line);
    // 6 miles an hour is 6 * 1760 = 10560 yards, or 168960 map units at 16 a yard, and dividing by
    // 3600 gives about 46.93 units a second. The replaced speed of 3 would give half that.
    EXPECT_EQ(line->speeds[0], FixedPos::DivInt(FixedPos::FromInt(6 * 1760 * 16), 3600));
    EXPECT_EQ(registry.FindClass("NONE", true, true), nullptr);
    EXPECT_TRUE(Logged("Can't find unit class type NONE"));
}

// The constructor still returns normally. The bad class row is reported through the log and the
// quit flag, not by an exception.
TEST_F(UnitTypeRegistryTest, UnknownTypeRaisesTheQuitRequest) {
    WriteTables("", "INF,1\n", "LINE,CAV\n");
    UnitTypeRegistry registry;
    EXPECT_TRUE(Logged("Unit type not found class:LINE sprite:CAV"));
    EXPECT_TRUE(App.quitRequested);
}

TEST_F(UnitTypeRegistryTest, FormationListsHaveTenEntriesAtLeast) {
    // Column 28 is the first formation column.
    const std::string nine = std::string(26, ',') + "a,b,c,d,e,f,g,h,i\n";
    const std::string twelve = std::string(26, ',') + "a,b,c,d,e,f,g,h,i,j,k,l\n";
    // The name and type fill columns 1 and 2, so 26 commas put the first letter in column 28,
    // counting from 1.
    WriteTables("", "INF,1\n", "NINE,INF" + nine + "TWELVE,INF" + twelve);
    UnitTypeRegistry registry;
    UnitClassType* n = registry.FindClass("NINE", false, false);
    UnitClassType* t = registry.FindClass("TWELVE", false, false);
    UnitClassType::ParseRowWithoutSprites(*n);
    UnitClassType::ParseRowWithoutSprites(*t);
    EXPECT_EQ(n->formations.size(), 10u);
    EXPECT_EQ(t->formations.size(), 12u);
    // Nine names leave the tenth place without one, and the filler there is -1. A list that is
    // already longer keeps its length.
    EXPECT_EQ(n->formations.back(), -1);
    EXPECT_EQ(n->texts[3], "");
    // Parsing uses up the stored row text, so an empty pendingRow marks a class whose row has been
    // read.
    EXPECT_TRUE(n->pendingRow.empty());
}

// The test plug-in hands over arrays without end marks, then arrays with bad
// codes, an over-long name and a null name.
TEST_F(UnitTypeRegistryTest, HostileModuleArraysAreWalkedSafely) {
    HMODULE module = LoadAiModule(FindAiModule("VUXTESTAI.DLL"));
    const auto setMode =
        reinterpret_cast<void (*)(int32_t)>(GetProcAddress(module, "TestAiSetMode"));
    WriteTables("", "INF,1,VUXTESTAI.DLL,TestAiThink\n", "");
    // The mode has to be set before the reload, which is when the module's arrays are walked.
    setMode(1);
    ReloadUnitRuleTables();
    // With no end mark to stop at, the walk stops at the record cap.
    EXPECT_EQ(UnitRules.personalities.entries.size(), size_t{VUX_AI_MAX_RECORDS});
    EXPECT_EQ(UnitRules.battlePlans.aiValueCount, VUX_AI_MAX_RECORDS);
    // The repeated order name folds into a single entry, whose number is the record cap.
    ASSERT_EQ(UnitRules.orders.orders.size(), 1u);
    EXPECT_EQ(UnitRules.orders.Find("AGAIN")->number, VUX_AI_MAX_RECORDS);
    EXPECT_TRUE(Logged("AI play array has no end"));
    EXPECT_TRUE(Logged("AI order array has no end"));
    setMode(2);
    ReloadUnitRuleTables();
    // The mode lives in the plug-in and not in the fixture, so it is put back before the checks
    // that follow, where a failed ASSERT would leave the test at once.
    setMode(0);
    ASSERT_EQ(UnitRules.personalities.entries.size(), 3u);
    EXPECT_TRUE(UnitRules.personalities.entries[0]->standingOrders.empty());
    EXPECT_EQ(UnitRules.personalities.entries[1]->standingOrders.size(), 2u);
    EXPECT_TRUE(UnitRules.personalities.entries[2]->standingOrders.empty());
    EXPECT_EQ(UnitRules.orders.orders.size(), 2u);
    // The over-long name is kept, cut to its first 255 characters, and is found under that
    // shortened form.
    EXPECT_NE(UnitRules.orders.Find(std::string(255, 'N')), nullptr);
    // UnitRules is global, so its tables are released here and not left for the next test.
    FreeUnitRuleTables();
}

class SpriteSetTest : public UnitTypeRegistryTest {
protected:
    // A stands in column 8, the first sprite set, and 15 commas further on FLAG lands in column
    // 23, the flag bearer. LIMBER and MOUNT need rows of their own because LINE names them as
    // related classes.
    UnitClassType* LoadWithUniform(int32_t uniform, const std::string& models) {
        FindOption("uniformlvl")->value = uniform;
        WriteTables(models, "INF,1\n",
                    "LINE,INF,LIMBER,MOUNT,1,2,3,A" + std::string(15, ',') +
                        "FLAG\n"
                        "LIMBER,INF\nMOUNT,INF\n");
        // This replaces the registry of an earlier call, so a test must fetch its class and model
        // pointers again afterwards.
        registry = std::make_unique<UnitTypeRegistry>();
        return registry->FindClass("LINE", true, true);
    }
    // Held by the fixture so that the class returned by LoadWithUniform can still be used after
    // the helper ends.
    std::unique_ptr<UnitTypeRegistry> registry;
};

TEST_F(SpriteSetTest, AlternatesFollowedOnlyForUniformLevelsZeroAndTwo) {
    const std::string models = "A,B\nB,\nFLAG,\n";
    UnitClassType* line = LoadWithUniform(1, models);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->spriteSets[0], registry->FindModel("A"));
    EXPECT_EQ(line->spriteSetCount, 1);
    EXPECT_EQ(line->flagBearerModel, registry->FindModel("FLAG"));
    EXPECT_TRUE(registry->FindModel("A")->pendingText.empty());
    // This lookup parses nothing itself, so the empty row shows that completing LINE completed its
    // related class too.
    EXPECT_TRUE(registry->FindClass("MOUNT", false, false)->pendingRow.empty());
    line = LoadWithUniform(2, models);
    EXPECT_EQ(line->spriteSets[0], registry->FindModel("B"));
}

// The walk goes from A to B, finds that B's alternate is A again and stays at B. Without the
// repeat check it would never end.
TEST_F(SpriteSetTest, AnAlternateCycleStopsAtItsFirstRepeat) {
    UnitClassType* line = LoadWithUniform(0, "A,B\nB,A\nFLAG,\n");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->spriteSets[0], registry->FindModel("B"));
    EXPECT_TRUE(registry->FindModel("B")->pendingText.empty());
    EXPECT_TRUE(Logged("alternate A repeats an earlier model"));
}

// The table holds neither A nor FLAG. The class is still returned, with a null set that is not
// counted.
TEST_F(SpriteSetTest, UnknownSetsAndFlagBearersAreLogged) {
    UnitClassType* line = LoadWithUniform(1, "B,\n");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->spriteSets[0], nullptr);
    EXPECT_EQ(line->spriteSetCount, 0);
    EXPECT_TRUE(Logged("Unitglobal sprite set not found class:LINE sprite:A"));
    EXPECT_TRUE(Logged("Cannot find unitglobal flag bearer sprite FLAG."));
}

} // namespace
