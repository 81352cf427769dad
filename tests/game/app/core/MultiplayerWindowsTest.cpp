// The multiplayer windows driven as players drive them, by clicks and keys
// through the main window's message pump, headless on the memory device:
// from the main menu's Multiplayer button to the session window, hosting and
// leaving; a host and a client process from their main menus through the
// session window (both players listed, chat, scenario, officers) into the
// launched battle, which the client leaves by its battle menu while the host
// plays on; and on the OpenGL device the host's session window drawn with
// both players listed.
#include "game/app/core/Startup.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/gui/CMGTree.h"
#include "game/gui/SLayout.h"
#include "game/gui/TreeControl.h"
#include "game/net/MpNetSession.h"
#include "platform/win32/Path.h"
#include "platform/win32/WindowRegistry.h"
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/game/app/core/AppFixture.h"
#include "tests/game/app/core/PlayerRoad.h"
#include "tests/support/InProcessGame.h"
#include "tests/support/ScreenshotPixels.h"
#include "tests/support/ScriptedInput.h"
#include "tests/support/TestChild.h"

#include <MyGUI_ListBox.h>
#include <MyGUI_MultiListBox.h>
#include <SDL.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using namespace scripted;

// Set in the client process: "<host's port>:<battle|shot>:<shared folder>".
constexpr const char* kClientVariable = "VUX_MP_WINDOWS_CLIENT";
// Passes a peer waits at most for the other; each waits up to 1 ms for a
// packet while a session is open.
constexpr int kPeerPasses = 3000;
constexpr int kShotWidth = 1024;
constexpr int kShotHeight = 768;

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

MyGUI::ListBox* ListWidget(const std::string& name) {
    MyGUI::Widget* widget = PlayerRoad::LayoutWidget(name);
    return widget ? widget->castType<MyGUI::ListBox>(false) : nullptr;
}

// The shown rows of the list box; empty when it is not shown.
std::vector<std::string> ListRows(const std::string& name) {
    std::vector<std::string> rows;
    if (const MyGUI::ListBox* list = ListWidget(name))
        for (size_t row = 0; row < list->getItemCount(); ++row)
            rows.push_back(list->getItemNameAt(row).asUTF8());
    return rows;
}

