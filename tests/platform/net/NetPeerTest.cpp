/*
 * Runs real NetPeer objects against each other over loopback and checks the packets each one
 * receives. The fixture owns a mesh whose first node is the host; Join adds a client and starts
 * its connection, and JoinAll pumps until both ends have seen it succeed. Connection results,
 * refusals and losses arrive as ordinary packets whose first byte is an id, so the tests wait on
 * inboxes rather than on return values. Inboxes only grow until a test clears them, so each test
 * clears what it has finished with before counting again.
 */
#include "platform/net/NetPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Add gives this to each node as the password it demands, and Join offers it by default; a test
// passes another one to be refused.
const char* const Password = "test-password";

// Peers on 127.0.0.1 with what each has received; Pump takes the packets of
// every node that is not silent until the condition holds or about five
// seconds of waits have passed.
struct Mesh {
    struct Node {
        NetPeer peer;
        std::vector<NetPacket> inbox;
        bool silent = false;
    };
    // Held by pointer so that the Node references kept by the fixture and the tests stay valid
    // when the vector grows.
    std::vector<std::unique_ptr<Node>> nodes;

    Node& Add(uint32_t maxConnections) {
        nodes.push_back(std::make_unique<Node>());
        Node& node = *nodes.back();
        node.peer.SetIncomingPassword(Password);
        node.peer.SetMaximumIncomingConnections(maxConnections);
        // Port 0 lets the system pick a free port, which is why clients ask the host for Port().
        EXPECT_TRUE(node.peer.Startup(maxConnections, 0, "127.0.0.1"));
        return node;
    }

    bool Pump(const std::function<bool()>& done) {
        // The condition is evaluated before each round and once more for the return value, so one
        // with side effects, such as a counter, runs more often than the rounds do.
        for (int round = 0; round < 500 && !done(); ++round) {
            for (auto& node : nodes) {
                NetPacket packet;
                // The first round only collects what is already waiting; later rounds let each
                // Receive wait briefly, so the loop does not spin.
                while (!node->silent && node->peer.Receive(packet, round == 0 ? 0 : 2))
                    node->inbox.push_back(std::move(packet));
            }
        }
        return done();
    }

    // Whether the node took a packet of the id (from that peer, when given).
    static bool Has(const Node& node, uint8_t id, PeerGuid from = UnassignedPeerGuid) {
        for (const NetPacket& packet : node.inbox)
            if (packet.data[0] == id && (from == UnassignedPeerGuid || packet.guid == from))
                return true;
        return false;
    }
};

class NetPeerTest : public ::testing::Test {
protected:
    Mesh mesh;
    // Declared after mesh because its initialiser calls into it; members are built in order of
    // declaration.
    Mesh::Node& host = mesh.Add(4);

    Mesh::Node& Join(const char* password = Password) {
        Mesh::Node& client = mesh.Add(1);
        // True means only that the attempt has started. Even a wrong password gets this far, and
        // its refusal comes later as a packet.
        EXPECT_TRUE(client.peer.Connect("127.0.0.1", host.peer.Port(), password));
        return client;
    }

    // Until the client is accepted and the host has taken its arrival.
    void JoinAll(Mesh::Node& client) {
        ASSERT_TRUE(mesh.Pump([&] {
            return Mesh::Has(client, NetConnectionAccepted) &&
                   Mesh::Has(host, NetNewIncomingConnection, client.peer.MyGuid());
        }));
    }

    // The host's view of a client's address: the source of its first packet.
    SystemAddress AddressAtHost(Mesh::Node& client) {
        const uint8_t hello[] = {200, 1};
        client.peer.Send(hello, sizeof hello, 0, UnassignedSystemAddress, true);
        // Reading the size after the send is no race, since the host's inbox grows only inside
        // Pump.
        size_t before = host.inbox.size();
        EXPECT_TRUE(mesh.Pump([&] { return host.inbox.size() > before; }));
        SystemAddress address = host.inbox.back().address;
        // This throws away connection notices too, so a test must look at those before it asks for
        // the address.
        host.inbox.clear();
        return address;
    }
};

