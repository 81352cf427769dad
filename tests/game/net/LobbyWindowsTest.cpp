// The lobby's layout windows clicked and typed into on the headless GUI, with
// the built lobby library against a chat server of its own; the other player
// is a second client of the library's code. The windows' commands run through
// the screen interpreter and the command queue as in the game.
#include "LobbyPeer.h"
#include "LobbyPump.h"
#include "ProsodyServer.h"
#include "vux_lobby.h"

#include "game/app/gui/MsgBoxMgr.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/gui/SLayout.h"
#include "game/net/LobbyClient.h"
#include "game/net/MpScreenFacade.h"
#include "tests/game/app/gui/GuiFixture.h"

#include <MyGUI_Button.h>
#include <MyGUI_EditBox.h>
#include <MyGUI_ListBox.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>

namespace {

// One chat server serves the whole suite, while each test has its own GUI and its own second
// client. Log-ons are asynchronous, so the tests act by a click and then pump until the expected
// window, list entry or event shows up.
class LobbyWindows : public GuiTest {
protected:
    static void SetUpTestSuite() { server = std::make_unique<ProsodyServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        GuiTest::SetUp();
        // A server that could not start skips the test instead of failing it. The body then does
        // not run, but TearDown still does.
        if (!server->Failure().empty())
            GTEST_SKIP() << server->Failure();
        // The game's own services: window commands reach the screen interpreter.
        InstallGuiServices(nullptr);
        // The rule defines hold no loaded table here, so the one key needed is copied from the
        // content file. TearDown clears the table again, as it is shared between tests.
        IniSetString(RuleDefines, "Defines", "PasswordScreen", ContentDefine("PasswordScreen"));
        variables.SetText("$lobbyserverhost", server->Host());
        // A stand-in for the multiplayer choice the log-on window is opened from.
        WriteLayout("MultiplayerSelect", "Back", {});
        StartGui();
        App.layoutRegistry->SwitchLayout("LobbyLogon");
    }
    void TearDown() override {
        // The game's log is printed only for a failed test, and before the shutdown steps.
        if (HasFailure())
            std::cerr << LogText();
        // The lobby is closed while the GUI its windows live in still exists.
        LobbyShutdown(false);
        RuleDefines.clear();
        GuiTest::TearDown();
    }

    // The value of the key in the content's rule defines.
    static std::string ContentDefine(const std::string& key) {
        std::ifstream in(std::string(VUX_CONTENT_DIR) + "/Base/Logistics/defines.ini");
        for (std::string line; std::getline(in, line);) {
            // The equals sign belongs to the comparison, so a longer key with the same beginning
            // does not match. The line "PasswordScreen=abc" gives "abc"; sections are not looked
            // at, the first match wins and spaces are kept.
            if (line.starts_with(key + "="))
                return line.substr(key.size() + 1);
        }
        return {};
    }
    static MyGUI::Widget* Find(const std::string& name) {
        return Manager().layouts.front()->FirstRoot()->findWidget(name);
    }
    static std::string TopLayout() {
        return Manager().layouts.empty() ? std::string() : Manager().layouts.front()->fileName;
    }
    // The click lands in the middle of the rectangle: left 100 and width 51 give x = 100 + 25 =
    // 125. The move comes first so that the widget is under the pointer when the press arrives.
    static void ClickAt(const MyGUI::IntCoord& at) {
        const int32_t x = at.left + at.width / 2;
        const int32_t y = at.top + at.height / 2;
        Manager().InjectMouseMove(x, y, 0);
        Manager().InjectMousePress(x, y, 0);
        Manager().InjectMouseRelease(x, y, 0);
    }
    static void Click(const std::string& name) {
        MyGUI::Widget* widget = Find(name);
        ASSERT_NE(widget, nullptr) << name;
        ClickAt(widget->getAbsoluteCoord());
    }
    // Clicks into the edit box and types the text key by key.
    static void Type(const std::string& name, const std::string& text) {
        // The click gives the box the key focus; without it the keys would go elsewhere.
        Click(name);
        for (char c : text) {
            // The key code stays 0 and the text travels as the character alone. Each byte is sent
            // as one character, so only ASCII text comes out as written.
            Manager().InjectKeyPress(0, static_cast<uint16_t>(c));
            Manager().InjectKeyRelease(0);
        }
    }
    static std::vector<std::string> Items(const std::string& name) {
        std::vector<std::string> items;
        // The widget must exist and be a list box in the front layout. "Chat" therefore means the
        // lobby's list or the room's, depending on which window is on top.
        auto* list = Find(name)->castType<MyGUI::ListBox>();
        for (size_t i = 0; i < list->getItemCount(); ++i)
            items.push_back(list->getItemNameAt(i).asUTF8());
        return items;
    }
    static bool Lists(const std::string& name, const std::string& item) {
        const std::vector<std::string> items = Items(name);
        return std::find(items.begin(), items.end(), item) != items.end();
    }
    // The open message box's text, the box closed; empty without one.
    std::string TakeMessage() {
        if (OpenMessageBoxCount() == 0)
            return {};
        // The text is read from the variable "$msgtxt" and not from the box, so closing the box
        // first loses nothing.
        tools::MsgBoxMgr::getInstance().DropBoxes();
        std::string text;
        return variables.GetText("$msgtxt", text);
    }

