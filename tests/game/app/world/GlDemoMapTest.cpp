// The demo map drawn by the game's land render on the OpenGL device (SDL's
// offscreen driver), by day and after the night sky: ground far beyond the
// night fog's reach shows the day fog's tint by day and the night fog's grey
// at night.
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/game/app/world/DemoMapFixture.h"
#include "tests/support/ScreenshotPixels.h"

namespace {

using GlDemoMapTest = OnGlDevice<DemoMapTest>;

int Channel(uint32_t pixel, int shift) {
    return static_cast<int>(pixel >> shift & 0xFF);
}

TEST_F(GlDemoMapTest, FarGroundTakesTheDayFogThenTheNightFog) {
    // The middle of the screen looks at ground 9,000 ahead: within the day
    // fog's range, past the night fog's far end.
    LoadDemo(1500.0f, 9000.0f);
    // The device draws into the stand-in window's client area.
    const int w = QV.currentMode.screenWidth;
    const int h = QV.currentMode.screenHeight;
    const auto frame = [&](const char* name) {
        QV.NewFrame();
        UpdateWorld(TheMap, 6);
        RenderLand(6);
        const std::vector<uint32_t> shot = ScreenshotPixels(dir.path(), name, w, h);
        QV.Flip();
        return shot[static_cast<size_t>(h / 2 * w + w / 2)];
    };
    const uint32_t day = frame("day");
    SetNightSky(TheMap);
    const uint32_t night = frame("night");
    EXPECT_EQ(night, 0x0C0C0Cu) << std::hex << night;
    EXPECT_NE(day, night);
    EXPECT_GT(Channel(day, 0), Channel(day, 16)) << "the day fog is blue-grey: " << std::hex << day;
    EXPECT_GT(Channel(day, 8), 0x40) << std::hex << day;
    SetDaySky(TheMap);
    EXPECT_EQ(frame("again"), day) << "the day sky comes back whole";
}

} // namespace