bool ListShows(const std::string& name, const std::string& row) {
    const std::vector<std::string> rows = ListRows(name);
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// The session window's player rows, each its two columns joined by '|'.
std::vector<std::string> PlayerRows() {
    std::vector<std::string> rows;
    MyGUI::Widget* widget = PlayerRoad::LayoutWidget("Players");
    auto* list = widget ? widget->castType<MyGUI::MultiListBox>(false) : nullptr;
    for (size_t row = 0; list && row < list->getItemCount(); ++row)
        rows.push_back(list->getSubItemNameAt(0, row).asUTF8() + "|" +
                       list->getSubItemNameAt(1, row).asUTF8());
    return rows;
}

// Whether the player rows are two, of these names in this order.
bool ListsPlayers(const std::string& first, const std::string& second) {
    const std::vector<std::string> rows = PlayerRows();
    return rows.size() == 2 && rows[0].rfind(first + "(", 0) == 0 &&
           rows[1].rfind(second + "(", 0) == 0;
}

// Whether the session's player entry has chosen an officer.
bool HasOfficer(size_t player) {
    return TheMpSession && player < TheMpSession->players.size() &&
           TheMpSession->players[player].key.levels[0] != 0;
}

// Whether the player's row names an officer rather than an address with its
// port.
bool OfficerNamed(size_t player) {
    const std::vector<std::string> rows = PlayerRows();
    if (player >= rows.size())
        return false;
    const std::string officer = rows[player].substr(rows[player].find('|') + 1);
    return !officer.empty() && officer.find(':') == std::string::npos;
}

// The game of this process as a script drives it: with a session open, a
// pass first waits up to 1 ms for a packet of the other process, which the
// session takes as the frame would.
class SessionRoad : public PlayerRoad {
public:
    bool Pass() override {
        if (TheMpSession)
            MpReceivePackets(*TheMpSession, 1);
        return PlayerRoad::Pass();
    }

    // Runs passes until the condition holds, at most kPeerPasses.
    bool Until(const std::function<bool()>& done) {
        for (int pass = 0; pass < kPeerPasses && !done(); ++pass)
            if (!Pass())
                return false;
        return done();
    }
};

// A chat line typed and sent with Enter.
std::string Say(SessionRoad& road, const std::string& text) {
    if (std::string failure = TypeInto(road, "ChatLine", text); !failure.empty())
        return failure;
    return RunScript(road, {PressKey(SDL_SCANCODE_RETURN), WaitFrames(1)});
}

// The officer tree's shown rows, by the officer's key.
std::vector<MyGUI::TreeControlItem*> OfficerRows() {
    MyGUI::Widget* widget = PlayerRoad::LayoutWidget("Officers");
    auto* tree = widget ? widget->castType<MyGUI::TreeControl>(false) : nullptr;
    std::vector<MyGUI::TreeControlItem*> rows;
    if (tree)
        for (MyGUI::TreeControlItem* row : tree->getItemWidgets())
            if (row->getVisible() && row->getNode())
                rows.push_back(row);
    return rows;
}

// Clicks the first shown officer row whose key passes the test, then Take
// Officer; empty when that went through, else what went wrong.
std::string TakeOfficer(SessionRoad& road, const std::function<bool(const std::string&)>& test) {
    std::string keys;
    for (MyGUI::TreeControlItem* row : OfficerRows()) {
        const std::string key = TreeNodeValue(row->getNode());
        keys += " '" + key + "'";
        if (key.empty() || !test(key))
            continue;
        const MyGUI::IntCoord at = row->getAbsoluteCoord();
        ClickAt(road, at.left + at.width / 2, at.top + at.height / 2);
        return RunScript(road, {ExpectVariable("$mpofficerID", key), ClickOn("TakeOfficer")});
    }
    return "no officer row to take among" + keys;
}

std::string LogText() {
    GameLogFile.Flush();
    std::ifstream in(plat::ResolvePath(GameLogPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A marker file by which one process tells the other it got somewhere.
void Mark(const std::string& folder, const std::string& name) {
    std::ofstream(folder + "/" + name) << name;
}
bool Marked(const std::string& folder, const std::string& name) {
    return std::filesystem::exists(folder + "/" + name);
}

// From the main menu into the session window by the select window's button.
void OpenSessionWindow(SessionRoad& road, const std::string& button) {
    const std::vector<Step> steps = {
        ExpectLayout("mainmenu"),           ClickOn("Multiplayer"),
        ExpectLayout("MultiplayerSelect"),  ClickOn(button),
        ExpectLayout("MultiplayerSession"),
    };
    ASSERT_EQ(RunScript(road, steps), "");
}

// The session window's picture: the player list's rows drawn and the
// window's frame in its skin colour.
class SessionShot {
public:
    explicit SessionShot(std::vector<uint32_t> pixels) : pixels_(std::move(pixels)) {}

    // Pixels of the list's text colour (light on the dark list) in the row
    // of the player column.
    int PlayerGlyphs(int row) const {
        constexpr int kLineHeight = 20, kListInset = 2, kHeaderHeight = 20, kColumn = 180;
        const MyGUI::IntCoord list = PlayerRoad::LayoutWidget("Players")->getAbsoluteCoord();
        const int top = list.top + kListInset + kHeaderHeight + row * kLineHeight;
        int count = 0;
        for (int y = top; y < top + kLineHeight && y < list.bottom() - kListInset; ++y)
            for (int x = list.left + kListInset; x < list.left + kColumn; ++x) {
                const uint32_t pixel = At(x, y);
                count += ((pixel >> 16) & 0xFF) > 160 && ((pixel >> 8) & 0xFF) > 160 ? 1 : 0;
            }
        return count;
    }

    // Whether strips of the window's left and right frame, at the height of
    // the name label, are all of that colour (the right one takes in no
    // colour of the skin picture's parts beside the panel).
    bool FrameIs(uint32_t colour) const {
        const MyGUI::IntCoord window =
            PlayerRoad::LayoutWidget("MultiplayerSession")->getAbsoluteCoord();
        for (int y = window.top + 90; y < window.top + 130; ++y)
            for (int x :
                 {window.left + 4, window.left + 15, window.right() - 16, window.right() - 1})
                if (At(x, y) != colour)
                    return false;
        return true;
    }

    // Whether the page box, with no page chosen yet, is plain white to its
    // edges (its skin stretched from a few texels, none from a neighbour).
    bool PageIsWhite() const {
        const MyGUI::IntCoord page = PlayerRoad::LayoutWidget("Intro")->getAbsoluteCoord();
        for (int y = page.top; y < page.bottom(); ++y)
            for (int x = page.left; x < page.right(); ++x)
                if (At(x, y) != 0xFFFFFF)
                    return false;
        return true;
    }

private:
    uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * kShotWidth + x]; }
    std::vector<uint32_t> pixels_;
};

// The window frame's colour (VUXKT_Skin.tga, the panel skin's border).
constexpr uint32_t kPanelFrame = 0x967850;

// The battle runs the host's choice from the exchange folder, with the
// battle bar.
void ExpectTheHostsBattle() {
    EXPECT_EQ(CurrentScenarioName, NetRoleName);
    EXPECT_EQ(TheMpSession ? TheMpSession->scenario : "", "Demo");
    EXPECT_TRUE(TheMpSession && TheMpSession->inBattle);
}

// The window closed during the battle: the game ends, taking the battle
// and the session down.
void CloseTheWindow(SessionRoad& road) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_FALSE(road.Pass()) << "the window's close ends the game";
    EXPECT_FALSE(App.levelReady);
    EXPECT_EQ(TheMpSession, nullptr);
}

// The client's output for a failure message.
std::string ClientOutput(const std::string& shared) {
    std::ifstream in(shared + "/client.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The battle menu's Main Menu: the battle and the session end, the main menu
// shows.
void LeaveThroughTheBattleMenu(SessionRoad& road) {
    const std::vector<Step> steps = {ClickOn("BarMenu"), ExpectLayout("QuitGame"),
                                     ClickOn("QuitMainMenu"), ExpectLayout("mainmenu")};
    ASSERT_EQ(RunScript(road, steps), "");
    EXPECT_FALSE(App.levelReady);
    EXPECT_EQ(TheMpSession, nullptr);
}

// The other player left through its battle menu: the host, alone, plays on
// without a session, and its own battle menu opens and closes.
void PlayOnAlone(SessionRoad& road, const std::string& shared) {
    EXPECT_TRUE(road.Until([&] { return Marked(shared, "client_left") && !TheMpSession; }))
        << ClientOutput(shared);
    const int32_t left = CurrentGameTime;
    EXPECT_TRUE(road.Until([left] { return CurrentGameTime > left; })) << "the battle goes on";
    const std::vector<Step> steps = {ClickOn("BarMenu"), ExpectLayout("QuitGame"),
                                     ClickOn("QuitResume"), WaitFrames(1)};
    EXPECT_EQ(RunScript(road, steps), "") << LogText();
    EXPECT_FALSE(road.LayoutOpen("QuitGame"));
    EXPECT_TRUE(App.levelReady);
}

// The game ended, and with it a session a failed road left open.
void EndPeer() {
    if (TheMpSession)
        MpLeaveSession(false);
    EndGame();
}

// The client's half: from the main menu it joins the host on its port, sees
// both players, says hello and reads the host's answer; then takes an
// officer of the other side, reaches the battle and leaves it through the
// battle menu ("battle"), or stays until the host has left ("shot").
void PlayClient(const std::string& port, const std::string& mode, const std::string& shared) {
    SessionRoad road;
    ASSERT_NO_FATAL_FAILURE(OpenSessionWindow(road, "Join"));
    ASSERT_EQ(TypeInto(road, "Name", "Ann"), "");
    ASSERT_EQ(TypeInto(road, "Address", "127.0.0.1"), "");
    ASSERT_EQ(TypeInto(road, "Port", port), "");
    ASSERT_EQ(RunScript(road, {ClickOn("Join")}), "");
    ASSERT_TRUE(road.Until([] { return TheMpSession && ListsPlayers("Hana", "Ann"); }))
        << "players listed: " << PlayerRows().size();
    EXPECT_FALSE(TheMpSession->local.host);
    Mark(shared, "client_listed");
    if (mode == "shot") {
        EXPECT_TRUE(road.Until([] { return TheMpSession == nullptr; })) << "the host left";
        return;
    }
    ASSERT_EQ(Say(road, "hello"), "");
    ASSERT_TRUE(road.Until([] { return ListShows("Chat", "<Hana> welcome"); }));

    // The host's choice arrives with its files: the officers of its scenario.
    ASSERT_TRUE(road.Until([] { return !OfficerRows().empty() && HasOfficer(0); }));
    const char side = static_cast<char>(TheMpSession->players[0].key.levels[0] + 1);
    ASSERT_EQ(TakeOfficer(road, [side](const std::string& key) { return key[0] != side; }), "")
        << "an officer of the other side";
    ASSERT_TRUE(road.Until([] { return HasOfficer(1); }));
    EXPECT_TRUE(road.Until([] { return PlayerRows().size() == 2 && OfficerNamed(1); }));

    ASSERT_TRUE(road.Until([&] { return road.LayoutOpen("toolbar") && App.levelReady; }))
        << LogText();
    ExpectTheHostsBattle();
    Mark(shared, "client_in_battle");
    LeaveThroughTheBattleMenu(road);
    Mark(shared, "client_left");
}

// The host's half up to both players listed: from the main menu it hosts
// on the port and starts the client's process.
std::unique_ptr<TestChild> HostUntilTwoPlayers(SessionRoad& road, const std::string& mode,
                                               const std::string& shared) {
    const std::string port = std::to_string(FreeUdpPort());
    OpenSessionWindow(road, "Host");
    EXPECT_EQ(TypeInto(road, "Name", "Hana"), "");
    EXPECT_EQ(TypeInto(road, "Port", port), "");
    EXPECT_EQ(RunScript(road, {ClickOn("Host")}), "");
    EXPECT_TRUE(road.Until([] { return TheMpSession != nullptr; }));
    if (::testing::Test::HasFailure())
        return nullptr;
    auto client = std::make_unique<TestChild>("MultiplayerWindowsTest.ClientProcess",
                                              std::string(kClientVariable) + "=" + port + ":" +
                                                  mode + ":" + shared,
                                              shared + "/client.txt");
    EXPECT_TRUE(road.Until([&] {
        return ListsPlayers("Hana", "Ann") && Marked(shared, "client_listed");
    })) << "players listed: "
        << PlayerRows().size();
    return client;
}

// The host's half of the road into the battle.
void PlayHost(const std::string& shared) {
    SessionRoad road;
    std::unique_ptr<TestChild> client = HostUntilTwoPlayers(road, "battle", shared);
    ASSERT_TRUE(client && !::testing::Test::HasFailure()) << ClientOutput(shared);
    ASSERT_TRUE(road.Until([] { return ListShows("Chat", "<Ann> hello"); }))
        << ClientOutput(shared);
    ASSERT_EQ(Say(road, "welcome"), "");
    EXPECT_TRUE(ListShows("Chat", "<Hana> welcome")) << "the host's own line";
    const std::vector<std::string> rows = PlayerRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "Hana(100)<host>|") << "no officer yet, and no address of its own";
    EXPECT_NE(rows[1].find("|127.0.0.1:"), std::string::npos) << rows[1];

    // The chooser offers the built-in demo by a button of its own, the
    // others in its list; the choice closes it.
    const std::vector<Step> choose = {ClickOn("ChooseScenario"),
                                      ExpectLayout("MultiplayerScenarios"), ClickOn("ScenarioDemo"),
                                      WaitFrames(1)};
    ASSERT_EQ(RunScript(road, choose), "");
    EXPECT_FALSE(road.LayoutOpen("MultiplayerScenarios"));
    EXPECT_TRUE(road.LayoutOpen("MultiplayerSession"));
    ASSERT_TRUE(road.Until([] { return !OfficerRows().empty(); })) << LogText();
    EXPECT_EQ(TheMpSession->scenario, "Demo");
    ASSERT_EQ(TakeOfficer(road, [](const std::string&) { return true; }), "");
    ASSERT_TRUE(road.Until([] { return HasOfficer(0); }));
    ASSERT_TRUE(road.Until([] { return HasOfficer(1) && OfficerNamed(1); }))
        << ClientOutput(shared);
    EXPECT_TRUE(OfficerNamed(0)) << "the rows name the officers";

    ASSERT_EQ(RunScript(road, {ClickOn("Launch")}), "");
    ASSERT_TRUE(road.Until([&] { return road.LayoutOpen("toolbar") && App.levelReady; }))
        << LogText();
    ExpectTheHostsBattle();
    EXPECT_TRUE(road.Until([&] { return Marked(shared, "client_in_battle"); }))
        << ClientOutput(shared);
    PlayOnAlone(road, shared);
    CloseTheWindow(road);
    EXPECT_TRUE(client->Wait()) << ClientOutput(shared);
}

// The host's session window with both players, drawn and read back.
void ShootHost(const std::string& shared, const std::string& shots) {
    SessionRoad road;
    std::unique_ptr<TestChild> client = HostUntilTwoPlayers(road, "shot", shared);
    ASSERT_TRUE(client && !::testing::Test::HasFailure()) << ClientOutput(shared);
    ASSERT_EQ(RunScript(road, {WaitFrames(2)}), "");
    const SessionShot shot(ScreenshotPixels(shots, "session_", kShotWidth, kShotHeight));
    EXPECT_GT(shot.PlayerGlyphs(0), 40) << "the host's row";
    EXPECT_GT(shot.PlayerGlyphs(1), 40) << "the client's row";
    EXPECT_EQ(shot.PlayerGlyphs(2), 0) << "no third row";
    EXPECT_TRUE(shot.FrameIs(kPanelFrame)) << "the window's frame";
    EXPECT_TRUE(shot.PageIsWhite()) << "the scenario's page";
    ASSERT_EQ(RunScript(road, {ClickOn("Leave"), ExpectLayout("mainmenu")}), "");
    EXPECT_TRUE(client->Wait()) << ClientOutput(shared);
}

class MultiplayerWindowsTest : public AppTest {};
using MultiplayerWindowsGlTest = OnGlDevice<AppTest>;

} // namespace

TEST_F(MultiplayerWindowsTest, HostingFromTheMainMenuListsTheHostAndLeaveReturnsToTheMenu) {
    if (!InOwnProcess("MultiplayerWindowsTest.Hosting*", dir.path()))
        return;
    ASSERT_TRUE(::StartGame(VUX_CONTENT_DIR, dir.path()));
    SessionRoad road;
    ASSERT_NO_FATAL_FAILURE(OpenSessionWindow(road, "Host"));
    const std::string port = std::to_string(FreeUdpPort());
    ASSERT_EQ(TypeInto(road, "Name", "Hana"), "");
    ASSERT_EQ(TypeInto(road, "Port", port), "");
    EXPECT_EQ(road.Variable("$plyrname"), "Hana");
    EXPECT_EQ(road.Variable("$gameport"), port);
    ASSERT_EQ(RunScript(road, {ClickOn("Host")}), "");
    ASSERT_TRUE(road.Until([] { return TheMpSession != nullptr; }));

    const MpNetSession& session = *TheMpSession;
    EXPECT_TRUE(session.local.host);
    ASSERT_EQ(session.players.size(), 1u);
    EXPECT_EQ(session.players[0].name, "Hana");
    EXPECT_EQ(std::to_string(session.peer.Port()), port);
    // One row per player: the name and share in the first column (picked
    // into "$listplyrs", as the kick command reads it), then the officer.
    EXPECT_EQ(PlayerRows(), std::vector<std::string>{"Hana(100)|Select Scenario"});
    EXPECT_TRUE(ListShows("Chat", "Server Started..."));

    ASSERT_EQ(RunScript(road, {ClickOn("Leave"), ExpectLayout("mainmenu")}), "");
    EXPECT_EQ(TheMpSession, nullptr);
    EndPeer();
}

// The client's half, run only as the host's child.
TEST_F(MultiplayerWindowsTest, ClientProcess) {
    const char* setting = std::getenv(kClientVariable);
    if (!setting)
        GTEST_SKIP() << "runs as the host's child";
    std::istringstream fields(setting);
    std::string port, mode, shared;
    std::getline(fields, port, ':');
    std::getline(fields, mode, ':');
    std::getline(fields, shared);
    // The client runs headless on the memory device also when the host draws
    // with OpenGL, in a display of its own or not.
    unsetenv("VUX_DEVICE");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(::StartGame(VUX_CONTENT_DIR, dir.path()));
    PlayClient(port, mode, shared);
    EndPeer();
}

TEST_F(MultiplayerWindowsTest, HostAndClientProcessesGoFromTheMainMenuIntoTheBattle) {
    if (!InOwnProcess("MultiplayerWindowsTest.HostAndClient*", dir.path()))
        return;
    ASSERT_TRUE(::StartGame(VUX_CONTENT_DIR, dir.path()));
    PlayHost(dir.path());
    EndPeer();
}

// Its screenshot stays in "multiplayer_screenshots" of the working folder.
TEST_F(MultiplayerWindowsGlTest, TheHostsSessionWindowShowsBothPlayers) {
    const std::string shots =
        (std::filesystem::current_path() / "multiplayer_screenshots").string();
    std::filesystem::remove_all(shots);
    std::filesystem::create_directories(shots);
    if (!InOwnProcess("MultiplayerWindowsGlTest.*", dir.path()))
        return;
    ASSERT_TRUE(::StartGame(VUX_CONTENT_DIR, dir.path()));
    ShootHost(dir.path(), shots);
    EndPeer();
}
