/*
 * Checks how the hub turns the system's display devices into its monitor table. Enumerate scripts
 * a device list, leaves a wrong count behind and runs the walk; the tests then read QV.monitors up
 * to QV.monitorCount. The script is state shared with later tests, so TearDown takes it away. One
 * test runs without a script and reads SDL's offscreen display.
 */
#include "HubFixture.h"

#include "platform/win32/Display.h"

#include <cstdlib>

namespace {

// Bounds are edges and not sizes: {2020, 0, 3300, 1024} is a display 1280 wide and 1024 high.
plat::DisplayDevice Display(const std::string& description, const std::string& monitor, DWORD flags,
                            RECT bounds) {
    plat::DisplayDevice device;
    device.description = description;
    device.monitor = monitor;
    device.flags = flags;
    device.bounds = bounds;
    return device;
}

constexpr DWORD kAttached = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
constexpr DWORD kPrimary = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;

class Monitors : public HubTest {
protected:
    void TearDown() override {
        // nullopt ends the scripting; an empty vector would instead script a system without
        // displays.
        plat::ScriptDisplayDevices(std::nullopt);
        HubTest::TearDown();
    }

    // The stale count makes sure that the walk starts again from zero instead of adding to the old
    // records.
    static void Enumerate(std::vector<plat::DisplayDevice> devices) {
        plat::ScriptDisplayDevices(std::move(devices));
        QV.monitorCount = 7; // left from an earlier walk
        QV.EnumerateMonitors();
    }

    static void ExpectDesktop(const Quorvane::QVMonitor& record, RECT expected) {
        EXPECT_EQ(record.desktop.left, expected.left);
        EXPECT_EQ(record.desktop.top, expected.top);
        EXPECT_EQ(record.desktop.right, expected.right);
        EXPECT_EQ(record.desktop.bottom, expected.bottom);
    }
};

TEST_F(Monitors, MirrorsAreSkippedAndThePrimaryDesktopStartsAtTheOrigin) {
    // The primary lies away from the origin on purpose: its record is shifted to 0,0 and becomes
    // 2020-100 = 1920 by 1130-50 = 1080. The second display keeps its rectangle unshifted.
    const RECT primary{100, 50, 2020, 1130};
    const RECT second{2020, 0, 3300, 1024};
    Enumerate(
        {Display("Card A", "Left screen", kPrimary, primary),
         Display("Mirror", "Mirror screen", kAttached | DISPLAY_DEVICE_MIRRORING_DRIVER, second),
         Display("Card B", "Right screen", kAttached, second),
         Display("Card C", "", 0, RECT{0, 0, 640, 480}),
         Display(std::string(200, 'x'), std::string(150, 'y'), 0, RECT{})});
    // Five devices less the mirror make four; displays not attached to the desktop still get a
    // record.
    ASSERT_EQ(QV.monitorCount, 4);
    const Quorvane::QVMonitor* records = QV.monitors;
    EXPECT_STREQ(records[0].adapterDescription, "Card A");
    EXPECT_STREQ(records[0].monitorDescription, "Left screen");
    ExpectDesktop(records[0], RECT{0, 0, 1920, 1080});
    // The handle is looked up with the rectangle as the system gave it, not with the shifted one.
    EXPECT_EQ(records[0].monitor, MonitorFromRect(&primary, MONITOR_DEFAULTTONULL));
    EXPECT_STREQ(records[1].adapterDescription, "Card B");
    ExpectDesktop(records[1], second);
    EXPECT_EQ(records[1].monitor, MonitorFromRect(&second, MONITOR_DEFAULTTONULL));
    EXPECT_NE(records[1].monitor, nullptr);
    EXPECT_NE(records[1].monitor, records[0].monitor);
    // Not attached to the desktop: no rectangle, no monitor handle.
    EXPECT_STREQ(records[2].monitorDescription, "");
    ExpectDesktop(records[2], RECT{});
    EXPECT_EQ(records[2].monitor, nullptr);
    // Descriptions of 200 and 150 characters are both cut to 127 and stay terminated.
    EXPECT_EQ(std::string(records[3].adapterDescription), std::string(127, 'x'));
    EXPECT_EQ(std::string(records[3].monitorDescription), std::string(127, 'y'));
    for (int32_t i = 0; i < QV.monitorCount; ++i) {
        // The walk does not tie a monitor to an adapter or a window; these are the unset values.
        EXPECT_EQ(records[i].adapterIndex, -1);
        EXPECT_EQ(records[i].headWindow, nullptr);
    }
}

TEST_F(Monitors, TheTableHoldsAtMost32Records) {
    std::vector<plat::DisplayDevice> devices;
    // One device more than the table holds: card 32 is dropped, and the last record is card 31
    // with its left edge at 31*100 = 3100.
    for (int i = 0; i < 33; ++i) {
        devices.push_back(Display("Card " + std::to_string(i), "Screen", kAttached,
                                  RECT{i * 100, 0, i * 100 + 100, 100}));
    }
    Enumerate(devices);
    ASSERT_EQ(QV.monitorCount, 32);
    EXPECT_STREQ(QV.monitors[31].adapterDescription, "Card 31");
    ExpectDesktop(QV.monitors[31], RECT{3100, 0, 3200, 100});
}

TEST_F(Monitors, NoDisplayIsAnEmptyTableWithoutAnError) {
    Enumerate({});
    EXPECT_EQ(QV.monitorCount, 0);
    EXPECT_TRUE(LogLines("(ERROR)").empty());
}

TEST_F(Monitors, OffscreenVideoGivesItsOneDisplay) {
    // With no script in place the walk asks SDL, whose offscreen driver offers a single 1024x768
    // display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    QV.EnumerateMonitors();
    ASSERT_EQ(QV.monitorCount, 1);
    EXPECT_STREQ(QV.monitors[0].adapterDescription, "offscreen display");
    ExpectDesktop(QV.monitors[0], RECT{0, 0, 1024, 768});
    EXPECT_NE(QV.monitors[0].monitor, nullptr);
    EXPECT_TRUE(LogLines("(ERROR)").empty());
}

} // namespace
