/*
 * Takes one received packet, picks a handler by its first byte and lets that handler decide
 * whether the message may change the session. Ids below 110 go to the transport's handler; of the
 * rest, a host accepts nothing but a join request from a connection without a player entry. Apart
 * from frames, which the lockstep reads and checks itself, the handlers here read the body into
 * local values and check them before they store something in the session. For chat, couriers,
 * frames and map notes the host also passes the packet on to the other clients.
 */
#include "game/app/shared/GameApp.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/net/MpBuildingPolys.h"
#include "game/net/MpChatMessages.h"
#include "game/net/MpFileExchange.h"
#include "game/net/MpFrameStep.h"
#include "game/net/MpLaunch.h"
#include "game/net/MpNetSession.h"
#include "game/net/MpPacketHelpers.h"
#include "game/net/MpPlayerList.h"
#include "game/net/MpScreenFacade.h"

#include <algorithm>

namespace {

using namespace mp;

constexpr size_t MaxVariableValue = 1024;

// The host passes team chat on whatever its side, and the receiving peer decides whether to show
// it. The team ids follow eActChat, so the first level of the player's key selects one: with 1 the
// player sees message 116, with 2 message 117. A line for the other team is ignored without a log
// entry.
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
    // A negative key means the player and courier index do not fit a valid slot, so the record is
    // neither relayed nor stored.
    const int64_t key = MpCourierKey(record.playerIndex, record.courierIndex);
    if (key < 0)
        return Dropped(packet, "courier index out of range");
    // The host sees each client's own connection and can hold the named player against it. A
    // client cannot: relayed couriers of other players reach it over the host's connection.
    if (session.local.host &&
        static_cast<int32_t>(record.playerIndex) != SenderIndex(session, packet))
        return Dropped(packet, "courier message for another player");
    MpRelay(session, packet, 2);
    MpLogAlt("<MULTI> Courier Message Received Index:%d Plyr:%u Size:%u\n", record.courierIndex,
             record.playerIndex, static_cast<unsigned>(packet.data.size()));
    // emplace leaves an existing entry alone, so of two records with the same key the first one
    // received stays.
    session.couriers.emplace(key, std::move(record));
}

// A frame packet is kept, and relayed by the host, only when every frame in
// it passes the lockstep's checks: a client's frames must name the client's
// own entry; a client takes any other player's frames from the host.
void OnFrames(MpNetSession& session, const NetPacket& packet, bool single) {
    BitStream stream = Body(packet);
    const int32_t sender = session.local.host ? SenderIndex(session, packet) : MpRelayedByHost;
    if (!(single ? session.lockstep.ReceiveOne(stream, sender)
                 : session.lockstep.Receive(stream, sender)))
        return Dropped(packet, "bad frame packet");
    if (session.local.host)
        MpRelay(session, packet, 4);
}

// Only plain display variables may be set by the host: no command strings,
// session settings or secrets.
bool HostMaySet(const std::string& name, const std::string& value) {
    // These are compared with the lower-cased name, so they must be written in lower case. A
    // prefix refuses each name that begins with it: $LobbyName becomes $lobbyname and is refused
    // by $lobby.
    static const char* const refusedPrefixes[] = {"$param", "$lobby", "$server", "$gameport",
                                                  "$plyr"};
    if (name.size() < 2 || name[0] != '$' || HasControlCharacters(name))
        return false;
    std::string lower(name);
    // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (const char* prefix : refusedPrefixes)
        if (lower.rfind(prefix, 0) == 0)
            return false;
    // Names ending in "screen" are refused as well, $MainScreen for example. The size test comes
    // first because size() - 6 would wrap for a shorter name.
    if (lower.size() >= 6 && lower.compare(lower.size() - 6, 6, "screen") == 0)
        return false;
    return value.size() <= MaxVariableValue && !HasControlCharacters(value);
}

void OnVariable(MpNetSession& session, const NetPacket& packet) {
    if (session.local.host)
        return Dropped(packet, "variables come from the host only");
    BitStream stream = Body(packet);
    // A variable travels in a courier record: message holds its name and order its value.
    MpCourierRecord record;
    if (!MpSerializeCourier(true, stream, record))
        return Dropped(packet, "bad variable record");
    if (!HostMaySet(record.message, record.order))
        return Dropped(packet, "variable refused");
    MpScreens().SetVariableLocal(record.message, record.order);
}

void OnPolys(MpNetSession& session, const NetPacket& packet) {
    BitStream stream = Body(packet);
    // Read into a fresh record, so that a malformed packet leaves the polygons the session already
    // holds in place.
    auto record = std::make_unique<MpPolyRecord>();
    if (session.local.host || !MpSerializePolys(*record, true, stream))
        return Dropped(packet, "bad polygon record");
    MpLogAlt("<SYSTEM> Client got Building Polys: %u bytes, %d polys\n",
             static_cast<unsigned>(packet.data.size()), record->objectCount);
    session.polys = std::move(record);
}

void OnNeedPolys(MpNetSession& session, const NetPacket& packet) {
    if (!session.local.host)
        return;
    MpLogAlt("<SYSTEM> Someone still needs Polys\n");
    MpExchangeBuildingPolys(session, &packet);
}

