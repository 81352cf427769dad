/*
 * Opens, runs and closes the multiplayer session and answers its commands. The screens' variables
 * become a setup, from which MpOpenSessionWith builds a session as host or client after ending the
 * previous one. Received packets are drained into MpPacketLoop, and MpSendTo puts the id byte in
 * front of what it sends. TheMpSession owns the session and DestroySession deletes it, so code
 * that calls out while holding a reference must check that pointer again before using it.
 */
#include "game/net/MpNetSession.h"

#include "game/app/shared/GameApp.h"
#include "game/foundation/env/PortMapping.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/DataSums.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "game/map/MapLaterSteps.h"
#include "game/net/LobbyClient.h"
#include "game/net/MpBuildingPolys.h"
#include "game/net/MpFileExchange.h"
#include "game/net/MpLaunch.h"
#include "game/net/MpPlayerList.h"
#include "game/net/MpScreenFacade.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

#include <algorithm>
#include <cstdlib>

// Owned through this raw pointer; null means no session. MpSession is set to the same object and
// cleared with it.
MpNetSession* TheMpSession = nullptr;

namespace {

// Every copy of the game uses this unless its settings name another.
constexpr const char* DefaultConnectionPassword = "Kq7#vTz2&mLp9!w";
constexpr uint32_t TimeoutMs = 10000;
constexpr uint32_t MaxClients = 31;
// The poor network a client of the test mode plays over.
constexpr double TestModeLoss = 0.02;
constexpr uint16_t TestModeMinPingMs = 5;
constexpr uint16_t TestModePingVarianceMs = 100;

bool InTestMode() {
    return !TestMpServer.empty();
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    // Blank text has no first position and is answered with an empty string. For two blanks, "ab"
    // and another blank, first 2 and last 3 give length 2.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

void StartHost(MpNetSession& session, const MpSessionSetup& setup) {
    NetPeer& peer = session.peer;
    peer.SetMaximumIncomingConnections(MaxClients);
    peer.SetIncomingPassword(session.password);
    peer.SetTimeoutTime(TimeoutMs);
    const bool started = peer.Startup(MaxClients + 1, setup.port, setup.bindAddress);
    MpMessage(started ? "Networking initialized." : "Networking failed to launch.");
    MpMessage("Server Started...");
    // The host must be the first entry: its playerIndex is 0, and the lockstep grants battle
    // commands to player 0 alone.
    MpPlayer host;
    host.name = session.local.name;
    host.percentage = session.local.percentage;
    session.players.push_back(host);
    MpScreens().AddWidgetItem("&listplyrs", "0",
                              host.name + "(" + std::to_string(host.percentage) +
                                  ")\\Select Scenario");
    session.local.playerIndex = 0;
    session.local.host = true;
    session.localRecord.host = true;
    session.joined = true;
    MpExportHostRuleFiles();
    if (started)
        MpMessage(
            "<MULTI> Hosting directly: forward the game port (\"mapport\") for players outside "
            "this network.");
}

void StartClient(MpNetSession& session, const MpSessionSetup& setup) {
    NetPeer& peer = session.peer;
    peer.SetIncomingPassword(session.password);
    peer.SetTimeoutTime(TimeoutMs);
    // The local port is 0, which leaves its choice to the system; setup.port is the server's port,
    // used in Connect below.
    const bool started = peer.Startup(3, 0, setup.bindAddress);
    MpMessage(started ? "Networking initialized..." : "Networking failed to launch...");
    MpMessage("VuxKT Client Started " + session.local.name + "...");
    MpMessage("Attempting Connection to Server...");
    MpMessage("Please be Patient...");
    session.players.clear();
    session.local.host = false;
    if (!started || !peer.Connect(Trimmed(setup.serverAddress), setup.port, session.password))
        MpMessage("Connection Error.");
}

// In a battle the leaving peer hands every unit another player holds back to
// the computer.
void ReturnOtherPlayersUnits(const MpNetSession& session) {
    for (CUnit* unit : TheUnitList.roster) {
        if (!unit)
            continue;
        for (size_t i = 0; i < session.players.size(); ++i) {
            const MpPlayer& entry = session.players[i];
            // The local player's entry and empty ones are skipped; a unit whose key matches no
            // remaining entry gets no command.
            if (i == session.local.playerIndex || entry.name.empty() ||
                !OobKey::Equals(entry.key, unit->m_key))
                continue;
            GameCommand command = FreshGameCommand();
            command.code = 51; // "tcommoff"
            command.unitId = unit->m_id;
            unit->ExecuteCommand(command);
            break;
        }
    }
}

// Works in a fixed order: units are handed back while the player list and its keys still exist,
// closing is set before the shutdown, and both global pointers are cleared before the delete. Does
// nothing without a session, so it can be called ahead of an opening whether or not one exists.
void DestroySession() {
    MpNetSession* session = TheMpSession;
    if (!session)
        return;
    if (session->inBattle)
        ReturnOtherPlayersUnits(*session);
    session->closing = true;
    session->peer.Shutdown(1000);
    session->players.clear();
    MpConnectUnitServices(false);
    MpSession = nullptr;
    TheMpSession = nullptr;
    delete session;
}

// "mapport": the port in "$gameport" through the router; the command goes on
// to the other interpreters whatever the outcome.
void MapPortCommand() {
    static constexpr const char* messages[] = {"#{IDS_MP_MSG_00040}", "#{IDS_MP_MSG_00037}",
                                               "#{IDS_MP_MSG_00038}", "#{IDS_MP_MSG_00039}"};
    const int port = std::atoi(MpScreens().GetVariable("$gameport").c_str());
    if (port <= 0 || port > 0xFFFF) {
        Log("Multiplayer: \"$gameport\" holds no port to map");
        MpScreens().ShowMessage(messages[kPortMappingFailed]);
        return;
    }
    const int result = MapGamePort(static_cast<uint16_t>(port));
    // A result outside 0 to 3 has no message of its own and shows the failure text.
    MpScreens().ShowMessage(messages[result >= 0 && result <= 3 ? result : kPortMappingFailed]);
}

} // namespace

std::string MpConnectionPassword() {
    std::string value;
    GameIniGetString("Network", "ConnectionPassword", DefaultConnectionPassword, value);
    return value;
}

bool MpOpenSessionWith(const MpSessionSetup& setup) {
    DestroySession();
    MpClearExchangeFolder();
    MpDataLoading = false;
    auto session = std::make_unique<MpNetSession>();
    ChecksumLogisticsFiles(session->local.ruleCheck);
    // Points into the session object itself; release() below hands over the same object, so the
    // address stays valid.
    session->localPlayer = &session->localRecord;
    session->password = setup.password;
    session->local.name = setup.name;
    // Outside 50 to 200 the value becomes 100 instead of the nearest bound: 250 gives 100, as does
    // the 0 that atoi returns for unreadable text.
    session->local.percentage =
        setup.percentage >= 50 && setup.percentage <= 200 ? setup.percentage : 100;
    TheMpSession = session.release();
    MpSession = TheMpSession;
    MpConnectUnitServices(true);
    // Captures nothing and looks up the session at each call, so the hook may outlive the session
    // and then does nothing.
    MpBuildingPolysHook = [] {
        if (TheMpSession)
            MpExchangeBuildingPolys(*TheMpSession, nullptr);
    };
    if (setup.simulatedLoss > 0 || setup.simulatedMinPingMs > 0 ||
        setup.simulatedPingVarianceMs > 0)
        TheMpSession->peer.ApplyNetworkSimulator(setup.simulatedLoss, setup.simulatedMinPingMs,
                                                 setup.simulatedPingVarianceMs);
    if (setup.host)
        StartHost(*TheMpSession, setup);
    else
        StartClient(*TheMpSession, setup);
    MpScreens().SetWidgetValue("&listallscenofficers", "");
    return TheMpSession->peer.IsActive();
}

MpSessionSetup MpSetupFromScreens() {
    MpScreenFacade& screens = MpScreens();
    int32_t host = screens.GetNumber("#biamserv");
    // Any number but 0 or 1 makes this peer the host and is written back, so later reads of the
    // variable agree.
    if (host != 0 && host != 1) {
        host = 1;
        screens.SetNumberLocal("#biamserv", 1);
    }
    MpSessionSetup setup;
    setup.host = host == 1;
    setup.name = screens.GetVariable("$plyrname");
    setup.percentage = std::atoi(screens.GetVariable("$plyrhandicap").c_str());
    setup.serverAddress = screens.GetVariable("$serverip");
    const int port = std::atoi(screens.GetVariable("$gameport").c_str());
    // Port 0 stands for unusable text: "70000" and "abc" both end as 0 instead of being cut to 16
    // bits.
    setup.port = static_cast<uint16_t>(port > 0 && port <= 0xFFFF ? port : 0);
    setup.password = MpConnectionPassword();
    if (InTestMode()) {
        setup.name = TestMpName;
        setup.percentage = 100;
    }
    if (InTestMode() && !setup.host) {
        setup.simulatedLoss = TestModeLoss;
        setup.simulatedMinPingMs = TestModeMinPingMs;
        setup.simulatedPingVarianceMs = TestModePingVarianceMs;
    }
    return setup;
}

void MpOpenSession() {
    MpOpenSessionWith(MpSetupFromScreens());
}

void MpLeaveSession(bool backToMainScreen) {
    MpDataLoading = false;
    const bool ended = TheMpSession != nullptr;
    DestroySession();
    if (ended && InTestMode()) {
        MpScreens().QueueCommand("exit");
        return;
    }
    // LobbyReturnFromGame is reached only when a return is asked for and no battle runs; when it
    // gives true, the main screen is not queued.
    if (backToMainScreen && !App.battleRunning && !LobbyReturnFromGame(false))
        MpScreens().QueueCommand(MpScreens().GetVariable("$mainscreen"));
}

void MpKick() {
    MpNetSession* session = TheMpSession;
    if (!session || !session->local.host || session->inBattle)
        return;
    const int32_t index = MpRefreshPlayerList(true);
    // Index 0 is the host's own entry, so it yields no entry here and cannot be kicked.
    const MpPlayer* entry =
        index > 0 ? MpPlayerAt(session->players, static_cast<size_t>(index)) : nullptr;
    if (!entry || entry->address == session->local.address) {
        MpMessage("<MULTI> No one selected to kick.");
        return;
    }
    // Name and address are copied out, so the entry pointer is not needed once the calls below may
    // touch the list. The notice is sent before the connection closes.
    const std::string text = "Kicking " + entry->name + ".";
    const SystemAddress address = entry->address;
    MpSendError(*session, text, address);
    MpMessage(text);
    session->peer.CloseConnection(address, true);
}

void MpReceivePackets(MpNetSession& session, uint32_t ms) {
    int handled = 0;
    NetPacket packet;
    bool stop = false;
    // The first receive may wait up to ms, the following ones take what is already there. Should a
    // packet end the session, the object is gone, so the pointer is compared before the reference
    // is used again.
    while (!stop && TheMpSession == &session &&
           session.peer.Receive(packet, handled == 0 ? ms : 0)) {
        stop = MpPacketLoop(session, packet);
        ++handled;
    }
    // Waits for a call that finds no packet, so several pending resends, say 3, collapse into one
    // list. The count is reset before sending.
    if (TheMpSession == &session && handled == 0 && session.pendingListResends > 0) {
        session.pendingListResends = 0;
        MpSendPlayerList(session);
    }
}

void MpMessage(const std::string& text) {
    Log("%s", text.c_str());
    MpLog("%d,MPMSG,%s\n", CurrentGameTime, text.c_str());
    if (!App.battleRunning)
        MpScreens().AddWidgetItem("&formatgamechat", "", text);
}

void MpSendTo(const SystemAddress& target, MpNetSession& session, uint8_t id,
              const BitStream& stream, uint8_t channel) {
    BitStream message;
    message.Write(id);
    message.WriteBytes(stream.Data(), stream.Size());
    // An unassigned target turns the send into a broadcast.
    session.peer.Send(message.Data(), message.Size(), channel, target, target.IsUnassigned());
}

void MpRelay(MpNetSession& session, const NetPacket& packet, uint8_t channel) {
    if (session.local.host)
        session.peer.Send(packet.data.data(), packet.data.size(), channel, packet.address, true);
}

// True means the command is settled here; false passes it on, which holds for unknown codes and
// for 192, even though that one has been carried out.
bool MpRunCommand(const std::string& text1, const std::string& text2, const GameCommand& command) {
    switch (command.code) {
    case 114:
        MpOpenSession();
        return true;
    case 116:
        MpLeaveSession(command.arg == 0);
        return true;
    case 118:
        MpSetOfficer(text1);
        return true;
    case 120:
    case 121:
        if (MpScreens().GetVariable("$plyrname").empty()) {
            MpScreens().ShowMessage("#{IDS_MP_MSG_00036}");
            return true;
        }
        // MpSetupFromScreens reads this variable when the session opens, so the choice between
        // host and client is stored here.
        MpScreens().SetNumberLocal("#biamserv", command.code == 120 ? 1 : 0);
        if (command.code == 120 && !MpCheckHostDataFiles())
            return true;
        MpScreens().QueueCommand(MpScreens().GetVariable("$multiscreen"));
        return true;
    case 210:
        MpKick();
        return true;
    case 115:
        MpLaunchGame();
        return true;
    case 192:
        MapPortCommand();
        return false;
    case 119:
        // Without a session the command is dropped but still counts as handled.
        if (TheMpSession)
            MpSetScenario(*TheMpSession, text1, text2);
        return true;
    case 135:
        if (TheMpSession)
            MpSetSandboxScenario(*TheMpSession);
        return true;
    default:
        return false;
    }
}
