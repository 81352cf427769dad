// A session of this process on 127.0.0.1 against scripted peers: plain
// network peers that speak the records by hand. The screens are recorded.
#pragma once

#include "game/app/shared/GameApp.h"
#include "game/foundation/oob/OobKey.h"
#include "game/net/MpNetSession.h"
#include "game/net/MpScreenFacade.h"
#include "tests/support/LoopbackSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

inline constexpr const char* TestPassword = "loopback-secret";

// The key of an officer written as in the order-of-battle tables.
inline OobKey KeyOf(const std::string& text) {
    OobKey key;
    // Parse gets a copy, so the caller's text stays untouched.
    std::string csv = text;
    OobKey::Parse(csv, key);
    return key;
}

// Keeps every call the game makes to its screens in plain containers, so tests can preset what is
// read and check what was written. Names are used exactly as passed, including a leading "$", "#"
// or "&".
struct RecordedScreens : MpScreenFacade {
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> items;
    std::map<std::string, std::string> values, variables;
    std::map<std::string, int32_t> numbers;
    std::vector<std::string> shown, added, queued, officers;

    void SetWidgetValue(const std::string& name, const std::string& value) override {
        values[name] = value;
    }
    void AddWidgetItem(const std::string& name, const std::string& key,
                       const std::string& text) override {
        items[name].emplace_back(key, text);
    }
    void ClearWidgetItems(const std::string& name) override { items[name].clear(); }
    void GetOfficerName(const std::string& mapKey, std::string& name) override {
        name = "Officer " + mapKey;
    }
    // Works as a cursor: it fills in the officer at index and returns the index to ask for next.
    // With two officers, 0 gives 1, 1 gives 2, and 2 gives -1 with mapKey unchanged.
    int32_t NextOfficer(int32_t index, std::string& mapKey) override {
        if (index < 0 || static_cast<size_t>(index) >= officers.size())
            return -1;
        mapKey = officers[static_cast<size_t>(index)];
        return index + 1;
    }
    void ShowMessage(const std::string& text) override { shown.push_back(text); }
    void AddMessage(const std::string& text) override { added.push_back(text); }
    // Reading an unset name returns an empty text but also adds an entry for it, so its presence
    // in the map does not prove that it was set. GetNumber does the same with 0.
    std::string GetVariable(const std::string& name) override { return variables[name]; }
    std::string GetShownVariable(const std::string& name) override { return variables[name]; }
    int32_t GetNumber(const std::string& name) override { return numbers[name]; }
    void SetVariableLocal(const std::string& name, const std::string& value) override {
        variables[name] = value;
    }
    void SetNumberLocal(const std::string& name, int32_t value) override { numbers[name] = value; }
    void QueueCommand(const std::string& text) override { queued.push_back(text); }

    // Matches a whole chat line, not part of one. A list that was never written counts as empty;
    // find is used because the method is const.
    bool Logged(const std::string& text) const {
        auto found = items.find("&formatgamechat");
        if (found == items.end())
            return false;
        return std::any_of(found->second.begin(), found->second.end(),
                           [&](const auto& item) { return item.second == text; });
    }
};

// A peer driven by the test: it sends records and keeps what it receives.
struct ScriptedPeer {
    NetPeer peer;
    std::vector<NetPacket> inbox;
    SystemAddress remote; // where its packets go

    // Returns copies and leaves the inbox as it is, so indices count from the first packet ever
    // received and a repeated call can return more. A test that wants only later packets has to
    // clear the inbox first.
    std::vector<NetPacket> Take(uint8_t id) const {
        std::vector<NetPacket> found;
        for (const NetPacket& packet : inbox)
            if (packet.data[0] == id)
                found.push_back(packet);
        return found;
    }
    bool Has(uint8_t id) const { return !Take(id).empty(); }
    // Puts the id byte in front of the body, which is why the readers skip one byte. While remote
    // is unset the last argument is true, so a peer that never learned an address can still send.
    void Send(uint8_t id, const BitStream& body, uint8_t channel = 5) {
        BitStream message;
        message.Write(id);
        message.WriteBytes(body.Data(), body.Size());
        peer.Send(message.Data(), message.Size(), channel, remote, remote.IsUnassigned());
    }
    // Adds no id: the first byte given must already be one. This lets tests send records that no
    // serializer would write.
    void SendRaw(const std::vector<uint8_t>& bytes, uint8_t channel = 5) {
        peer.Send(bytes.data(), bytes.size(), channel, remote, remote.IsUnassigned());
    }
};

