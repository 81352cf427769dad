// The campaign map's commands and the campaign AI plug-in's binding.
#include "game/battle/CampaignCommands.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/scenario/CampaignFlows.h"
#include "platform/win32/Module.h"
#include "tests/game/scenario/campaign/CampaignFixture.h"

#include <gtest/gtest.h>

namespace unittest {
namespace {

// Drives ExecCampaignCommand directly, with the fixture's campaign as the running one and the game
// paused, so a test sees at once what a command did to App, the battles or the units.
class CampaignCommandsTest : public CampaignFixture {
protected:
    void SetUp() override {
        CampaignFixture::SetUp();
        // A plain pointer to an object the fixture owns, so TearDown clears it before the base
        // class destroys the campaign.
        RunningSbcCampaign = campaign.get();
        App.paused = true;
    }
    void TearDown() override {
        RunningSbcCampaign = nullptr;
        App.paused = false;
        // App outlives the test, and a test that ran at 30 would hand that speed on to the next.
        App.gameSpeed = 10;
        CampaignFixture::TearDown();
    }
    static GameCommand NamedCommand(const char* word) {
        GameCommand command = FreshGameCommand();
        command.code = CommandCodeFromName(word);
        return command;
    }
    // Looks the code up by its command word. `copy` writes no terminator and stops one byte short
    // of the buffer, so the ending zero has to come from the fresh command.
    bool Run(const char* word, const std::string& text = "", int32_t arg = 0,
             const std::string& resolved = "") {
        GameCommand command = NamedCommand(word);
        command.arg = arg;
        text.copy(command.text, sizeof command.text - 1);
        return ExecCampaignCommand(command, resolved);
    }
};

// Fast play given twice still yields 30, so the speed is set and not stepped up. Plain play after
// the pause goes back to 10 and does not resume at 30.
TEST_F(CampaignCommandsTest, PlayAndFastPlaySetTheSpeed) {
    EXPECT_TRUE(Run("sbcfastplay"));
    EXPECT_TRUE(Run("sbcfastplay"));
    EXPECT_EQ(App.gameSpeed, 30);
    EXPECT_FALSE(App.paused);
    EXPECT_TRUE(Run("sbcpause"));
    EXPECT_TRUE(App.paused);
    EXPECT_TRUE(Run("sbcplay"));
    EXPECT_EQ(App.gameSpeed, 10);
    EXPECT_FALSE(App.paused);
}

// A decided battle whose time has come is still pending. The command counts as handled, yet the
// game stays paused and the player is told why.
TEST_F(CampaignCommandsTest, PlayWaitsWhileABattleIsDue) {
    campaign->battles.push_back(
        CampaignBattle{.time = CurrentGameTime, .flags = kBattleDecided | kBattlePending});
    EXPECT_TRUE(Run("sbcplay"));
    EXPECT_TRUE(App.paused);
    EXPECT_EQ(Message(), "#{IDS_SBC_CANT_PLAY}");
}

// The range runs past both ends of the handled codes: 242 to 251 and the lone 261 return true,
// while 241, 252, 260 and 262 return false.
TEST_F(CampaignCommandsTest, OnlyCampaignCodesAreHandled) {
    for (int32_t code = 240; code <= 262; ++code) {
        GameCommand command = FreshGameCommand();
        command.code = code;
        const bool handled = (code >= 242 && code <= 251) || code == 261;
        EXPECT_EQ(ExecCampaignCommand(command, ""), handled) << code;
    }
}

// The unit comes from the resolved text when the command names a variable, and from `arg`
// otherwise. The trailing "x" shows that only the leading digits are read. The answer goes to
// whichever army the unit is: SIDE is army A and gets 249, E1 is army B and gets 248.
TEST_F(CampaignCommandsTest, BattleAnswerTakesTheUnitFromTheResolvedVariable) {
    const int32_t side = Named("SIDE")->m_id;
    campaign->battles.push_back(CampaignBattle{.armyA = side, .armyB = Named("E1")->m_id});
    EXPECT_TRUE(Run("sbcretreat", "$sbcmyoffID", 0, std::to_string(side) + "x"));
    EXPECT_EQ(campaign->battles[0].answerA, 249);
    EXPECT_TRUE(Run("sbcbattle", "", Named("E1")->m_id));
    EXPECT_EQ(campaign->battles[0].answerB, 248);
}

// B1R1 is on the map but not among the campaign's armies, so its order is swallowed without
// effect. True means only that the code was recognised, not that a unit moved.
TEST_F(CampaignCommandsTest, DestinationsOnlyForArmies) {
    CUnit* regiment = Named("B1R1");
    const FixedVec2 before = regiment->m_destination.position;
    GameCommand command = NamedCommand("sbcsetdest");
    command.arg = regiment->m_id;
    const FixedVec2 target{FixedPos::FromInt(7000), FixedPos::FromInt(3000)};
    command.point = target;
    EXPECT_TRUE(ExecCampaignCommand(command, ""));
    EXPECT_EQ(regiment->m_destination.position, before);
    command.arg = 9999;
    EXPECT_TRUE(ExecCampaignCommand(command, "")) << "an unknown unit index is passed over";
    command.arg = Named("E1")->m_id;
    EXPECT_TRUE(ExecCampaignCommand(command, ""));
    EXPECT_EQ(Named("E1")->m_destination.position, target);
}

TEST_F(CampaignCommandsTest, MissingPlugInLogsEachStepAndBattlesStillResolve) {
    BindCampaignAI(*campaign, "VuxNoSuchCampAI.dll");
    for (const char* line : {"Could not find ai dll for VUXNOSUCHCAMPAI.DLL",
                             "Could not load ai dll for VUXNOSUCHCAMPAI.DLL",
                             "Could not find VuxInit for VUXNOSUCHCAMPAI.DLL",
                             "Could not find VuxAIFunc VuxAIFunc for VUXNOSUCHCAMPAI.DLL"})
        EXPECT_TRUE(Logged(line)) << line;
    EXPECT_EQ(campaign->aiEntry, nullptr);
    // With no plug-in bound, message 2 still gets the answer 248, so a battle can go on. Message 7
    // gets 0.
    EXPECT_EQ(campaign->SendAi(2, Named("E1")->m_id), 248);
    EXPECT_EQ(campaign->SendAi(7, Named("E1")->m_id), 0);
}

TEST_F(CampaignCommandsTest, PlugInOfAnotherInterfaceVersionIsRefused) {
    BindCampaignAI(*campaign, "VuxTestCampAI.dll");
    // The next statement looks up an export in this library, so the test cannot go on without it.
    ASSERT_NE(campaign->aiEntry, nullptr);
    const auto setAbi =
        reinterpret_cast<void (*)(int32_t)>(GetProcAddress(campaign->aiLibrary, "TestCampSetAbi"));
    // The first campaign keeps the library loaded, so the second binding meets the same module
    // with the raised version. The value is put back before the checks.
    setAbi(VUX_AI_ABI_VERSION + 1);
    SbcCampaign other("Other");
    BindCampaignAI(other, "VuxTestCampAI.dll");
    setAbi(VUX_AI_ABI_VERSION);
    EXPECT_EQ(other.aiLibrary, nullptr);
    EXPECT_EQ(other.aiEntry, nullptr);
    EXPECT_TRUE(Logged("Could not load ai dll for VUXTESTCAMPAI.DLL"));
}

} // namespace
} // namespace unittest