TEST_F(NetPeerTest, ThreePeersKeepChannelOrderAndRelayToAllButTheSender) {
    Mesh::Node& a = Join();
    Mesh::Node& b = Join();
    JoinAll(a);
    JoinAll(b);
    ASSERT_TRUE(mesh.Pump([&] { return host.peer.NumberOfConnections() == 2; }));
    EXPECT_EQ(host.inbox.size(), 2u); // two new incoming connections
    EXPECT_EQ(host.inbox[0].data[0], NetNewIncomingConnection);
    EXPECT_NE(host.inbox[0].guid, host.inbox[1].guid);
    const SystemAddress atHost = AddressAtHost(a);
    EXPECT_EQ(host.peer.GetGuidFromSystemAddress(atHost), a.peer.MyGuid());

    for (uint8_t i = 0; i < 40; ++i) {
        const uint8_t message[] = {150, i, static_cast<uint8_t>(i * 3)};
        a.peer.Send(message, sizeof message, 3, UnassignedSystemAddress, true);
    }
    ASSERT_TRUE(mesh.Pump([&] { return host.inbox.size() == 40; }));
    for (uint8_t i = 0; i < 40; ++i) {
        EXPECT_EQ(host.inbox[i].data[1], i);
        EXPECT_EQ(host.inbox[i].guid, a.peer.MyGuid());
    }

    a.inbox.clear();
    b.inbox.clear();
    const std::vector<uint8_t> relayed = host.inbox[5].data;
    // With the last argument true the address names the one peer to leave out; with false, as
    // below, it names the only receiver.
    ASSERT_TRUE(host.peer.Send(relayed.data(), relayed.size(), 3, host.inbox[5].address, true));
    ASSERT_TRUE(mesh.Pump([&] { return !b.inbox.empty(); }));
    EXPECT_EQ(b.inbox[0].data, relayed);
    // One more message to the sender only, which must arrive alone.
    const uint8_t direct[] = {151};
    host.peer.Send(direct, 1, 3, atHost, false);
    ASSERT_TRUE(mesh.Pump([&] { return !a.inbox.empty(); }));
    // The relayed message went out earlier on the same ordered channel. Had it also gone back to
    // its sender, it would have arrived before 151 and made this count 2.
    ASSERT_EQ(a.inbox.size(), 1u);
    EXPECT_EQ(a.inbox[0].data[0], 151);
}

TEST_F(NetPeerTest, AWrongPasswordIsRefusedWithoutAConnection) {
    Mesh::Node& client = Join("guess");
    ASSERT_TRUE(mesh.Pump([&] { return Mesh::Has(client, NetInvalidPassword); }));
    EXPECT_FALSE(Mesh::Has(client, NetConnectionAccepted));
    EXPECT_TRUE(host.inbox.empty());
    EXPECT_EQ(host.peer.NumberOfConnections(), 0u);
    const uint8_t message[] = {150};
    // Without an accepted connection there is nobody to send to, and Send reports that.
    EXPECT_FALSE(client.peer.Send(message, 1, 0, UnassignedSystemAddress, true));
}

TEST_F(NetPeerTest, AFullHostRefusesTheNextClient) {
    // Lowers the limit of 4 given at start-up, so one client fills the host.
    host.peer.SetMaximumIncomingConnections(1);
    JoinAll(Join());
    Mesh::Node& late = Join();
    ASSERT_TRUE(mesh.Pump([&] { return Mesh::Has(late, NetNoFreeIncomingConnections); }));
    EXPECT_EQ(host.peer.NumberOfConnections(), 1u);
}

