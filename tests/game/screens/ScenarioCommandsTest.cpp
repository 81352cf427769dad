// Scenario starts through the interface commands on the headless demo: a map
// key given with "loadscen" (through a variable, as the screens pass it)
// becomes the player's key in place of the scenario's own ranks.
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/threads/ThreadPool.h"
#include "game/screens/ScreenManager.h"
#include "tests/game/battle/HeadlessGameFixture.h"

#include <string>

namespace {

using ScenarioCommandsTest = HeadlessGame;

TEST_F(ScenarioCommandsTest, LoadscenWithAMapKeyStartsTheDemoForThatKey) {
    WorkerPool.Start(1);
    GameCommand command = FreshGameCommand();
    App.variables->SetText("$mapkey", "\x03\x02");
    ASSERT_TRUE(ParseCommand(command, "loadscen:Demo:$mapkey", -1, -1));
    EXPECT_TRUE(TheScreens.ExecuteCommand(command));
    ASSERT_TRUE(App.levelReady);
    const uint8_t expected[OobKey::LevelCount] = {2, 1, 0, 0, 0, 0};
    for (int i = 0; i < OobKey::LevelCount; ++i)
        EXPECT_EQ(App.playerKey.levels[i], expected[i]) << "level " << i;
}

} // namespace
