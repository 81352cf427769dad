/*
 * Checks the display queries, first against SDL's offscreen driver, then with no usable driver,
 * and last against a scripted list of devices. The driver is chosen through an environment
 * variable that SDL reads when video starts, so SetUp insists that video is not already running.
 * TearDown removes the script and restores the variable, which keeps the tests independent of
 * their order.
 */
#include "platform/win32/Display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class Displays : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(SDL_WasInit(SDL_INIT_VIDEO)) << "an earlier test kept the video open";
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    void TearDown() override {
        plat::ScriptDisplayDevices(std::nullopt);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }

    // Asks for one device, or for a monitor of the named device. The caller must look at found
    // before trusting the structure, which is returned either way.
    static DISPLAY_DEVICEA Device(const char* name, DWORD index, BOOL* found) {
        DISPLAY_DEVICEA device{};
        // The structure's size has to be filled in before the call, as Win32 requires.
        device.cb = sizeof device;
        *found = EnumDisplayDevicesA(name, index, &device, 0);
        return device;
    }
};

TEST_F(Displays, OffscreenDriverHasOnePrimaryDisplayWithItsMonitorAndSettings) {
    BOOL found = FALSE;
    const DISPLAY_DEVICEA device = Device(nullptr, 0, &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(device.cb, sizeof device);
    EXPECT_STREQ(device.DeviceName, "\\\\.\\DISPLAY1");
    EXPECT_STREQ(device.DeviceString, "offscreen display");
    EXPECT_EQ(device.StateFlags,
              DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE);
    // Callers list devices by counting up until a call fails, so the index after the last must
    // fail.
    Device(nullptr, 1, &found);
    EXPECT_FALSE(found);

    // Giving a device's name lists its monitors instead. The lower-case spelling must match too,
    // and the answer uses the device's own spelling.
    const DISPLAY_DEVICEA monitor = Device("\\\\.\\display1", 0, &found);
    ASSERT_TRUE(found);
    EXPECT_STREQ(monitor.DeviceName, "\\\\.\\DISPLAY1\\Monitor0");
    EXPECT_STRNE(monitor.DeviceString, "");
    Device("\\\\.\\DISPLAY1", 1, &found);
    EXPECT_FALSE(found);

    DEVMODEA mode{};
    ASSERT_TRUE(EnumDisplaySettingsA(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPosition.x, 0);
    EXPECT_EQ(mode.dmPosition.y, 0);
    EXPECT_EQ(mode.dmPelsWidth, 1024u);
    EXPECT_EQ(mode.dmPelsHeight, 768u);
    EXPECT_EQ(mode.dmBitsPerPel, 32u);
    // Only the current settings are on offer here; even mode 0 of a list is refused.
    EXPECT_FALSE(EnumDisplaySettingsA(device.DeviceName, 0, &mode));

    const RECT inside{10, 10, 20, 20};
    // Starts at x = 2000, beyond the 1024-pixel desktop, so no monitor touches it.
    const RECT outside{2000, 0, 2100, 100};
    EXPECT_NE(MonitorFromRect(&inside, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromRect(&outside, MONITOR_DEFAULTTONULL), nullptr);
    // The queries above must not leave SDL's video running behind them.
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
}

TEST_F(Displays, WithoutAVideoDriverThereAreNoDevices) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    // Starts as TRUE so that the FALSE below has to come from the call.
    BOOL found = TRUE;
    Device(nullptr, 0, &found);
    EXPECT_FALSE(found);
    DEVMODEA mode{};
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    const RECT any{0, 0, 100, 100};
    EXPECT_EQ(MonitorFromRect(&any, MONITOR_DEFAULTTONULL), nullptr);
}

plat::DisplayDevice Scripted(const char* monitor, DWORD flags, RECT bounds) {
    plat::DisplayDevice device;
    device.description = "Card";
    device.monitor = monitor;
    device.flags = flags;
    device.bounds = bounds;
    // 16 bits differs from the 32 of the offscreen driver, so a scripted answer cannot be mistaken
    // for a real one.
    device.bitsPerPixel = 16;
    device.frequency = 75;
    return device;
}

TEST_F(Displays, ScriptedDevicesAreNamedInOrderAndMonitorsCoverTheirDesktops) {
    constexpr DWORD kAttached = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
    // Names follow the place in this list, so these become DISPLAY1 to DISPLAY4. The last is
    // neither attached nor has a monitor, yet it is still listed as a device.
    plat::ScriptDisplayDevices(std::vector<plat::DisplayDevice>{
        Scripted("Left", kAttached, RECT{-800, 0, 0, 600}),
        Scripted("Mirror", kAttached | DISPLAY_DEVICE_MIRRORING_DRIVER, RECT{0, 0, 1024, 768}),
        Scripted("Main", kAttached | DISPLAY_DEVICE_PRIMARY_DEVICE, RECT{0, 0, 1024, 768}),
        Scripted("", 0, RECT{})});
    BOOL found = FALSE;
    EXPECT_STREQ(Device(nullptr, 3, &found).DeviceName, "\\\\.\\DISPLAY4");
    EXPECT_TRUE(found);
    Device("\\\\.\\DISPLAY4", 0, &found); // no monitor
    EXPECT_FALSE(found);
    // Numbers just outside 1 to 4, a trailing character and a missing prefix must all fail, so the
    // whole name has to match.
    for (const char* name :
         {"\\\\.\\DISPLAY0", "\\\\.\\DISPLAY5", "\\\\.\\DISPLAY1x", "DISPLAY1"}) {
        Device(name, 0, &found);
        EXPECT_FALSE(found) << name;
    }
    DEVMODEA mode{};
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)); // the primary
    // The primary is third in the list, so a width of 1024 rather than 800 shows it was not simply
    // the first taken.
    EXPECT_EQ(mode.dmPelsWidth, 1024u);
    EXPECT_EQ(mode.dmBitsPerPel, 16u);
    EXPECT_EQ(mode.dmDisplayFrequency, 75u);
    ASSERT_TRUE(EnumDisplaySettingsA("\\\\.\\DISPLAY1", ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPosition.x, -800);
    // A device that is not attached to the desktop has no current settings.
    EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\DISPLAY4", ENUM_CURRENT_SETTINGS, &mode));

    // The monitor with the larger share of the rectangle; never the mirror's.
    const RECT mostlyLeft{-700, 0, 100, 100};
    const RECT mostlyMain{-100, 0, 700, 100};
    const RECT left{-800, 0, 0, 600};
    EXPECT_EQ(MonitorFromRect(&mostlyLeft, MONITOR_DEFAULTTONULL),
              MonitorFromRect(&left, MONITOR_DEFAULTTONULL));
    const RECT main{0, 0, 1024, 768};
    EXPECT_EQ(MonitorFromRect(&mostlyMain, MONITOR_DEFAULTTONULL),
              MonitorFromRect(&main, MONITOR_DEFAULTTONULL));
    // Without this, one handle returned for everything would satisfy both comparisons above.
    EXPECT_NE(MonitorFromRect(&main, MONITOR_DEFAULTTONULL),
              MonitorFromRect(&left, MONITOR_DEFAULTTONULL));
}

} // namespace
