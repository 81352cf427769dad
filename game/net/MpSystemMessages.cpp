/*
 * Handles connection messages and the join handshake. An accepted connection makes a client send
 * its join record; the host checks it in OnJoinRequest, answers with its own record, and sends a
 * new player the scenario files and the player list. OnServerInit takes that answer and enters the
 * client into its own list. Entry 0 of session.players stands for the host throughout. When a
 * connection ends, the host drops the player, while a client queues "multifree".
 */
#include "game/foundation/tables/IniMap.h"
#include "game/net/MpFileExchange.h"
#include "game/net/MpFrameStep.h"
#include "game/net/MpPacketHelpers.h"
#include "game/net/MpPlayerList.h"
#include "game/net/MpScreenFacade.h"

namespace mp {

namespace {

void OnConnectionAccepted(MpNetSession& session, const NetPacket& packet) {
    MpMessage("<MULTI> Connection to Server Accepted.");
    if (session.inBattle || session.joined) {
        MpMessage("<MULTI> Already in game, odd...");
        return;
    }
    // The host's entry must come first: the join goes to players[0], and OnServerInit later fills
    // in its name, which is empty until then.
    if (session.players.empty()) {
        MpPlayer host;
        host.address = packet.address;
        host.guid = packet.guid;
        session.players.push_back(host);
    }
    MpPlayer join;
    join.name = session.local.name;
    join.version = MpVersionText;
    join.ruleCheck = session.local.ruleCheck;
    join.percentage = session.local.percentage;
    join.counter = session.NextCounter();
    join.address = packet.address;
    join.guid = packet.guid;
    BitStream stream;
    MpSerializePlayer(stream, join, false);
    MpSendTo(session.players[0].address, session, eActJoin, stream);
    MpMessage("<MULTI> Join Request Sent.");
}

// Why the host turns the joiner away, or nothing: a name that cannot be shown,
// another version, or other battle rules.
std::string JoinRefusal(const MpNetSession& session, const MpPlayer& joiner) {
    // The name is tested first because the other refusals print it.
    if (!AcceptableName(joiner.name))
        return "Player name refused, the player cannot join.";
    if (joiner.version != MpVersionText)
        return "Version type mismatch, player " + joiner.name + " cannot join.";
    if (joiner.ruleCheck != session.local.ruleCheck)
        return "Logistic files mismatch, player " + joiner.name + " cannot join.";
    return std::string();
}

} // namespace

void OnJoinRequest(MpNetSession& session, const NetPacket& packet) {
    MpMessage("<MULTI> Join Request Received.");
    BitStream stream = Body(packet);
    MpPlayer joiner;
    if (!MpSerializePlayer(stream, joiner, true))
        return Dropped(packet, "bad join record");
    if (session.inBattle) {
        MpMessage("<MULTI> Join Request Ignored.");
        return;
    }
    // The reason is sent before the connection is closed, while the joiner can still be reached.
    if (const std::string refusal = JoinRefusal(session, joiner); !refusal.empty()) {
        MpSendError(session, refusal, packet.address);
        MpMessage(refusal);
        session.peer.CloseConnection(packet.address, true);
        return;
    }
    // A player already listed may ask again: it gets the reply once more but no second entry, and
    // a full list does not stop it.
    const bool known = SenderIndex(session, packet) >= 0;
    if (!known && session.players.size() >= MpMaxPlayers)
        return Dropped(packet, "the player list is full");
    if (known)
        MpMessage("<MULTI> " + joiner.name + " already added to game.");
    // The reply is the host's own entry carrying the joiner's address as the host sees it;
    // OnServerInit takes its local address from there.
    MpPlayer reply = session.players[0];
    reply.address = packet.address;
    joiner.address = packet.address;
    joiner.guid = packet.guid;
    // A key sent by the joiner is cleared, since officers are assigned by the host.
    joiner.key = OobKey();
    // Values from 50 to 200 stay; 49 and 201 both become 100.
    joiner.percentage =
        joiner.percentage >= 50 && joiner.percentage <= 200 ? joiner.percentage : 100;
    joiner.counter = session.NextCounter();
    if (!known) {
        MpMessage("<SYSTEM> " + joiner.name + " joined the game.");
        session.players.push_back(joiner);
    }
    BitStream out;
    MpSerializePlayer(out, reply, false);
    MpSendTo(packet.address, session, eActServInit, out);
    ++session.pendingListResends;
    if (!known) {
        MpRefreshPlayerList(false);
        MpSendScenarioFiles(session, packet.address);
        MpSendPlayerList(session);
    }
}

void OnServerInit(MpNetSession& session, const NetPacket& packet) {
    // A repeated reply would otherwise add the own entry a second time.
    if (session.joined)
        return;
    BitStream stream = Body(packet);
    MpPlayer record;
    if (!MpSerializePlayer(stream, record, true) || !AcceptableName(record.name))
        return Dropped(packet, "bad server record");
    // Without entry 0 the own entry appended below would land in the host's place.
    if (session.players.empty())
        return Dropped(packet, "no host entry");
    session.local.address = record.address;
    session.players[0].name = record.name;
    session.players[0].percentage = record.percentage;
    // Starts as a copy of the reply, whose address is already this client's, then takes the local
    // name and percentage.
    MpPlayer own = record;
    own.name = session.local.name;
    own.percentage = session.local.percentage;
    session.players.push_back(own);
    session.joined = true;
    MpMessage("<SYSTEM> Server is " + record.name);
    MpMessage("<SYSTEM> You are " + session.local.name);
    MpRefreshPlayerList(false);
    // The host's name becomes a settings key: only names that cannot break the file.
    if (record.name.find_first_of("=[];") == std::string::npos)
        GameIniSetString("MPHosts", record.name.c_str(), packet.address.ToString());
}

namespace {

// The host forgets a client that left outside a battle and tells the others.
void DropPlayer(MpNetSession& session, const NetPacket& packet) {
    // During a battle the entry stays in the list and the note waits in pendingDrops with the turn
    // from MpDropTurn; outside one the entry goes at once and value1 is 0.
    const int32_t index = SenderIndex(session, packet);
    if (index < 0)
        return;
    MpMessage("<SYSTEM> " + session.players[static_cast<size_t>(index)].name + " left the field.");
    MpPlayerNote note;
    note.id = eActDropped;
    note.playerIndex = index;
    note.counter = session.NextCounter();
    note.value1 = session.inBattle ? MpDropTurn(session, static_cast<uint32_t>(index)) : 0;
    // The note's index counts the list before this erase; afterwards later players move down, so
    // old entry 3 becomes 2 when 2 leaves.
    if (!session.inBattle)
        session.players.erase(session.players.begin() + index);
    BitStream stream;
    stream.Write(uint8_t{eActDropped});
    MpSerializeNote(stream, note, false);
    session.peer.Send(stream.Data(), stream.Size(), 0, UnassignedSystemAddress, true);
    if (session.inBattle) {
        session.pendingDrops.push_back(note);
        return;
    }
    MpRefreshPlayerList(false);
    MpSendScenarioFiles(session, UnassignedSystemAddress);
    MpSendPlayerList(session);
}

} // namespace

// The packet must hold at least one byte, its type. True comes back only for an accepted
// connection, also on a host, which does nothing further with it.
bool SystemMessage(MpNetSession& session, const NetPacket& packet) {
    switch (packet.data[0]) {
    case NetConnectionAccepted:
        if (!session.local.host)
            OnConnectionAccepted(session, packet);
        return true;
    case NetConnectionAttemptFailed:
        MpMessage("<MULTI> Could not connect to Server.");
        return false;
    case NetAlreadyConnected:
        MpMessage("<MULTI> Already Connected.");
        return false;
    case NetNewIncomingConnection:
        MpMessage("<MULTI> New Incoming Connection.");
        // Above 0, so neither an unknown sender nor the host's own entry is reported.
        if (const int32_t index = SenderIndex(session, packet); index > 0)
            MpMessage("<MULTI> Client Already Connected " +
                      session.players[static_cast<size_t>(index)].name + ".");
        return false;
    case NetNoFreeIncomingConnections:
        MpMessage("<MULTI> Connections Full.");
        return false;
    case NetDisconnectionNotification:
    case NetConnectionLost:
        MpMessage(packet.data[0] == NetConnectionLost ? "<MULTI> connection lost."
                                                      : "<MULTI> disconnect notification.");
        if (session.local.host) {
            DropPlayer(session, packet);
        } else {
            if (session.inBattle)
                MpNameLostSync(session);
            MpMessage("<MULTI> host has ended the game.");
            // Queued rather than run at once, so its effects do not fall into the handling of this
            // packet.
            MpScreens().QueueCommand("multifree");
        }
        return false;
    default: {
        const char* name = MpPacketName(packet.data[0]);
        MpMessage(name ? name : " ");
        return false;
    }
    }
}

} // namespace mp