    // Lets the game's library, its command queue and the other client work
    // until the condition holds, for at most ten seconds.
    bool Pump(const std::function<bool()>& done) {
        // The step given here runs the game's command queue on each turn. Window changes that
        // arrive as queued commands would not happen without it.
        return PumpLobby(other, done, [] { App.commandQueue.RunCommandQueue(true, false, 0); });
    }
    bool OtherGets(int event, int status, const std::string& text = "") {
        return Pump([&] { return other.Has(event, status, text); });
    }
    bool OtherLogsOn(const std::string& name) {
        return MakeAccountAndLogOn(other, server->Host(), name);
    }

    // Makes the account in the log-on window and waits for the lobby window.
    void CreateAccountAndLogOn(const std::string& name) {
        // The typed texts are checked in the variables straight after typing, without a confirming
        // key. The tick and the create button come last, as the log-on needs both password boxes
        // filled.
        Type("Name", name);
        Type("Password", kPassword);
        Type("PasswordCheck", kPassword);
        EXPECT_EQ(variables.GetText("$lobbyname", scratch), name);
        EXPECT_EQ(variables.GetText("$lobbypass", scratch), kPassword);
        Click("Remember");
        EXPECT_EQ(variables.GetNumber("#lobbysavepass"), 1);
        Click("CreateAccount");
        // The lobby object must exist as soon as the click returns; the log-on itself completes
        // during the pumping that follows.
        ASSERT_NE(TheLobby, nullptr);
        ASSERT_TRUE(Pump([&] { return TopLayout() == "Lobby.layout"; }));
        EXPECT_EQ(TakeMessage(), "#{IDS_MP_MSG_00002}");
        EXPECT_EQ(variables.GetNumber("#lobbylogged"), 1);
    }