TEST_F(NetPeerTest, ASilentPeerIsLostAfterTheTimeOutAndAClosedOneIsNotified) {
    host.peer.SetTimeoutTime(300);
    Mesh::Node& quiet = Join();
    Mesh::Node& leaving = Join();
    JoinAll(quiet);
    JoinAll(leaving);
    ASSERT_TRUE(mesh.Pump([&] { return host.peer.NumberOfConnections() == 2; }));
    host.inbox.clear();

    // The client's first packet is its acceptance, whose address is the host's. The flag asks for
    // the other side to be told, and the closing side gets no notice itself.
    leaving.peer.CloseConnection(leaving.inbox[0].address, true);
    ASSERT_TRUE(mesh.Pump([&] { return Mesh::Has(host, NetDisconnectionNotification); }));
    EXPECT_FALSE(Mesh::Has(leaving, NetDisconnectionNotification));

    // Dropping everything that arrives, the quiet peer never acknowledges.
    ASSERT_TRUE(quiet.peer.ApplyNetworkSimulator(1, 0, 0));
    ASSERT_TRUE(mesh.Pump([&] { return Mesh::Has(host, NetConnectionLost); }));
    // One client left and the other timed out, so both must be gone from the count.
    EXPECT_EQ(host.peer.NumberOfConnections(), 0u);
}

TEST_F(NetPeerTest, APeerThatTakesNoPacketsForThriceTheTimeOutStaysAndGetsThemInOrder) {
    host.peer.SetTimeoutTime(300);
    Mesh::Node& busy = Join();
    busy.peer.SetTimeoutTime(300);
    JoinAll(busy);
    busy.inbox.clear();
    // Pump now skips this node, so its packets pile up inside the peer untaken.
    busy.silent = true;
    for (uint8_t i = 0; i < 30; ++i) {
        const uint8_t message[] = {150, i};
        host.peer.Send(message, sizeof message, 2, UnassignedSystemAddress, true);
    }
    // Only the host takes its packets meanwhile.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // One second is longer than three time-outs of 300 ms. The connection survives only if the
    // busy peer answers the network without its owner calling Receive.
    for (NetPacket packet; std::chrono::steady_clock::now() < end;)
        if (host.peer.Receive(packet, 50))
            host.inbox.push_back(std::move(packet));
    EXPECT_FALSE(Mesh::Has(host, NetConnectionLost));
    EXPECT_EQ(host.peer.NumberOfConnections(), 1u);

    busy.silent = false;
    ASSERT_TRUE(mesh.Pump([&] { return busy.inbox.size() >= 30; }));
    // The wait accepts 30 or more, so this exact count is what catches a packet delivered twice.
    ASSERT_EQ(busy.inbox.size(), 30u);
    for (uint8_t i = 0; i < 30; ++i)
        EXPECT_EQ(busy.inbox[i].data, std::vector<uint8_t>({150, i}));
}

TEST_F(NetPeerTest, AMessageOverTheCapIsDroppedAndTheNextArrives) {
    host.peer.SetMaximumPacketSize(100);
    Mesh::Node& client = Join();
    JoinAll(client);
    ASSERT_TRUE(mesh.Pump([&] { return host.peer.NumberOfConnections() == 1; }));
    host.inbox.clear();
    const std::vector<uint8_t> big(200, 160), small(10, 161);
    // 200 bytes exceed the host's cap of 100 and 10 do not. Both use channel 1, so the small
    // message arriving alone shows the big one was dropped and does not block what follows it.
    client.peer.Send(big.data(), big.size(), 1, UnassignedSystemAddress, true);
    client.peer.Send(small.data(), small.size(), 1, UnassignedSystemAddress, true);
    ASSERT_TRUE(mesh.Pump([&] { return !host.inbox.empty(); }));
    ASSERT_EQ(host.inbox.size(), 1u);
    EXPECT_EQ(host.inbox[0].data, small);
    // And the sender refuses one over its own cap.
    client.peer.SetMaximumPacketSize(50);
    EXPECT_FALSE(client.peer.Send(big.data(), big.size(), 1, UnassignedSystemAddress, true));
}

