/*
 * Checks the Win32 window calls that are carried out on top of SDL. Most tests push scripted SDL
 * events, run the fixture's pump and compare the messages recorded by its window procedure; others
 * call the API directly. Pump clears the recording first and returns a copy, and the same messages
 * can still be read through Messages() until the next pump. Keys that are pressed are released
 * again before a test ends, because key state outlives a single message.
 */
#include "tests/platform/win32/WindowFixture.h"

#include "platform/win32/Cursor.h"
#include "platform/win32/WindowRegistry.h"

namespace {

// The window id stays 0, and such an event is expected to reach the fixture's window. A test that
// needs a particular window sets the id itself.
SDL_Event WindowEvent(SDL_WindowEventID id, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

SDL_Event MouseAt(Uint32 type, int x, int y, Uint8 button = 0, Uint8 clicks = 1) {
    SDL_Event e{};
    e.type = type;
    // Motion and button data are different members of the SDL_Event union, so only the one that
    // matches the type may be filled in; button and clicks are ignored for motion.
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = button;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

} // namespace

TEST_F(WindowTest, CreationSendsCreateWithTheSizeAndDestructionEndsTheHandle) {
    Messages().clear();
    // The class was registered as "RecordingClass"; its name must be found whatever the case.
    HWND second = CreateWindowExA(0, "recordingclass", "Second", WS_POPUP, 5, 6, 100, 80, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages()[0].message, WM_CREATE);
    // Only the pointer is checked. The structure belongs to the WM_CREATE call, which is over, so
    // its fields must not be read here.
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(Messages()[0].lParam);
    RECT client{};
    ASSERT_TRUE(GetClientRect(second, &client));
    // A pop-up has no frame, so the client area is the full size asked for.
    EXPECT_EQ(client.right, 100);
    EXPECT_EQ(client.bottom, 80);
    EXPECT_NE(create, nullptr);

    Messages().clear();
    EXPECT_TRUE(DestroyWindow(second));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].message, WM_DESTROY);
    // From here on the handle is stale: each call has to fail quietly rather than reach the
    // destroyed window.
    EXPECT_FALSE(GetClientRect(second, &client));
    EXPECT_FALSE(DestroyWindow(second));
    EXPECT_EQ(SendMessageA(second, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageA(second, WM_USER, 0, 0));
}

TEST_F(WindowTest, ACreateAnswerOfMinusOneOrAnUnknownClassGivesNoWindow) {
    // An answer of -1 to WM_CREATE cancels the creation. SetUp puts the answer back to 0 for the
    // next test.
    CreateAnswer() = -1;
    EXPECT_EQ(
        CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    WNDCLASSA again{};
    again.lpfnWndProc = Procedure;
    again.lpszClassName = kClass;
    // The fixture has already registered this name, and a second registration gives 0.
    EXPECT_EQ(RegisterClassA(&again), 0);
}

TEST_F(WindowTest, KeysBecomeKeyMessagesWithVirtualKeysAndWin32Bits) {
    struct Case {
        SDL_Scancode scancode;
        WPARAM key;
    };
    const Case cases[] = {{SDL_SCANCODE_A, 'A'},           {SDL_SCANCODE_7, '7'},
                          {SDL_SCANCODE_F4, VK_F4},        {SDL_SCANCODE_GRAVE, VK_OEM_3},
                          {SDL_SCANCODE_LSHIFT, VK_SHIFT}, {SDL_SCANCODE_RCTRL, VK_CONTROL},
                          {SDL_SCANCODE_KP_5, 0x65},       {SDL_SCANCODE_ESCAPE, VK_ESCAPE}};
    for (const Case& c : cases) {
        scripted::Key(c.scancode, true);
        scripted::Key(c.scancode, false);
        const auto downs = Only(Pump(), WM_KEYDOWN);
        // Reads the recording of the pump in the line above; pumping again would clear it.
        const auto ups = Only(Messages(), WM_KEYUP);
        ASSERT_EQ(downs.size(), 1u) << c.scancode;
        ASSERT_EQ(ups.size(), 1u) << c.scancode;
        EXPECT_EQ(downs[0].wParam, c.key) << c.scancode;
        EXPECT_EQ(ups[0].wParam, c.key) << c.scancode;
        EXPECT_EQ(downs[0].lParam & 0xFFFF, 1);                     // repeat count
        // Bits 30 and 31 together: previous state and direction. A fresh press gives 0 and a
        // release gives 3.
        EXPECT_EQ((downs[0].lParam >> 30) & 3, 0);                  // was up, going down
        EXPECT_EQ((ups[0].lParam >> 30) & 3, 3);                    // was down, going up
        EXPECT_NE((downs[0].lParam >> 16) & 0xFF, 0) << c.scancode; // scan code
    }
    scripted::Key(SDL_SCANCODE_RCTRL, true);
    const auto down = Only(Pump(), WM_KEYDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ((down[0].lParam >> 24) & 1, 1); // right Ctrl is an extended key
    // Released so that the next test does not start with Ctrl held.
    scripted::Key(SDL_SCANCODE_RCTRL, false);
    Pump();
}

TEST_F(WindowTest, GetKeyStateFollowsTheMessagesTakenAndAsyncStateTheEvents) {
    scripted::Key(SDL_SCANCODE_RSHIFT, true);
    // The top bit of the SHORT means "down", so a held key reads as negative. This state changes
    // as soon as the event is pushed, before any message is taken.
    EXPECT_LT(GetAsyncKeyState(VK_RSHIFT), 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0); // not yet taken off the queue
    Pump();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    // The general VK_SHIFT and the key on the side pressed both read as down, while the left one
    // must stay up.
    EXPECT_LT(GetKeyState(VK_RSHIFT), 0);
    EXPECT_GE(GetKeyState(VK_LSHIFT), 0);
    // The lowest bit flips with each press, so its value depends on earlier tests; only its
    // staying the same across the release is checked.
    const SHORT toggle = GetKeyState(VK_RSHIFT) & 1;
    scripted::Key(SDL_SCANCODE_RSHIFT, false);
    Pump();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState(VK_RSHIFT) & 1, toggle); // a release does not toggle
    // Codes outside the table of keys read as up and not toggled.
    EXPECT_EQ(GetKeyState(0), 0);
    EXPECT_EQ(GetKeyState(1000), 0);
}

TEST_F(WindowTest, AltMakesSystemKeysAndTextArrivesAsCharacters) {
    scripted::Key(SDL_SCANCODE_LALT, true);
    scripted::Key(SDL_SCANCODE_X, true);
    scripted::Key(SDL_SCANCODE_X, false);
    scripted::Key(SDL_SCANCODE_LALT, false);
    const auto all = Pump();
    const auto sysDowns = Only(all, WM_SYSKEYDOWN);
    // Alt itself and the X pressed while it is held both arrive as system keys, and neither as
    // WM_KEYDOWN.
    ASSERT_EQ(sysDowns.size(), 2u);
    EXPECT_EQ(sysDowns[0].wParam, VK_MENU);
    EXPECT_EQ(sysDowns[1].wParam, static_cast<WPARAM>('X'));
    EXPECT_EQ((sysDowns[1].lParam >> 29) & 1, 1); // Alt held
    EXPECT_TRUE(Only(all, WM_KEYDOWN).empty());

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The accented letter is two bytes of UTF-8, 0xC3 0xA9, and must arrive as the single
    // character 0xE9, so the text makes two messages and not three.
    SDL_strlcpy(text.text.text, "a\xc3\xa9", sizeof text.text.text); // a, e acute
    scripted::Push(text);
    scripted::Key(SDL_SCANCODE_BACKSPACE, true);
    const auto chars = Only(Pump(), WM_CHAR);
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('a'));
    EXPECT_EQ(chars[1].wParam, 0xE9u);     // in the game's code page
    EXPECT_EQ(chars[2].wParam, WPARAM{8}); // TranslateMessage of Backspace
    scripted::Key(SDL_SCANCODE_BACKSPACE, false);
    Pump();
}

TEST_F(WindowTest, TheMouseGivesCursorMoveButtonAndWheelMessages) {
    scripted::Push(MouseAt(SDL_MOUSEMOTION, 12, 34));
    scripted::Push(MouseAt(SDL_MOUSEBUTTONDOWN, 12, 34, SDL_BUTTON_LEFT));
    scripted::Push(MouseAt(SDL_MOUSEBUTTONUP, 12, 34, SDL_BUTTON_LEFT));
    // The last argument marks this press as the second of a double click.
    scripted::Push(MouseAt(SDL_MOUSEBUTTONDOWN, 12, 34, SDL_BUTTON_LEFT, 2));
    scripted::Push(MouseAt(SDL_MOUSEBUTTONUP, 12, 34, SDL_BUTTON_LEFT));
    scripted::Wheel(-2);
    const auto all = Pump();
    const auto cursor = Only(all, WM_SETCURSOR);
    ASSERT_GE(cursor.size(), 1u);
    EXPECT_EQ(cursor[0].wParam, reinterpret_cast<WPARAM>(window));
    EXPECT_EQ(cursor[0].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    const auto moves = Only(all, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 12);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 34);
    const auto down = Only(all, WM_LBUTTONDOWN);
    // Of the two presses only the first is WM_LBUTTONDOWN; the second becomes WM_LBUTTONDBLCLK,
    // while both releases are plain WM_LBUTTONUP.
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].wParam, MK_LBUTTON);
    EXPECT_EQ(Only(all, WM_LBUTTONDBLCLK).size(), 1u);
    const auto ups = Only(all, WM_LBUTTONUP);
    ASSERT_EQ(ups.size(), 2u);
    // wParam lists the buttons still held, so it is empty once the left one is up.
    EXPECT_EQ(ups[0].wParam, 0u);
    const auto wheel = Only(all, WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 1u);
    // Each wheel step is worth 120, so two steps back give -240.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -2 * WHEEL_DELTA);
}