// Host side of MpSetOfficer: a client asks for an officer here, and a granted request comes back
// to the clients as message 125, handled by OnOfficerChange.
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
    // The connection decides who is asking, not the note: a note that names player 3 but comes
    // from player 2 sets the officer of player 2.
    note.playerIndex = sender;
    // This fails when a different player holds the officer. The answer goes to the asking client
    // alone, and the table stays unchanged.
    if (!MpAssignOfficer(session, note))
        MpSendError(session, "The officer is already recruited.", packet.address);
}

void OnDropped(MpNetSession& session, const NetPacket& packet) {
    BitStream stream = Body(packet);
    MpPlayerNote note;
    if (session.local.host || !session.joined || !MpSerializeNote(stream, note, true))
        return Dropped(packet, "bad drop note");
    // The sign is tested before the cast, since -1 as size_t would become a huge index.
    const MpPlayer* entry = note.playerIndex >= 0
                                ? MpPlayerAt(session.players, static_cast<size_t>(note.playerIndex))
                                : nullptr;
    // Entry 0 is the host, which sends these notes, so it cannot be the player who left.
    if (!entry || note.playerIndex == 0)
        return Dropped(packet, "the dropped player is not listed");
    MpMessage("<SYSTEM> " + entry->name + " left the game.");
    // During a battle the note is queued and the entry stays in the table for now, so the indices
    // of the other players do not shift in the middle of a turn. Outside a battle the displayed
    // list is rebuilt from the table, which this handler leaves as it is.
    if (session.inBattle)
        session.pendingDrops.push_back(note);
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
    // The host has already settled who gets the officer in MpAssignOfficer, so the key is stored
    // without looking for another holder.
    session.players[static_cast<size_t>(note.playerIndex)].key = note.key;
    MpRefreshPlayerList(false);
}

void OnPlayerList(MpNetSession& session, const NetPacket& packet) {
    BitStream stream = Body(packet);
    MpPlayerListRecord record;
    if (!MpSerializePlayerList(record, true, stream) || record.id != eActPlyrList)
        return Dropped(packet, "bad player list");
    // The record is parsed before this test, so a malformed list is logged in either role, while a
    // well-formed one that does not apply is ignored silently.
    if (session.local.host || !session.joined)
        return;
    // Entry 0 has to be a usable host entry: MpSetOfficer sends its requests to that entry's
    // address.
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
        // On the host the connection overrides the index in the note. A client has to use the
        // note's index, because the packet reaches it from the host.
        note.playerIndex = SenderIndex(session, packet);
        if (note.playerIndex < 0)
            return Dropped(packet, "map note from no player");
        MpRelay(session, packet, 0);
    }
    if (note.playerIndex < 0 || static_cast<size_t>(note.playerIndex) >= session.players.size())
        return;
    MpPlayer& entry = session.players[static_cast<size_t>(note.playerIndex)];
    entry.mapLoaded = 1;
    // The 64-bit check value travels as two halves, value2 the upper and value1 the lower: value2
    // = 1 and value1 = 2 give 0x100000002. Going through uint32_t keeps a negative value2 from
    // spreading its sign over more than 32 bits.
    entry.mapCheck = uint64_t{static_cast<uint32_t>(note.value2)} << 32 | note.value1;
    entry.spare = note.text.substr(0, MaxNameLength);
    MpMessage("<SYSTEM> " + entry.name + " map loaded.");
}

void OnError(MpNetSession& session, const NetPacket& packet) {
    BitStream stream = Body(packet);
    // MpSendError writes the counter before the text, so it must be read first even though nothing
    // here uses it.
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
    // Unlike the other handlers this one does not use Body: the reader starts at the id byte,
    // which MpSerializeStart therefore gets as the first byte of its record.
    BitStream stream(packet.data.data(), packet.data.size());
    MpStartRecord record;
    if (session.local.host || !MpSerializeStart(stream, record, true))
        return Dropped(packet, "bad start record");
    // A second start record would replace the seed of a running battle, so this test must stay
    // ahead of the assignment below.
    if (session.inBattle)
        return Dropped(packet, "the battle has begun");
    session.seed = static_cast<uint32_t>(record.seed);
    MpMessage("<SYSTEM> Prepare for carnage!");
    MpStartGame(session, record);
}

} // namespace

bool MpPacketLoop(MpNetSession& session, const NetPacket& packet) {
    // The handlers rely on this test: Body subtracts the id byte from the size without checking
    // it.
    if (packet.data.empty())
        return false;
    const uint8_t id = packet.data[0];
    // Transport messages are taken out before the join test, which a new connection without a
    // player entry would fail.
    if (id < eActServInit)
        return mp::SystemMessage(session, packet);
    // The host hears only from clients that joined, except for their join.
    if (session.local.host && id != eActJoin && SenderIndex(session, packet) < 0) {
        Dropped(packet, "sender has not joined");
        return false;
    }
    switch (id) {
    case eActServInit:
        mp::OnServerInit(session, packet);
        return false;
    case eActJoin:
        if (session.local.host)
            mp::OnJoinRequest(session, packet);
        return true;
    case eActStartGame:
        OnStartGame(session, packet);
        return false;
    case eActUpdate:
    case eActOneFrame:
        OnFrames(session, packet, id == eActOneFrame);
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
        // Id 151 has its own case above, so the other ids from 129 up, 152 among them, go to the
        // file receiver. The ids without a case below that, 113 and 127, end in a blank message
        // line.
        if (id >= eActDataFiles)
            MpReceiveFile(session, packet);
        else
            MpMessage(" ");
        return false;
    }
}