    // This is static because it outlives the single test; SetUpTestSuite fills it before the first
    // SetUp reads it.
    static std::unique_ptr<ProsodyServer> server;
    LobbyPeer other;
    std::string scratch;
};

std::unique_ptr<ProsodyServer> LobbyWindows::server;

TEST_F(LobbyWindows, LogOnChatAndJoinAPasswordRoomByClicks) {
    ASSERT_EQ(TopLayout(), "LobbyLogon.layout");
    for (const char* secret : {"Password", "PasswordCheck"})
        EXPECT_TRUE(Find(secret)->castType<MyGUI::EditBox>()->getEditPassword()) << secret;
    // The other client is on the server first, so its name must reach the user list of someone who
    // logs on later.
    ASSERT_TRUE(OtherLogsOn("otto"));
    CreateAccountAndLogOn("gina");
    EXPECT_TRUE(Pump([&] { return Lists("Users", "otto"); }));

    Type("ChatLine", "hello");
    Click("Send");
    EXPECT_TRUE(OtherGets(kLobbyChatLine, 0, "gina: hello"));
    // Sending empties the input box.
    EXPECT_EQ(Find("ChatLine")->castType<MyGUI::EditBox>()->getCaption(), "");
    other.service.SendLobbyLine("hi gina");
    EXPECT_TRUE(Pump([&] { return Lists("Chat", "otto: hi gina"); }));

    other.service.CreateRoom("Keep", 4, "pw");
    ASSERT_TRUE(OtherGets(kLobbyRoomMade, 0));
    Click("Refresh");
    // Being listed is not being inside: the room shows in the list while the game's own room name
    // is still empty.
    ASSERT_TRUE(Pump([&] { return Lists("Rooms", "Keep") && TheLobby->room.empty(); }));
    EXPECT_EQ(Items("Rooms"), std::vector<std::string>{"Keep"});

    // The room asks for its password in a window of its own.
    auto* rooms = Find("Rooms")->castType<MyGUI::ListBox>();
    // Row 0 is the right one because the list was just checked to hold "Keep" alone.
    ClickAt(rooms->getWidgetByIndex(0)->getAbsoluteCoord());
    EXPECT_EQ(variables.GetText("$lobbyroomchoice", scratch), "Keep");
    Click("Join");
    ASSERT_TRUE(Pump([&] { return TopLayout() == "PasswordScreen.layout"; }));
    Click("Cancel");
    EXPECT_EQ(TopLayout(), "Lobby.layout");
    EXPECT_EQ(TheLobby->room, "") << "a room turned down is left";
    // Join is clicked again without a new click in the list, so the chosen room has to survive the
    // cancelled password window.
    Click("Join");
    ASSERT_TRUE(Pump([&] { return TopLayout() == "PasswordScreen.layout"; }));
    EXPECT_TRUE(Find("RoomPassword")->castType<MyGUI::EditBox>()->getEditPassword());
    Type("RoomPassword", "pw");
    Click("Enter");
    // The join is confirmed from the other side first: the server has told the second client
    // before the game's own window is looked at.
    ASSERT_TRUE(OtherGets(kLobbyRoomUserJoined, 0, "gina"));
    EXPECT_TRUE(Pump([&] { return TopLayout() == "LobbyRoom.layout"; }));

    Type("ChatLine", "ready");
    Click("Send");
    EXPECT_TRUE(OtherGets(kLobbyRoomLine, 0, "gina: ready"));
    // The same line also has to work in the other direction, with the room's chat list now being
    // the front layout's "Chat".
    other.service.SendRoomLine("go");
    EXPECT_TRUE(Pump([&] { return Lists("Chat", "otto: go"); }));

    Click("LeaveRoom");
    EXPECT_TRUE(OtherGets(kLobbyRoomUserLeft, 0, "gina"));
    EXPECT_TRUE(Pump([&] { return TopLayout() == "Lobby.layout" && TheLobby->room.empty(); }));
    EXPECT_EQ(Items("Rooms"), std::vector<std::string>{"Keep"})
        << "the lobby window kept its lists under the room";

    Click("Leave");
    // Leaving destroys the lobby object within the click, so no pumping is needed before this
    // check. TheLobby must not be used after it.
    EXPECT_EQ(TheLobby, nullptr);
    EXPECT_TRUE(OtherGets(kLobbyUserLeft, 0, "gina"));
    EXPECT_EQ(TopLayout(), "MultiplayerSelect.layout");

    EXPECT_EQ(GuiLogText().find("Error"), std::string::npos);
    // The log must hold neither the typed password nor a complaint about a missing lobby text or
    // list.
    for (const char* fault : {kPassword, "Language Tag not found: #{IDS_LOBBY", "List not found"})
        EXPECT_EQ(LogText().find(fault), std::string::npos) << fault;
    // The remember tick was set during log-on, yet the saved settings must not contain the
    // password as it was typed.
    SaveIni(GameSettings, dir.path() + "/settings.ini");
    std::ifstream in(dir.path() + "/settings.ini");
    const std::string settings{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(settings.find(kPassword), std::string::npos);
}

TEST_F(LobbyWindows, ARoomCreatedInTheLobbyOpensTheRoomWindow) {
    ASSERT_TRUE(OtherLogsOn("olga"));
    CreateAccountAndLogOn("hans");
    EXPECT_TRUE(Find("RoomPassword")->castType<MyGUI::EditBox>()->getEditPassword());
    // The password box is left empty, which is why the other client can enter below with an empty
    // password.
    Type("RoomName", "Hill");
    Type("RoomSize", "3");
    Click("CreateRoom");
    // The room window opens within the click, before the server has answered. The member list
    // fills only while pumping.
    ASSERT_EQ(TopLayout(), "LobbyRoom.layout");
    ASSERT_TRUE(Pump([&] { return Lists("Members", "hans"); }));
    EXPECT_TRUE(TheLobby->host);
    EXPECT_EQ(Items("Members"), std::vector<std::string>{"hans"});

    other.service.EnterRoom("Hill", "");
    ASSERT_TRUE(OtherGets(kLobbyRoomEntered, 0));
    EXPECT_TRUE(Pump([&] { return Lists("Members", "olga"); }));
    Click("LeaveRoom");
    // Leaving must also drop the host mark, or the next room entered would start with it set.
    EXPECT_TRUE(Pump([&] { return TopLayout() == "Lobby.layout" && !TheLobby->host; }));
}

} // namespace
