// The generated scenario's scenario.ini from its template, and the file names
// that language keys give.
#include "game/scenario/ScenarioFolder.h"
#include "tests/game/scenario/OobFixture.h"
#include "tests/support/TestLanguage.h"

#include <filesystem>

namespace {

class ScenarioFolderTest : public OobTest {
protected:
    std::string Written() const {
        return FileText(dir.path() + "/User/Scenarios/SandBox/scenario.ini");
    }
};

TEST_F(ScenarioFolderTest, TheGeneratorsKeysOverTheTemplateOfArmy1) {
    // Map and CMDLVL1 are here to be overwritten by the generator, while Weather and the Custom
    // section must survive. The army 2 template has a key of its own, which would show if the
    // wrong file were read.
    Content("Scenarios/SandBox/scen_Army1.ini",
            "[Init]\nMap=old\nWeather=2\n[Rank]\nCMDLVL1=9\n[Custom]\nKey=Value\n");
    Content("Scenarios/SandBox/scen_Army2.ini", "[Init]\nArmyTwo=1\n");
    SandboxIniValues values;
    values.map = "demo";
    values.battleType = 3;
    values.size = 2;
    values.score = 7;
    values.startHour = 7;
    values.playerKey.levels[0] = 1;
    values.playerKey.levels[1] = 1;
    values.playerKey.levels[2] = 2;
    ASSERT_TRUE(WriteSandboxScenarioIni(values));
    // Sections and keys come out sorted and in lower case. Fractions of a grade are cut towards
    // zero: for a score of 7 the major win is 8 and not 8.4, and the plain fail is -3 and not
    // -3.5.
    EXPECT_EQ(Written(),
              "\n[custom]\nkey=Value\n"
              "\n[endfail]\ngrade=-3\n"
              "\n[endmajfail]\ngrade=-7\n"
              "\n[endmajwin]\ngrade=8\n"
              "\n[endtie]\ngrade=3\n"
              "\n[endwin]\ngrade=7\n"
              "\n[init]\ncarryover=0\nfailgrade=-14\nmap=demo\nsandbox=3\nsandboxsize=2\n"
              "starttime=07:00:00\nstrategicai=1\nweather=2\n"
              "\n[rank]\ncmdlvl1=1\ncmdlvl2=1\ncmdlvl3=2\ncmdlvl4=0\ncmdlvl5=0\ncmdlvl6=0\n");
}

TEST_F(ScenarioFolderTest, ACampaignBattleOfArmy2AndNoLinesAddedByNames) {
    Content("Scenarios/SandBox/scen_Army2.ini", "[Init]\nArmyTwo=1\n");
    SandboxIniValues values;
    // The line breaks are removed from the name, so its text stays on the map line and can't open
    // a second rank section.
    values.map = "demo\r\n[rank]\r\ncmdlvl1=1";
    // Twice this score, and a fifth more than it, both exceed 32 bits, so the grades are held at
    // the smallest and largest int32 values instead of wrapping.
    values.score = 2000000000;
    values.playerKey.levels[0] = 2;
    values.inCampaign = true;
    values.campaign = "Spring";
    values.gameTime = 1296000 * 9;
    values.battleIndex = 4;
    ASSERT_TRUE(WriteSandboxScenarioIni(values));
    const std::string text = Written();
    EXPECT_NE(text.find("\n[init]\narmytwo=1\nbattindex=4\ncampaign=Spring\ncarryover=0\n"
                        "failgrade=-2147483648\ngametime=11664000\n"
                        "map=demo[rank]cmdlvl1=1\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("starttime=11664000\n"), std::string::npos);
    EXPECT_NE(text.find("\n[endmajwin]\ngrade=2147483647\n"), std::string::npos);
    EXPECT_NE(text.find("\n[rank]\ncmdlvl1=2\n"), std::string::npos);
}

TEST_F(ScenarioFolderTest, AFailedWriteKeepsTheOldFile) {
    SandboxIniValues values;
    // No template exists in this test, and the write still succeeds with the generator's own keys.
    ASSERT_TRUE(WriteSandboxScenarioIni(values));
    const std::string before = Written();
    EXPECT_EQ(before.find("armytwo"), std::string::npos);
    // A folder with the temporary file's name makes that file impossible to open, so the write
    // fails before scenario.ini is replaced.
    std::filesystem::create_directories(dir.path() + "/User/Scenarios/SandBox/scenario.ini.tmp");
    values.map = "other";
    EXPECT_FALSE(WriteSandboxScenarioIni(values));
    EXPECT_EQ(Written(), before);
}

TEST_F(ScenarioFolderTest, TranslatedNamesMustBePlainFileNames) {
    const TestLanguage language{{"IDS_SCEN_INTRO", "..\\intro.txt"},
                                {"IDS_SAND_ATTACK", "Attack.txt"},
                                {"IDS_SAND_DEFEND", "Sub/Defend.txt"}};
    EXPECT_EQ(ScenarioTextFileName(1), "Attack.txt");
    EXPECT_EQ(ScenarioTextFileName(0), "");
    EXPECT_EQ(ScenarioTextFileName(2), "");
    EXPECT_EQ(ScenarioTextFileName(6), "");
    // The intro and defend names contain a folder part, and each is logged once. Type 6 gives an
    // empty name without a message.
    EXPECT_EQ(Count("is not a plain file name"), 2);
}

} // namespace
