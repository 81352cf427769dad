#include "HubFixture.h"

#include "engine/core/QVViewport.h"

namespace {

using Quorvane::QVViewport;
using Quorvane::WPARAM;

// Packs the state into the low word and the minimised flag into the high word, so Activation(1, 1)
// is 65537.
WPARAM Activation(uint32_t state, uint32_t minimised) {
    return static_cast<WPARAM>(state | minimised << 16);
}

TEST_F(HubTest, ActivationFollowsTheStateAndTheMinimisedFlag) {
    const struct {
        int32_t before;
        WPARAM wParam;
        int32_t after;
        int foreground;
    } cases[] = {{1, Activation(0, 0), 0, 0}, {0, Activation(1, 0), 1, 1},
                 {0, Activation(2, 0), 1, 1}, {1, Activation(1, 1), 0, 0},
                 {0, Activation(3, 0), 0, 0}, {1, Activation(3, 0), 1, 0}};
    for (const auto& c : cases) {
        StandInWindow::Get().foregroundCalls = 0;
        QV.appActive = c.before;
        EXPECT_EQ(QV.eventHandlers.Activate(Window(), 6, c.wParam, 0), 0);
        EXPECT_EQ(QV.appActive, c.after) << c.wParam;
        // The host's copy is written even for state 3: the last row expects 1 there after the row
        // before left 0.
        EXPECT_EQ(Quorvane::HostLink().appActive, c.after);
        EXPECT_EQ(StandInWindow::Get().foregroundCalls, c.foreground) << c.wParam;
    }
}

TEST_F(HubTest, MenuLoopsDeactivateAndReactivateOnlyTheActiveWindow) {
    QV.appActive = 1;
    QV.eventHandlers.EnterMenuLoop(Window(), 0, 0, 0);
    EXPECT_EQ(QV.appActive, 0);
    QV.eventHandlers.ExitMenuLoop(Window(), 0, 0, 0);
    // Our window is not the active one yet, so leaving the menu must not reactivate the engine.
    EXPECT_EQ(QV.appActive, 0);
    StandInWindow::Get().active = Window();
    QV.eventHandlers.ExitMenuLoop(Window(), 0, 0, 0);
    EXPECT_EQ(QV.appActive, 1);
}

TEST_F(HubTest, TheCursorIsHiddenOnlyInFullScreen) {
    EXPECT_EQ(QV.eventHandlers.SetCursor(Window(), 0x20, 0, 0), 7);
    EXPECT_EQ(StandInWindow::Get().hiddenCursor, 0);
    QV.config.windowed = 0;
    EXPECT_EQ(QV.eventHandlers.SetCursor(Window(), 0x20, 0, 0), 7);
    EXPECT_EQ(StandInWindow::Get().hiddenCursor, 1);
}

TEST_F(HubTest, AWindowedResizeReleasesResetsAndResizesTheActiveViewport) {
    auto& memory = Start();
    QVViewport screen;
    // Resize also makes this the active viewport, which the handler needs before it resets the
    // device.
    screen.Resize(0, 0, 799, 599);
    StandInWindow::Get().client = RECT{0, 0, 640, 480};
    memory.Log().Clear();
    QV.eventHandlers.Resize(Window(), 5, 0, 0);
    EXPECT_EQ(QV.currentMode.screenWidth, 640);
    // The height is taken as one less than the client's 480. The viewport's inclusive bottom is
    // one less again, 478.
    EXPECT_EQ(QV.currentMode.screenHeight, 479);
    EXPECT_EQ(memory.Log().Count("Reset"), 1u);
    EXPECT_EQ(memory.PresentParameters().BackBufferWidth, 640u);
    EXPECT_EQ(memory.PresentParameters().BackBufferHeight, 479u);
    EXPECT_NE(QV.backBuffer.surface.surface, nullptr);
    EXPECT_EQ(screen.width, 640.0f);
    EXPECT_EQ(screen.bottom, 478);
    EXPECT_EQ(memory.State().viewport.Height, 479u);
    // A Reset returns render states to their defaults, where lighting is on, so the engine has to
    // apply its own again.
    EXPECT_EQ(memory.State().render[D3DRS_LIGHTING], 0u);
    EXPECT_EQ(QV.presentDestRect.right, 640);
    EXPECT_TRUE(fatal.errors().empty());
}

TEST_F(HubTest, ResizeChangesNothingInFullScreenOrForAZeroSize) {
    auto& memory = Start();
    QV.eventHandlers.ResizeWindow(0, 300);
    QV.eventHandlers.ResizeWindow(300, 0);
    EXPECT_EQ(QV.currentMode.screenWidth, 800);
    QV.config.windowed = 0;
    StandInWindow::Get().client = RECT{0, 0, 640, 480};
    QV.eventHandlers.Resize(Window(), 5, 0, 0);
    EXPECT_EQ(QV.currentMode.screenWidth, 800);
    EXPECT_EQ(memory.Log().Count("Reset"), 0u);
}

TEST_F(HubTest, AResizeWithoutAnActiveViewportOnlyRecordsTheSize) {
    auto& memory = Start();
    QV.eventHandlers.ResizeWindow(400, 300);
    EXPECT_EQ(QV.currentMode.screenWidth, 400);
    EXPECT_EQ(memory.Log().Count("Reset"), 0u);
}

} // namespace