TEST_F(NetPeerTest, SimulatedLossDropsArrivingDatagramsAndResendingMakesThemGood) {
    Mesh::Node& client = Join();
    JoinAll(client);
    ASSERT_TRUE(mesh.Pump([&] { return host.peer.NumberOfConnections() == 1; }));
    host.inbox.clear();
    client.inbox.clear();
    // Applied after joining, since a share of 1 would drop the host's replies to the handshake as
    // well.
    ASSERT_TRUE(client.peer.ApplyNetworkSimulator(1, 0, 0));
    const uint8_t first[] = {150, 0};
    host.peer.Send(first, sizeof first, 2, UnassignedSystemAddress, true);
    int rounds = 0;
    // Counts calls instead of testing a result: the 31st call ends the loop after 30 rounds.
    mesh.Pump([&] { return ++rounds > 30; });
    EXPECT_TRUE(client.inbox.empty()) << "everything arriving is dropped";

    ASSERT_TRUE(client.peer.ApplyNetworkSimulator(0.1, 0, 0));
    for (uint8_t i = 1; i < 60; ++i) {
        const uint8_t message[] = {150, i};
        host.peer.Send(message, sizeof message, 2, UnassignedSystemAddress, true);
    }
    // 60 includes message 0, sent while everything was dropped; it must be resent and still come
    // out first.
    ASSERT_TRUE(mesh.Pump([&] { return client.inbox.size() == 60; }));
    for (uint8_t i = 0; i < 60; ++i)
        EXPECT_EQ(client.inbox[i].data[1], i);

    // NaN needs its own case because every ordering comparison with it is false, so a check for
    // "below 0 or above 1" would accept it.
    for (double share : {-0.1, 1.5, std::nan("")})
        EXPECT_FALSE(client.peer.ApplyNetworkSimulator(share, 0, 0)) << share;
}

TEST_F(NetPeerTest, SimulatedLatencyHoldsWhatArrivesBehindTheConnectionsEventsInChannelOrder) {
    Mesh::Node& client = mesh.Add(1);
    // Set before connecting, so the acceptance is subject to the delay as well.
    ASSERT_TRUE(client.peer.ApplyNetworkSimulator(0, 40, 30));
    ASSERT_TRUE(client.peer.Connect("127.0.0.1", host.peer.Port(), Password));
    ASSERT_TRUE(mesh.Pump([&] { return Mesh::Has(host, NetNewIncomingConnection); }));
    const SystemAddress atHost = host.inbox[0].address;
    // Taken before the first send, so the measured time cannot fall short of the 40 ms minimum
    // because of when the clock was read.
    const auto sent = std::chrono::steady_clock::now();
    for (uint8_t i = 0; i < 40; ++i) {
        const uint8_t message[] = {150, i};
        host.peer.Send(message, sizeof message, 2 + i % 2, UnassignedSystemAddress, true);
    }
    // Closing straight after the sends must not discard them: all 40 messages are expected before
    // the notice.
    host.peer.CloseConnection(atHost, true);
    ASSERT_TRUE(mesh.Pump([&] { return client.inbox.size() > 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(40));
    ASSERT_TRUE(mesh.Pump([&] { return Mesh::Has(client, NetDisconnectionNotification); }));

    // One acceptance, 40 messages and one disconnection notice.
    ASSERT_EQ(client.inbox.size(), 42u);
    EXPECT_EQ(client.inbox.front().data[0], NetConnectionAccepted);
    EXPECT_EQ(client.inbox.back().data[0], NetDisconnectionNotification);
    int last[2] = {-1, -1};
    for (size_t i = 1; i < 41; ++i) {
        const int number = client.inbox[i].data[1];
        // Even numbers travelled on channel 2 and odd ones on channel 3, so the parity picks the
        // channel and order is checked within each.
        EXPECT_GT(number, last[number % 2]);
        last[number % 2] = number;
    }
}

TEST_F(NetPeerTest, AConnectionToNobodyFails) {
    NetPeer lone;
    ASSERT_TRUE(lone.Startup(1, 0, "127.0.0.1"));
    lone.SetTimeoutTime(200);
    // Read while the host is still running; after Shutdown nobody listens on this port.
    const uint16_t closedPort = host.peer.Port();
    host.peer.Shutdown(0);
    ASSERT_TRUE(lone.Connect("127.0.0.1", closedPort, Password));
    NetPacket packet;
    bool failed = false;
    for (int i = 0; i < 500 && !failed; ++i)
        failed = lone.Receive(packet, 10) && packet.data[0] == NetConnectionAttemptFailed;
    EXPECT_TRUE(failed);
    // An address that cannot be parsed fails in the call itself, unlike an unanswered one, which
    // fails later by packet.
    EXPECT_FALSE(lone.Connect("not-an-address", 1, Password));
}

} // namespace
