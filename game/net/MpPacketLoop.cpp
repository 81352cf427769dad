#include "game/app/shared/GameApp.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/tables/IniMap.h"
#include "game/net/MpNetSession.h"
#include "game/net/MpPlayerList.h"
#include "game/net/MpScreenFacade.h"

#include <algorithm>
#include <set>

namespace {

constexpr size_t MaxVariableValue = 1024;
constexpr size_t MaxNameLength = 64;

void NotAvailable(const char* what) {
    static std::set<const char*> noted;
    if (noted.insert(what).second)
        Log("Multiplayer: %s is not available yet", what);
}

void Dropped(const NetPacket& packet, const char* why) {
    Log("Multiplayer: dropped message %u from %s: %s",
        packet.data.empty() ? 0u : unsigned{packet.data[0]}, packet.address.ToString().c_str(),
        why);
}

bool HasControlCharacters(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 32; });
}

// A reader over the packet past its id byte.
BitStream Body(const NetPacket& packet) {
    return BitStream(packet.data.data() + 1, packet.data.size() - 1);
}

// The index of the entry bound to the packet's connection; -1 none.
int32_t SenderIndex(const MpNetSession& session, const NetPacket& packet) {
    for (size_t i = 1; i < session.players.size(); ++i) {
        if (!session.players[i].name.empty() && session.players[i].guid == packet.guid)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void OnConnectionAccepted(MpNetSession& session, const NetPacket& packet) {
    MpMessage("<MULTI> Connection to Server Accepted.");
    if (session.inBattle || session.joined) {
        MpMessage("<MULTI> Already in game, odd...");
        return;
    }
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

bool AcceptableName(const std::string& name) {
    return !name.empty() && name.size() <= MaxNameLength && !HasControlCharacters(name);
}

void OnJoinRequest(MpNetSession& session, const NetPacket& packet) {
    BitStream stream = Body(packet);
    MpPlayer joiner;
    if (!MpSerializePlayer(stream, joiner, true) || !AcceptableName(joiner.name))
        return Dropped(packet, "bad join record");
    if (session.inBattle)
        return Dropped(packet, "the battle has begun");
    const bool known = SenderIndex(session, packet) >= 0;
    if (!known && session.players.size() >= MpMaxPlayers)
        return Dropped(packet, "the player list is full");
    if (known)
        MpMessage("<MULTI> " + joiner.name + " already added to game.");
    MpPlayer reply = session.players[0];
    reply.address = packet.address;
    joiner.address = packet.address;
    joiner.guid = packet.guid;
    joiner.key = OobKey();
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
        NotAvailable("sending the scenario files");
        MpSendPlayerList(session);
    }
}

void OnServerInit(MpNetSession& session, const NetPacket& packet) {
    if (session.joined)
        return;
    BitStream stream = Body(packet);
    MpPlayer record;
    if (!MpSerializePlayer(stream, record, true) || !AcceptableName(record.name))
        return Dropped(packet, "bad server record");
    if (session.players.empty())
        return Dropped(packet, "no host entry");
    session.local.address = record.address;
    session.players[0].name = record.name;
    session.players[0].percentage = record.percentage;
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

void OnChat(MpNetSession& session, const NetPacket& packet, uint8_t id) {
    MpRelay(session, packet, 3);
    BitStream stream = Body(packet);
    std::string text;
    if (!stream.ReadText(text, MpTextReadMax))
        return Dropped(packet, "bad chat text");
    if (id == eActChat) {
        if (App.battleRunning)
            MpScreens().AddMessage(text);
        else
            MpMessage(text);
    } else if (id == eActChat + App.playerKey.levels[0]) {
        MpScreens().AddMessage(text);
    }
}

void OnCourier(MpNetSession& session, const NetPacket& packet) {
    BitStream stream = Body(packet);
    MpCourierRecord record;
    if (!MpSerializeCourier(true, stream, record))
        return Dropped(packet, "bad courier record");
    if (session.local.host &&
        static_cast<int32_t>(record.playerIndex) != SenderIndex(session, packet))
        return Dropped(packet, "courier message for another player");
    MpRelay(session, packet, 2);
    MpLogAlt("<MULTI> Courier Message Received Index:%d Plyr:%u Size:%u\n", record.courierIndex,
             record.playerIndex, static_cast<unsigned>(packet.data.size()));
    const int64_t key = int64_t{record.playerIndex} * 100000 + record.courierIndex;
    session.couriers.emplace(key, std::move(record));
}

// Only plain display variables may be set by the host: no command strings,
// session settings or secrets.
bool HostMaySet(const std::string& name, const std::string& value) {
    static const char* const refusedPrefixes[] = {"$param", "$lobby", "$server", "$gameport",
                                                  "$plyr"};
    if (name.size() < 2 || name[0] != '$' || HasControlCharacters(name))
        return false;
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (const char* prefix : refusedPrefixes)
        if (lower.rfind(prefix, 0) == 0)
            return false;
    if (lower.size() >= 6 && lower.compare(lower.size() - 6, 6, "screen") == 0)
        return false;
    return value.size() <= MaxVariableValue && !HasControlCharacters(value);
}

void OnVariable(MpNetSession& session, const NetPacket& packet) {
    if (session.local.host)
        return Dropped(packet, "variables come from the host only");
    BitStream stream = Body(packet);
    MpCourierRecord record;
    if (!MpSerializeCourier(true, stream, record))
        return Dropped(packet, "bad variable record");
    if (!HostMaySet(record.message, record.order))
        return Dropped(packet, "variable refused");
    MpScreens().SetVariableLocal(record.message, record.order);
}

void OnPolys(MpNetSession& session, const NetPacket& packet) {
    BitStream stream = Body(packet);
    auto record = std::make_unique<MpPolyRecord>();
    if (session.local.host || !MpSerializePolys(*record, true, stream))
        return Dropped(packet, "bad polygon record");
    MpLogAlt("<SYSTEM> Client got Building Polys: %u bytes, %d polys\n",
             static_cast<unsigned>(packet.data.size()), record->objectCount);
    session.polys = std::move(record);
}

void OnNeedPolys(MpNetSession& session, const NetPacket& packet) {
    if (!session.local.host || !session.polys)
        return;
    MpLogAlt("<SYSTEM> Someone still needs Polys\n");
    BitStream stream;
    MpSerializePolys(*session.polys, false, stream);
    MpSendTo(packet.address, session, eActPolys, stream);
}

void OnSetOfficer(MpNetSession& session, const NetPacket& packet) {
    BitStream stream = Body(packet);
    MpPlayerNote note;
    if (!session.local.host || !session.joined || !MpSerializeNote(stream, note, true))
        return Dropped(packet, "bad officer request");
    const int32_t sender = SenderIndex(session, packet);
    if (sender < 0)
        return Dropped(packet, "officer request from no player");
    if (note.playerIndex != sender)
        Log("Multiplayer: an officer request for player %d came from player %d", note.playerIndex,
            sender);
    note.playerIndex = sender;
    if (!MpAssignOfficer(session, note))
        MpSendError(session, "The officer is already recruited.", packet.address);
}

void OnDropped(MpNetSession& session, const NetPacket& packet) {
    BitStream stream = Body(packet);
    MpPlayerNote note;
    if (session.local.host || !session.joined || !MpSerializeNote(stream, note, true))
        return Dropped(packet, "bad drop note");
    const MpPlayer* entry = note.playerIndex >= 0
                                ? MpPlayerAt(session.players, static_cast<size_t>(note.playerIndex))
                                : nullptr;
    if (!entry)
        return Dropped(packet, "the dropped player is not listed");
    MpMessage("<SYSTEM> " + entry->name + " left the game.");
    if (session.inBattle)
        NotAvailable("dropping a player from the lockstep");
    else
        MpRefreshPlayerList(false);
}

void OnOfficerChange(MpNetSession& session, const NetPacket& packet) {
    BitStream stream = Body(packet);
    MpPlayerNote note;
    if (session.local.host || !session.joined || !MpSerializeNote(stream, note, true))
        return Dropped(packet, "bad officer change");
    if (note.playerIndex < 0 || static_cast<size_t>(note.playerIndex) >= session.players.size())
        return;
    session.players[static_cast<size_t>(note.playerIndex)].key = note.key;
    MpRefreshPlayerList(false);
}

void OnPlayerList(MpNetSession& session, const NetPacket& packet) {
    BitStream stream = Body(packet);
    MpPlayerListRecord record;
    if (!MpSerializePlayerList(record, true, stream) || record.id != eActPlyrList)
        return Dropped(packet, "bad player list");
    if (session.local.host || !session.joined)
        return;
    if (record.players.empty() || !AcceptableName(record.players[0].name))
        return Dropped(packet, "player list without its host");
    MpMessage("<MULTI> Player List Received.");
    MpApplyPlayerList(session, record);
}

void OnMapLoaded(MpNetSession& session, const NetPacket& packet) {
    BitStream stream = Body(packet);
    MpPlayerNote note;
    if (!MpSerializeNote(stream, note, true))
        return Dropped(packet, "bad map note");
    if (session.local.host) {
        note.playerIndex = SenderIndex(session, packet);
        if (note.playerIndex < 0)
            return Dropped(packet, "map note from no player");
        MpRelay(session, packet, 0);
    }
    if (note.playerIndex < 0 || static_cast<size_t>(note.playerIndex) >= session.players.size())
        return;
    MpPlayer& entry = session.players[static_cast<size_t>(note.playerIndex)];
    entry.mapLoaded = 1;
    entry.mapCheck = uint64_t{static_cast<uint32_t>(note.value2)} << 32 | note.value1;
    entry.spare = note.text.substr(0, MaxNameLength);
    MpMessage("<SYSTEM> " + entry.name + " map loaded.");
}

void OnError(MpNetSession& session, const NetPacket& packet) {
    BitStream stream = Body(packet);
    uint32_t counter = 0;
    std::string text;
    if (session.local.host || !stream.Read(counter) || !stream.ReadText(text, MpTextReadMax))
        return Dropped(packet, "bad error line");
    Log("%s", text.c_str());
    if (App.battleRunning)
        MpScreens().AddMessage(text);
    else
        MpScreens().ShowMessage(text);
}

void OnStartGame(MpNetSession& session, const NetPacket& packet) {
    BitStream stream(packet.data.data(), packet.data.size());
    MpStartRecord record;
    if (session.local.host || !MpSerializeStart(stream, record, true))
        return Dropped(packet, "bad start record");
    session.seed = static_cast<uint32_t>(record.seed);
    MpMessage("<SYSTEM> Prepare for carnage!");
    NotAvailable("starting the lockstep battle");
}

// The host forgets a client that left outside a battle and tells the others.
void DropPlayer(MpNetSession& session, const NetPacket& packet) {
    const int32_t index = SenderIndex(session, packet);
    if (index < 0)
        return;
    MpMessage("<SYSTEM> " + session.players[static_cast<size_t>(index)].name + " left the field.");
    MpPlayerNote note;
    note.id = eActDropped;
    note.playerIndex = index;
    note.counter = session.NextCounter();
    note.value1 = session.inBattle ? session.completedTurns : 0;
    if (!session.inBattle)
        session.players.erase(session.players.begin() + index);
    BitStream stream;
    stream.Write(uint8_t{eActDropped});
    MpSerializeNote(stream, note, false);
    session.peer.Send(stream.Data(), stream.Size(), 0, UnassignedSystemAddress, true);
    if (session.inBattle) {
        NotAvailable("dropping a player from the lockstep");
        return;
    }
    MpRefreshPlayerList(false);
    MpSendPlayerList(session);
}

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
            MpMessage("<MULTI> host has ended the game.");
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

} // namespace

bool MpPacketLoop(MpNetSession& session, const NetPacket& packet) {
    if (packet.data.empty())
        return false;
    const uint8_t id = packet.data[0];
    if (id < eActServInit)
        return SystemMessage(session, packet);
    // The host hears only from clients that joined, except for their join.
    if (session.local.host && id != eActJoin && SenderIndex(session, packet) < 0) {
        Dropped(packet, "sender has not joined");
        return false;
    }
    switch (id) {
    case eActServInit:
        OnServerInit(session, packet);
        return false;
    case eActJoin:
        if (session.local.host)
            OnJoinRequest(session, packet);
        return true;
    case eActStartGame:
        OnStartGame(session, packet);
        return false;
    case eActUpdate:
    case eActOneFrame:
        MpRelay(session, packet, 4);
        NotAvailable("the lockstep frames");
        return false;
    case eActChat:
    case eActTeamChat1:
    case eActTeamChat2:
        OnChat(session, packet, id);
        return false;
    case eActCourMsg:
        OnCourier(session, packet);
        return false;
    case eActVar:
        OnVariable(session, packet);
        return false;
    case eActPolys:
        OnPolys(session, packet);
        return false;
    case eActNeedPolys:
        OnNeedPolys(session, packet);
        return false;
    case eActSetOff:
        OnSetOfficer(session, packet);
        return false;
    case eActDropped:
        OnDropped(session, packet);
        return false;
    case eActOffChange:
        OnOfficerChange(session, packet);
        return false;
    case eActPlyrList:
        OnPlayerList(session, packet);
        return false;
    case eActMapLoaded:
        OnMapLoaded(session, packet);
        return false;
    case eActError:
        OnError(session, packet);
        return false;
    default:
        if (id >= eActDataFiles)
            NotAvailable("the scenario and rule file exchange");
        else
            MpMessage(" ");
        return false;
    }
}