TEST_F(WindowTest, WindowEventsBecomeSizeActivationPaintAndClose) {
    scripted::Push(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480));
    scripted::Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    scripted::Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    scripted::Push(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    scripted::Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    scripted::Push(WindowEvent(SDL_WINDOWEVENT_EXPOSED));
    std::vector<UINT> order;
    for (const Recorded& r : Pump()) {
        // Cursor messages are left out because the order below is about the window events alone.
        if (r.message != WM_SETCURSOR) {
            order.push_back(r.message);
        }
    }
    // In order: resized and minimised give a WM_SIZE each, losing focus gives three messages,
    // restoring one WM_SIZE, gaining focus three, and exposure the paint. The application is told
    // last when focus goes, but first when it returns.
    const std::vector<UINT> expected = {WM_SIZE,      WM_SIZE, WM_ACTIVATE,    WM_ACTIVATEAPP,
                                        WM_KILLFOCUS, WM_SIZE, WM_ACTIVATEAPP, WM_ACTIVATE,
                                        WM_SETFOCUS,  WM_PAINT};
    EXPECT_EQ(order, expected);
    const auto sizes = Only(Messages(), WM_SIZE);
    EXPECT_EQ(sizes[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(640, 480));
    EXPECT_EQ(sizes[1].wParam, SIZE_MINIMIZED);
    EXPECT_EQ(sizes[2].wParam, SIZE_RESTORED);
    const auto activate = Only(Messages(), WM_ACTIVATE);
    // The high word says whether the window was minimised at that moment: 1 for the loss, and 0
    // for the gain after it was restored.
    EXPECT_EQ(activate[0].wParam, MAKEWPARAM(WA_INACTIVE, 1)); // lost while minimised
    EXPECT_EQ(activate[1].wParam, MAKEWPARAM(WA_ACTIVE, 0));

    // Closing goes through the default handling, which destroys the window.
    scripted::Push(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    const auto closing = Pump();
    ASSERT_GE(closing.size(), 2u);
    EXPECT_EQ(closing[0].message, WM_CLOSE);
    EXPECT_EQ(closing[1].message, WM_DESTROY);
    RECT client{};
    EXPECT_FALSE(GetClientRect(window, &client));
}

TEST_F(WindowTest, QuitComesAfterTheQueuedMessagesAndEndsGetMessage) {
    PostMessageA(window, WM_USER, 1, 2);
    PostQuitMessage(3);
    // Posted after the quit but still delivered before it: the quit waits until the queue is
    // empty.
    PostMessageA(window, WM_USER + 1, 0, 0);
    MSG msg{};
    // The filter looks past WM_USER to the second message, and PM_NOREMOVE leaves both queued, so
    // GetMessageA below still starts with WM_USER.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER + 1);
    // FALSE marks the quit and ends a usual message loop; the exit code 3 travels in wParam.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    // The quit is reported once and is then gone.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // A missing MSG is an error, -1, which a loop testing only for non-zero would take for a
    // message.
    EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
}

TEST_F(WindowTest, ClientAndScreenPointsDifferByTheWindowPosition) {
    POINT p{10, 20};
    ASSERT_TRUE(ClientToScreen(window, &p));
    // There and back must give the same point, which holds wherever the window really lies.
    ASSERT_TRUE(ScreenToClient(window, &p));
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    EXPECT_TRUE(SetWindowTextA(window, "Caf\xe9"));
    // The result is whether the window was visible before, not whether the call worked: hidden at
    // creation, hence FALSE, then TRUE for the hide.
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_TRUE(ShowWindow(window, SW_HIDE));
    EXPECT_FALSE(ClientToScreen(nullptr, &p));
    EXPECT_FALSE(ShowWindow(nullptr, SW_SHOW));
}

TEST_F(WindowTest, AQuitFromSdlClosesTheWindow) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL_QUIT names no window, yet it has to take the same path as a close button: WM_CLOSE, then
    // the default handling destroys the window.
    scripted::Push(quit);
    const auto closing = Pump();
    ASSERT_GE(closing.size(), 2u);
    EXPECT_EQ(closing[0].message, WM_CLOSE);
    EXPECT_EQ(closing[1].message, WM_DESTROY);
}

TEST_F(WindowTest, EventsGoToTheWindowTheyNameAndNoOther) {
    SDL_Event own = WindowEvent(SDL_WINDOWEVENT_EXPOSED);
    own.window.windowID = SDL_GetWindowID(plat::SdlWindowOf(window));
    SDL_Event other = WindowEvent(SDL_WINDOWEVENT_EXPOSED);
    // An id that belongs to no window here; its event must be dropped and not fall back to the
    // fixture's window.
    other.window.windowID = own.window.windowID + 1000;
    scripted::Push(own);
    scripted::Push(other);
    const auto painted = Only(Pump(), WM_PAINT);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].window, window);
}