// Gives each test fresh recorded screens and a cleared player key, and takes down any session
// afterwards. Sockets and session share one thread, so nothing proceeds unless Pump runs; helpers
// that return a peer have already pumped until it is ready.
class MpSessionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<RecordedScreens>();
        // Ownership passes to InstallMpScreens on the next line. This pointer is valid only until
        // TearDown installs null.
        screens = owned.get();
        InstallMpScreens(std::move(owned));
        App.battleRunning = false;
        App.playerKey = OobKey();
    }
    void TearDown() override {
        // Scripted peers leave first, so that the session has nobody to wait for.
        for (ScriptedPeer* scripted : peers)
            scripted->peer.Shutdown(0);
        peers.clear();
        // Lets the session notice that its peers have gone. With no session the condition holds at
        // once.
        Pump([] { return !TheMpSession || TheMpSession->peer.NumberOfConnections() == 0; });
        // Comes before the screens are removed, because leaving can still write to them, as the
        // queued "exit" of the test mode shows.
        MpLeaveSession(false);
        InstallMpScreens(nullptr);
        App.playerKey = OobKey();
    }

    void OpenHost(const std::string& name = "Hana") {
        // Port 0 lets the system choose; clients read the result from TheMpSession->peer.Port(). A
        // failed assertion here ends only this helper, not the calling test.
        ASSERT_TRUE(MpOpenSessionWith(LoopbackSetup(true, name, 0, TestPassword)));
    }

    // Opens this process's session as a client of a host on 127.0.0.1.
    static bool OpenClient(const std::string& name, uint16_t port) {
        return MpOpenSessionWith(LoopbackSetup(false, name, port, TestPassword));
    }

    // Services the session and every scripted peer until the condition holds.
    bool Pump(const std::function<bool()>& done) {
        // Tests the condition before each of at most 1000 rounds and once more on return, so it
        // must be repeatable and free of side effects. If it already holds, nothing is received.
        for (int round = 0; round < 1000 && !done(); ++round) {
            if (TheMpSession)
                MpReceivePackets(*TheMpSession, round == 0 ? 0 : 1);
            for (ScriptedPeer* scripted : peers) {
                NetPacket packet;
                while (scripted->peer.Receive(packet, 0))
                    scripted->inbox.push_back(std::move(packet));
            }
        }
        return done();
    }

    // A scripted client connected to the hosting session, not joined yet.
    ScriptedPeer& ConnectToHost() {
        // Held by pointer so that references given out earlier stay valid when the vector grows.
        owned.push_back(std::make_unique<ScriptedPeer>());
        ScriptedPeer& client = *owned.back();
        peers.push_back(&client);
        EXPECT_TRUE(client.peer.Startup(1, 0, "127.0.0.1"));
        EXPECT_TRUE(client.peer.Connect("127.0.0.1", TheMpSession->peer.Port(), TestPassword));
        EXPECT_TRUE(Pump([&] { return client.Has(NetConnectionAccepted); }));
        client.remote = client.Take(NetConnectionAccepted)[0].address;
        return client;
    }

    // A scripted client that joins the hosting session under the name.
    ScriptedPeer& JoinHost(const std::string& name) {
        ScriptedPeer& client = ConnectToHost();
        MpPlayer join(name, 100, OobKey());
        join.version = MpVersionText;
        // Version and rule check are copied from this process, so the scripted client presents
        // itself as running the same game.
        join.ruleCheck = TheMpSession->local.ruleCheck;
        join.address = client.remote;
        BitStream body;
        MpSerializePlayer(body, join, false);
        client.Send(eActJoin, body);
        // Waits for both records, so a test can read either without pumping again.
        EXPECT_TRUE(Pump([&] { return client.Has(eActServInit) && client.Has(eActPlyrList); }));
        return client;
    }

    // A scripted host that the session joins as a client.
    ScriptedPeer& HostForClient(const std::string& clientName = "Cleo") {
        owned.push_back(std::make_unique<ScriptedPeer>());
        ScriptedPeer& host = *owned.back();
        peers.push_back(&host);
        host.peer.SetIncomingPassword(TestPassword);
        host.peer.SetMaximumIncomingConnections(4);
        EXPECT_TRUE(host.peer.Startup(4, 0, "127.0.0.1"));
        MpSessionSetup setup;
        setup.host = false;
        setup.name = clientName;
        // The spaces are deliberate: an address typed with blanks around it must still connect.
        setup.serverAddress = " 127.0.0.1 ";
        setup.port = host.peer.Port();
        setup.password = TestPassword;
        setup.bindAddress = "127.0.0.1";
        EXPECT_TRUE(MpOpenSessionWith(setup));
        EXPECT_TRUE(Pump([&] { return host.Has(eActJoin); }));
        // The join request's sender is the session's address. Nothing has answered it yet, so the
        // session is connected but not joined.
        host.remote = host.Take(eActJoin)[0].address;
        return host;
    }

    static BitStream NoteBody(const MpPlayerNote& source) {
        MpPlayerNote note = source;
        BitStream body;
        MpSerializeNote(body, note, false);
        return body;
    }

    static MpPlayerNote ReadNote(const NetPacket& packet) {
        BitStream in(packet.data.data() + 1, packet.data.size() - 1);
        MpPlayerNote note;
        EXPECT_TRUE(MpSerializeNote(in, note, true));
        return note;
    }

    // Pass counter as true for error records, which carry a four-byte number before their text,
    // and false for chat.
    static std::string ReadText(const NetPacket& packet, bool counter) {
        BitStream in(packet.data.data() + 1, packet.data.size() - 1);
        uint32_t skipped = 0;
        if (counter)
            in.Read(skipped);
        std::string text;
        EXPECT_TRUE(in.ReadText(text, MpTextReadMax));
        return text;
    }

    RecordedScreens* screens = nullptr;
    std::vector<std::unique_ptr<ScriptedPeer>> owned;
    // The peers that Pump services and TearDown shuts down, not owned here. A test that adds a
    // local peer must remove it before that peer goes out of scope.
    std::vector<ScriptedPeer*> peers;
};
