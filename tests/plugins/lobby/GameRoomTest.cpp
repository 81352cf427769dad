/*
 * Exercises the lobby code in three ways that need no chat server. The fixture builds gloox
 * stanzas, passes them straight to a GameRoom's handlers and reads the outcome from the event
 * queue shared with that room. A second group checks the text helpers on fixed strings. The last
 * test loads the built library with dlopen, looks up its entry points by name and follows one
 * failed connect through to its callback.
 */
#include "GameRoom.h"
#include "LobbyService.h"
#include "vux_lobby.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <gloox/message.h>

namespace {

// A room on a client that never connects, fed with stanzas as the server
// would send them.
class GameRoomMessages : public ::testing::Test {
protected:
    // Stands in for the server's occupant presence, which is how the room learns a nick's
    // affiliation. The participant only points at the local jid, so both last just for this call.
    void Present(const std::string& nick, gloox::MUCRoomAffiliation affiliation) {
        gloox::JID jid("fort@conference.localhost/" + nick);
        gloox::MUCRoomParticipant participant{};
        participant.nick = &jid;
        participant.affiliation = affiliation;
        room.handleMUCParticipantPresence(nullptr, participant,
                                          gloox::Presence(gloox::Presence::Available, {}));
    }
    // The thread string selects the kind of message: "vux-launch" and "vux-data" are commands, an
    // empty one is ordinary chat. The constructor takes the recipient, so the sender has to be set
    // afterwards.
    void Say(const std::string& nick, const std::string& body, const std::string& thread) {
        gloox::Message message(gloox::Message::Groupchat, gloox::JID("me@localhost"), body, "",
                               thread);
        message.setFrom(gloox::JID("fort@conference.localhost/" + nick));
        room.handleMUCMessage(nullptr, message, false);
    }
    // Filters a single Take() by code and drops the rest, so a test that wants two codes out of
    // one batch has to go through that batch itself.
    std::vector<lobby::LobbyEvent> Events(int code) {
        std::vector<lobby::LobbyEvent> found;
        for (lobby::LobbyEvent& e : events.Take())
            if (e.event == code)
                found.push_back(e);
        return found;
    }

    // The room is constructed from the client, queue and ignore set, so these stay declared above
    // it: members are built in this order and destroyed in reverse.
    gloox::Client client{"localhost"};
    lobby::EventQueue events;
    std::set<std::string> ignored{"troll"};
    lobby::GameRoom room{
        client, "conference.localhost", {"Fort", "me", "", "", false}, events, ignored};
};

TEST_F(GameRoomMessages, LaunchAndDataComeOnlyFromTheOwner) {
    Present("owner", gloox::AffiliationOwner);
    Present("member", gloox::AffiliationNone);
    // Drops whatever the two presences queued, so that the emptiness check below judges the
    // member's messages alone.
    events.Clear();
    Say("member", "launch", "vux-launch");
    Say("member", "SetPort;1", "vux-data");
    EXPECT_TRUE(events.Take().empty());
    Say("owner", "launch", "vux-launch");
    EXPECT_EQ(Events(kLobbyLaunched).size(), 1u);
    Say("owner", "SetPort;6073", "vux-data");
    const auto data = Events(kLobbyRoomData);
    ASSERT_EQ(data.size(), 1u);
    // The event text is the room's name, a semicolon and the body; the name is "Fort" as given to
    // the room, not the lower-case "fort" of its address.
    EXPECT_EQ(data[0].text, "Fort;SetPort;6073");
}

TEST_F(GameRoomMessages, ChatLinesLoseControlCharactersAndIgnoredUsers) {
    // Carriage return, line feed and escape are removed, while the printable "[2J" after the
    // escape stays: the result is "goleft[2J". Nobody was presented here, so chat needs no known
    // affiliation.
    Say("member", "go\r\nleft\x1b[2J", "");
    Say("troll", "spam", "");
    const auto lines = Events(kLobbyRoomLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "member: goleft[2J");
}

TEST(LobbyEvents, FieldsAndCleanTexts) {
    // Fields count from 1 and are split at semicolons. A field past the end and a field that is
    // empty both give "", so callers cannot tell them apart.
    EXPECT_EQ(lobby::Field("Fort;10.0.0.1;4", 2), "10.0.0.1");
    EXPECT_EQ(lobby::Field("Fort", 2), "");
    EXPECT_EQ(lobby::Field(";x", 1), "");
    // The limit is in bytes: the accented letter takes bytes 2 and 3, so a limit of 2 would split
    // it and the text ends after "a".
    EXPECT_EQ(lobby::CleanText("a\xc3\xa9z", 2), "a") << "a character is never cut";
    std::string domain;
    int port = 0;
    // Without a colon the port becomes 5222, the standard XMPP client port.
    EXPECT_TRUE(lobby::SplitServerHost("localhost", domain, port));
    EXPECT_EQ(port, 5222);
    EXPECT_TRUE(lobby::SplitServerHost("lobby.example:5300", domain, port));
    EXPECT_EQ(domain + ":" + std::to_string(port), "lobby.example:5300");
    // Refused in turn: nothing at all, no host, ports outside 1 to 65535, a port that is no
    // number, and a space or slash in the host.
    for (const char* bad : {"", ":5222", "host:0", "host:70000", "host:x", "ho st", "a/b"})
        EXPECT_FALSE(lobby::SplitServerHost(bad, domain, port)) << bad;
}

// Filled by the callback of the test below, which captures nothing so that it can convert to a
// plain function pointer and therefore needs a place at namespace scope.
std::vector<std::pair<int, int>> libraryEvents;

TEST(LobbyLibrary, BindsEveryEntryPointAndReportsThroughProcessEvents) {
    // RTLD_NOW resolves every symbol at load, so a missing dependency shows up here and not at
    // some later call.
    void* library = dlopen(VUX_LOBBY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : {"Logon",
                             "Logoff",
                             "EnterRoom",
                             "LeaveRoom",
                             "LaunchGame",
                             "CreateRoom",
                             "IgnoreUser",
                             "UserIgnored",
                             "DestroyRoom",
                             "UnignoreUser",
                             "SendRoomLine",
                             "CreateAccount",
                             "SendLobbyLine",
                             "SendDataToUser",
                             "ConnectToServer",
                             "RefreshGameLobby",
                             "SendPrivateMessage",
                             "SendDataToRoomUsers",
                             "AddBuddy",
                             "RemoveBuddy",
                             "GetBuddyList",
                             "CloseBuddyList",
                             "ProcessEvents"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // decltype takes only the signatures from the header; the calls themselves go through the
    // loaded library.
    auto connect = reinterpret_cast<decltype(&ConnectToServer)>(dlsym(library, "ConnectToServer"));
    auto process = reinterpret_cast<decltype(&ProcessEvents)>(dlsym(library, "ProcessEvents"));
    auto logoff = reinterpret_cast<decltype(&Logoff)>(dlsym(library, "Logoff"));
    EXPECT_NE(connect("bad host!", "81",
                      [](int event, int status, const char*) {
                          libraryEvents.emplace_back(event, status);
                      }),
              0);
    EXPECT_TRUE(libraryEvents.empty()) << "events wait for ProcessEvents";
    process();
    EXPECT_EQ(libraryEvents,
              (std::vector<std::pair<int, int>>{{kLobbyConnected, kLobbyNotConnected}}));
    // Comes before dlclose, after which none of the three function pointers may be called.
    logoff();
    dlclose(library);
}

} // namespace