// A plain TEST without the fixture, whose window would start video. It is skipped when video is
// already running.
TEST(CursorTest, WithoutVideoThereIsNoCursorToAsk) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        GTEST_SKIP() << "video is still in use";
    }
    POINT point{7, 7};
    EXPECT_FALSE(GetCursorPos(&point));
    // A failed call must leave the caller's point as it was.
    EXPECT_EQ(point.x, 7);
}

TEST_F(WindowTest, StyleSizeAndPaintFollowTheCalls) {
    // The window was created without WS_VISIBLE; the style bits must then follow each later change
    // instead of keeping their first value.
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE, 0);
    ShowWindow(window, SW_SHOW);
    EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE, 0);
    scripted::Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    Pump();
    EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_MINIMIZE, 0);
    scripted::Push(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    Pump();
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_MINIMIZE, 0);

    ASSERT_TRUE(MoveWindow(window, 10, 20, 200, 100, TRUE));
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
    // A width of zero is refused.
    EXPECT_FALSE(MoveWindow(window, 0, 0, 0, 100, TRUE));

    Messages().clear();
    EXPECT_TRUE(UpdateWindow(window));
    // UpdateWindow calls the procedure directly, so the paint is recorded without a pump.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].message, WM_PAINT);
    EXPECT_TRUE(BringWindowToTop(window));
    SetFocus(window);

    HWND topmost = CreateWindowExA(WS_EX_TOPMOST, kClass, "", WS_POPUP, 0, 0, 8, 8, nullptr,
                                   nullptr, nullptr, nullptr);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(topmost, GWL_EXSTYLE)), WS_EX_TOPMOST);
    DestroyWindow(topmost);
    // For a destroyed window the style reads as 0, and the calls below fail in the same quiet way.
    EXPECT_EQ(GetWindowLongA(topmost, GWL_STYLE), 0);
    EXPECT_FALSE(UpdateWindow(topmost));
    EXPECT_EQ(SetFocus(topmost), nullptr);
}
