// The game started in-process on the OpenGL device (SDL's offscreen driver)
// shows the main menu: its badge's red is on the screen.
#include "game/app/core/Startup.h"
#include "game/foundation/system/CommandLine.h"
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/game/app/core/AppFixture.h"
#include "tests/support/ScreenshotPixels.h"

#include <algorithm>

using GlStartTest = OnGlDevice<AppTest>;

TEST_F(GlStartTest, TheMainMenuIsOnTheScreenAfterStartUp) {
    CopyLayouts();
    RegisterMainWindowClass(nullptr);
    SplitCommandLine(("\"" + GameFolder + "VUXKT\" -P\"" + dir.path() + "/data\"").c_str());
    ASSERT_TRUE(InitApplication(App));
    QV.NewFrame();
    QV.RenderFrame();
    const std::vector<uint32_t> shot = ScreenshotPixels(dir.path(), "start_", 1024, 768);
    QV.Flip();
    EXPECT_GT(std::count(shot.begin(), shot.end(), 0xC82828u), 100);
    App.Shutdown();
    ShutdownGameEnvironment();
    CommandLineText.clear();
    CommandLineArgs.clear();
}
