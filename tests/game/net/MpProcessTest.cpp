/*
 * Plays a chat between a host and two clients that live in separate processes. The parent test
 * starts the test program twice more, tells each child through an environment variable which port,
 * name and role to take, and follows their progress in the host's message log. One client is
 * killed midway, so the test also covers how the host and the remaining client learn of a lost
 * player.
 */
#include "MpSessionFixture.h"

#include "tests/support/TestChild.h"

#include <cstdlib>
#include <sstream>

namespace {

// Set in a child process: "<port>:<name>:<stay|die>".
const char* const SessionPeerVariable = "VUX_MP_PEER";

// Writes straight to the session's peer, id byte first, so TheMpSession must exist and be
// connected.
void SendChat(const std::string& text) {
    BitStream stream;
    stream.Write(uint8_t{eActChat});
    stream.WriteText(text, text.size() + 1);
    TheMpSession->peer.Send(stream.Data(), stream.Size(), 3, UnassignedSystemAddress, true);
}

using MpProcessTest = MpSessionFixture;

// The client half, run only in a child process.
TEST_F(MpProcessTest, ClientProcess) {
    const char* peerSetting = std::getenv(SessionPeerVariable);
    // In an ordinary run the variable is unset and the test skips itself.
    if (!peerSetting)
        GTEST_SKIP() << "runs as a child of HostAndTwoClientProcessesChat";
    std::istringstream fields(peerSetting);
    std::string port, name, role;
    // For example, 4000:Ann:stay gives port 4000, name Ann and role stay.
    std::getline(fields, port, ':');
    std::getline(fields, name, ':');
    std::getline(fields, role, ':');
    ASSERT_TRUE(OpenClient(name, static_cast<uint16_t>(std::atoi(port.c_str()))));
    const std::string other = name == "Ann" ? "Ben" : "Ann";
    // Repeats Pump up to 20 times, because other processes need longer to start and answer than
    // one Pump allows.
    auto longPump = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 20 && !done(); ++i)
            Pump(done);
        return done();
    };
    // Three players are the host, Ann and Ben. Chatting before all are in could leave the other
    // client without the greeting.
    ASSERT_TRUE(longPump([] { return TheMpSession->joined && TheMpSession->players.size() == 3; }));
    SendChat(name + ": hi");
    ASSERT_TRUE(longPump([&] { return screens->Logged(other + ": hi"); }));
    if (role == "stay")
        ASSERT_TRUE(
            longPump([&] { return screens->Logged("<SYSTEM> " + other + " left the game."); }));
    else
        longPump([] { return false; }); // until the parent ends this process
}

TEST_F(MpProcessTest, HostAndTwoClientProcessesChat) {
    OpenHost();
    // A killed process says no goodbye, so the host notices the loss only by this timeout.
    TheMpSession->peer.SetTimeoutTime(500);
    const std::string port = std::to_string(TheMpSession->peer.Port());
    const std::string folder = ::testing::TempDir();
    TestChild ann("MpProcessTest.ClientProcess",
                  std::string(SessionPeerVariable) + "=" + port + ":Ann:stay",
                  folder + "mp_ann.txt");
    // Held by pointer so that the child can be ended in the middle of the test.
    auto ben = std::make_unique<TestChild>(
        "MpProcessTest.ClientProcess", std::string(SessionPeerVariable) + "=" + port + ":Ben:die",
        folder + "mp_ben.txt");
    auto longPump = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 30 && !done(); ++i)
            Pump(done);
        return done();
    };
    ASSERT_TRUE(longPump([&] { return screens->Logged("Ann: hi") && screens->Logged("Ben: hi"); }));
    ben.reset(); // killed
    ASSERT_TRUE(longPump([&] { return screens->Logged("<SYSTEM> Ben left the field."); }));
    // Ann leaves by herself after she has been told that Ben is gone, so this message can only
    // follow his.
    ASSERT_TRUE(longPump([&] { return screens->Logged("<SYSTEM> Ann left the field."); }));
    EXPECT_TRUE(ann.Wait());
}

} // namespace
