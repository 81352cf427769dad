// The multiplayer windows driven as a player drives them, with mouse and
// text events in SDL's queue on the memory device: from the main menu's
// Multiplayer button to the session window, hosting with a typed name and
// port, and leaving back to the main menu.
#include "game/app/core/Startup.h"
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/system/CommandLine.h"
#include "game/gui/SLayout.h"
#include "game/net/MpNetSession.h"
#include "platform/win32/WindowRegistry.h"
#include "tests/game/app/core/AppFixture.h"
#include "tests/support/TestChild.h"

#include <MyGUI_ListBox.h>
#include <MyGUI_MultiListBox.h>
#include <SDL.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <functional>

namespace {

// A UDP port free at the moment of asking, for the session to host on.
uint16_t FreeUdpPort() {
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(socket);
    return ntohs(address.sin_port);
}

class MultiplayerWindowsTest : public AppTest {
protected:
    static SLayout& Top() { return *App.layoutRegistry->manager->layouts.front(); }
    static MyGUI::Widget* Find(const std::string& name) {
        MyGUI::Widget* widget = Top().FirstRoot()->findWidget(name);
        EXPECT_NE(widget, nullptr) << name << " in " << Top().fileName;
        return widget;
    }

    void PushButton(Uint32 type, int x, int y) const {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = window;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
    // A move to the widget's middle, a press and a release there.
    void Click(const std::string& name) const {
        MyGUI::Widget* widget = Find(name);
        ASSERT_NE(widget, nullptr);
        const MyGUI::IntCoord at = widget->getAbsoluteCoord();
        const int x = at.left + at.width / 2;
        const int y = at.top + at.height / 2;
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.windowID = window;
        move.motion.x = x;
        move.motion.y = y;
        SDL_PushEvent(&move);
        PushButton(SDL_MOUSEBUTTONDOWN, x, y);
        PushButton(SDL_MOUSEBUTTONUP, x, y);
    }
    // Clicks the edit box, then types the letters and digits into it: per
    // character a key down, its text and a key up, as SDL reports typing.
    // The keys reach the GUI at the start of the pass after their messages,
    // so two passes run before the next click.
    void Type(const std::string& name, const std::string& text) const {
        Click(name);
        for (const char c : text) {
            const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.windowID = window;
            key.key.keysym.sym = lower;
            key.key.keysym.scancode =
                std::isdigit(static_cast<unsigned char>(c))
                    ? (c == '0' ? SDL_SCANCODE_0
                                : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1')))
                    : static_cast<SDL_Scancode>(SDL_SCANCODE_A + (lower - 'a'));
            SDL_PushEvent(&key);
            SDL_Event typed{};
            typed.type = SDL_TEXTINPUT;
            typed.text.windowID = window;
            typed.text.text[0] = c;
            SDL_PushEvent(&typed);
            key.type = SDL_KEYUP;
            SDL_PushEvent(&key);
        }
        ASSERT_TRUE(App.RunPass());
        ASSERT_TRUE(App.RunPass());
    }
    // Runs passes until the condition holds; false after 200 passes.
    static bool RunUntil(const std::function<bool()>& done) {
        for (int pass = 0; pass < 200; ++pass) {
            if (!App.RunPass())
                return false;
            if (done())
                return true;
        }
        return done();
    }
    static std::function<bool()> Showing(const std::string& layout) {
        return [layout] { return Top().fileName == layout + ".layout"; };
    }

    Uint32 window = 0;
};

} // namespace

TEST_F(MultiplayerWindowsTest, HostingFromTheMainMenuListsTheHostAndLeaveReturnsToTheMenu) {
    if (!InOwnProcess("MultiplayerWindowsTest.*", dir.path()))
        return;
    ASSERT_NO_FATAL_FAILURE(StartGame());
    window = SDL_GetWindowID(plat::SdlWindowOf(App.mainWnd));
    ASSERT_TRUE(App.RunPass());

    Click("Multiplayer");
    ASSERT_TRUE(RunUntil(Showing("MultiplayerSelect")));
    Click("Host");
    ASSERT_TRUE(RunUntil(Showing("MultiplayerSession")));
    const std::string port = std::to_string(FreeUdpPort());
    Type("Name", "Hana");
    Type("Port", port);
    std::string typed;
    EXPECT_EQ(App.variables->GetText("$plyrname", typed), "Hana");
    EXPECT_EQ(App.variables->GetText("$gameport", typed), port);
    Click("Host");
    ASSERT_TRUE(RunUntil([] { return TheMpSession != nullptr; }));

    const MpNetSession& session = *TheMpSession;
    EXPECT_TRUE(session.local.host);
    ASSERT_EQ(session.players.size(), 1u);
    EXPECT_EQ(session.players[0].name, "Hana");
    EXPECT_EQ(std::to_string(session.peer.Port()), port);
    // One row per player: the name and share in the first column (picked
    // into "$listplyrs", as the kick command reads it), then the officer.
    auto* players = Find("Players")->castType<MyGUI::MultiListBox>();
    ASSERT_EQ(players->getItemCount(), 1u);
    EXPECT_EQ(players->getSubItemNameAt(0, 0).asUTF8(), "Hana(100)");
    EXPECT_EQ(players->getSubItemNameAt(1, 0).asUTF8(), "Select Scenario");
    auto* messages = Find("Chat")->castType<MyGUI::ListBox>();
    EXPECT_NE(messages->findItemIndexWith("Server Started..."), MyGUI::ITEM_NONE);

    Click("Leave");
    ASSERT_TRUE(RunUntil(Showing("mainmenu")));
    EXPECT_EQ(TheMpSession, nullptr);
    App.Shutdown();
    ShutdownGameEnvironment();
    CommandLineText.clear();
    CommandLineArgs.clear();
}
